#pragma once
// The helper services the host offers its in-process add-ins: progress display, code insertion,
// the handles of its main windows, form preparation and previews, and paths.
#include "shared/host/host.h"
#include "shared/host/windows.h"

#include <QString>

class QWidget;

namespace host {

class IdeHelper {
public:
    virtual ~IdeHelper() = default;
    virtual void ProgressBegin() = 0;
    virtual void ProgressText(const QString& text) = 0;
    virtual void ProgressPercent(int percent) = 0;
    virtual void ProgressFinish() = 0;
    virtual void ProgressRelease() = 0;
    // Puts `code` into the component's code (at the end of its declarations section).
    virtual void InsertCode(const QString& code, HostComponent* component) = 0;
    // Shows the code of the open project's component whose file is `component` (a path; letter
    // case aside, backslashes allowed) with the caret on the line whose text is `procedureHeader`.
    // HostError 5 when no component has that file or the header is no longer in its code; nothing
    // changes then.
    virtual void ShowCode(const QString& component, const QString& procedureHeader) = 0;
    virtual WindowHandle HostMainWindowHandle() = 0;
    virtual WindowHandle LeftToolWindowHandle() = 0;
    virtual WindowHandle UpperRightWindowHandle() = 0;
    virtual WindowHandle LowerRightWindowHandle() = 0;
};

// Preparation of an add-in's own windows when they load, and the About preview.
class FormHelper {
public:
    virtual ~FormHelper() = default;
    virtual void FormPrepare(QWidget* window) = 0;
    virtual void FormFinish(QWidget* window) = 0;
    // Shows a preview of the About form that the wizard would build. `options` are the wizard's
    // option bits plus 16; `icon` the picture box widget holding the chosen icon (may be null).
    // The wizard's add-in answers this itself, from its generator, so the preview is the form it
    // adds; a host's own answer is a sketch for add-ins that do not.
    virtual void PreviewAbout(const QString& title, const QString& copyright, const QString& comment,
                              int options, QWidget* icon) = 0;
};

class PathHelper {
public:
    virtual ~PathHelper() = default;
    virtual QString JoinPath(const QString& folder, const QString& fileName) = 0;
    // A path where a new file can be written.
    virtual QString TempFilePath() = 0;
};

} // namespace host

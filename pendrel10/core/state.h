#pragma once
// What the add-in keeps for the whole process: set by clsMain1.ConnectAddIn, cleared by
// DisconnectAddIn (the host instance, the catalogue and its three list recordsets), and set at
// start-up (the add-in's folder and help file).
#include "shared/dbengine/dbengine.h"
#include "shared/host/helpers.h"
#include "shared/host/host.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace pendrel {

struct AddinState {
    host::HostInstance* instance = nullptr;
    std::shared_ptr<dbengine::Workspace> workspace;
    std::shared_ptr<dbengine::Database> database;
    std::shared_ptr<dbengine::Recordset> lstDeclares;
    std::shared_ptr<dbengine::Recordset> lstTypes;
    std::shared_ptr<dbengine::Recordset> lstConstantes;
};

AddinState& state();

// The folder that holds the library, its catalogue and its help file (the program's folder until
// start-up names it).
QString addinFolder();
void setAddinFolder(const QString& folder);
// The help file, "pendrel10.hlp" in the add-in's folder once Main has run.
QString helpFile();
void setHelpFile(const QString& path);

// The helper objects of the host in force; raise vb::VbError 91 when no host is connected.
host::HostInstance& hostInstance();
host::HostWindows& hostWindows();
host::IdeHelper& ideHelper();
// The add-in's form helper: the host prepares and places the add-in's windows; the About preview
// is the one installed below, else the host's.
host::FormHelper& formHelper();
host::PathHelper& pathHelper();

// The About preview that formHelper() shows (none: the host's own).
using AboutPreviewer = std::function<void(const QString& title, const QString& copyright,
                                          const QString& comment, int options, QWidget* icon)>;
void setAboutPreviewer(AboutPreviewer previewer);

// Start-up, run once when the library is loaded: names the help file, gives the add-in's dialogs
// their French captions and makes sure the host's VB.INI lists the add-in ("Pendrel.clsMain1",
// read as at most 40 characters; "0" when missing).
void Main();

constexpr const char* kProgId = "Pendrel.clsMain1";

} // namespace pendrel

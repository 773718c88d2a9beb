#pragma once
// The host's main window in the layout of its time: a strip across the top of the screen with the
// menus, the toolbar and the status bar; the toolbox, the project window and the properties window
// are top-level windows of their own that it owns. It is wiring: it builds the menus and the
// toolbar from the command table and connects the windows; the project commands
// (project_commands.h) and the code and form windows (window_set.h) are classes of their own, and
// its project and window functions hand over to them.
#include "ide/core/addins.h"
#include "ide/windows/project_commands.h"
#include "ide/windows/window_set.h"
#include "platform/core/ports.h"
#include "shared/host/machinery.h"
#include "shared/vbproject/project.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;

namespace ide {

class CodeWindow;
class FormWindow;
class IdeActions;
class IdeHost;
class ProjectWindow;
class PropertiesWindow;
class ToolboxWindow;

// The class names of the host's windows are the binding's (shared/host/machinery.h).
using host::kFormWindowClass;
using host::kMainWindowClass;
using host::kPropertiesClass;
using host::kProjectClass;
using host::kToolboxClass;
inline constexpr const char* kTitleTail = " - Microsoft Visual Basic [design]";
inline constexpr const char* kHostTitle = "Microsoft Visual Basic";

// A message box of the host, under its title.
void hostMessage(const QString& text, int style = vb::vbOKOnly | vb::vbExclamation);

class IdeMainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit IdeMainWindow(QWidget* parent = nullptr);
    ~IdeMainWindow() override;

    // Shows the main window and its tool windows in their places.
    void showAll();

    // ---- Projects (the project commands own the open project) ----
    ProjectCommands* projectCommands() const { return projects_.get(); }
    vbproject::Project* project() const;
    bool openProject(const QString& path);
    void newProject();
    void closeProject();
    bool saveProject();
    bool saveProjectAs();
    bool maybeSave();
    bool resolveChangedOnDisk(const vbproject::ChangedOnDiskError& refusal);
    bool isModified() const;
    bool addFile(const QString& path);
    QStringList recentProjects() const;

    // ---- Windows (the window set keeps the code and form windows) ----
    ToolboxWindow* toolbox() const { return toolbox_; }
    ProjectWindow* projectWindow() const { return projectWindow_; }
    PropertiesWindow* propertiesWindow() const { return propertiesWindow_; }
    WindowSet* windowSet() const { return windows_.get(); }
    CodeWindow* openCodeWindow(vbproject::Component* component);
    CodeWindow* codeWindow(const vbproject::Component* component) const;
    FormWindow* openFormWindow(vbproject::Designer* designer);
    FormWindow* formWindow(const vbproject::Designer* designer) const;
    CodeWindow* activeCodeWindow() const;
    void updateCurrentComponent();

    // ---- The binding and the add-ins ----
    IdeHost* host() const { return host_.get(); }
    AddInHosting* addIns() const { return addIns_.get(); }
    QMenu* addInsMenu() const { return addInsMenu_; }
    IdeActions* actions() const { return actions_; }
    // Runs code of an add-in (a handler), reporting what it raises in a message box.
    void runAddInCode(const QString& addIn, const std::function<void()>& call);
    void showAddInManager();

    // ---- Progress (IdeHelper) ----
    void progressBegin();
    void progressText(const QString& text);
    void progressPercent(int percent);
    void progressFinish();
    QProgressBar* progressBar() const { return progressBar_; }
    QLabel* progressLabel() const { return progressLabel_; }

    // "<project> - Microsoft Visual Basic [design]", then " *" while there are unsaved changes
    // (add-ins find the window by the beginning).
    void refreshTitle();
    void refreshProjectWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void placeWindows();

    std::unique_ptr<IdeHost> host_;
    IdeActions* actions_; // the host's commands, shared by the menus, the toolbar and its windows
    std::unique_ptr<AddInHosting> addIns_;
    std::unique_ptr<WindowSet> windows_;        // before the project commands, which use it
    std::unique_ptr<ProjectCommands> projects_; // goes first: the project closes before the host
    ToolboxWindow* toolbox_ = nullptr;
    ProjectWindow* projectWindow_ = nullptr;
    PropertiesWindow* propertiesWindow_ = nullptr;
    QMenu* addInsMenu_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* recentSeparator_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    bool closing_ = false;
};

} // namespace ide

#pragma once
// The host's main window in the layout of its time: a strip across the top of the screen with the
// menus, the toolbar and the status bar; the toolbox, the project window and the properties window
// are top-level windows of their own that it owns, as are the code and form windows.
#include "ide/core/addins.h"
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

class IdeMainWindow final : public QMainWindow, private vbproject::ProjectListener {
    Q_OBJECT
public:
    explicit IdeMainWindow(QWidget* parent = nullptr);
    ~IdeMainWindow() override;

    // Shows the main window and its tool windows in their places.
    void showAll();

    // ---- Projects ----
    vbproject::Project* project() const { return project_.get(); }
    // Opens a project file (the open project is closed first, after asking to save it). Messages
    // of damaged components are shown; false when the project file cannot be read.
    bool openProject(const QString& path);
    void newProject();
    void closeProject(); // no project open afterwards (ActiveProject raises)
    bool saveProject();  // asks for a name when never saved
    bool saveProjectAs();
    // Asks to save a project with unsaved changes: false when the user cancels.
    bool maybeSave();
    // A save refused because another program changed the project on disk: the user saves it
    // elsewhere (Yes), reloads it from disk (No) or keeps working (Cancel). True when saved.
    bool resolveChangedOnDisk(const vbproject::ChangedOnDiskError& refusal);
    bool isModified() const;
    // Adds a component file to the project (AfterAddFile goes to the add-ins).
    bool addFile(const QString& path);
    QStringList recentProjects() const;

    // ---- Windows ----
    ToolboxWindow* toolbox() const { return toolbox_; }
    ProjectWindow* projectWindow() const { return projectWindow_; }
    PropertiesWindow* propertiesWindow() const { return propertiesWindow_; }
    CodeWindow* openCodeWindow(vbproject::Component* component);
    CodeWindow* codeWindow(const vbproject::Component* component) const; // null when not open
    FormWindow* openFormWindow(vbproject::Designer* designer);
    FormWindow* formWindow(const vbproject::Designer* designer) const;
    // The code window worked in: the top-most one; null when none is open.
    CodeWindow* activeCodeWindow() const;
    // The component whose code or form window is active, else the one selected in the project
    // window; it becomes the project's current component.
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
    // ProjectListener: the title's mark follows the project.
    void componentAdded(vbproject::Component&) override { refreshTitle(); }
    void componentRemoved(vbproject::Component&) override { refreshTitle(); }
    void componentRenamed(vbproject::Component&, const QString&) override { refreshTitle(); }
    void modifiedChanged() override;
    // What a save will write, for the status bar: "Project1.vbp, modA.bas".
    QStringList unsavedFiles(bool everything) const;
    void buildMenus();
    void buildToolbar();
    void placeWindows();
    void setProject(std::unique_ptr<vbproject::Project> project);
    void showMessages(const vbproject::Project& project);
    void rememberRecent(const QString& path);
    void rebuildRecentMenu();
    void editAction(const char* slot);
    void addComponent(const QString& kind);
    void removeSelected();
    void viewCode();
    void viewForm();
    // The form window in front of every code window, or null.
    FormWindow* activeFormWindow() const;
    // Undo and Redo are enabled when the code window worked in has something to undo or redo.
    void updateEditCommands();

    std::unique_ptr<IdeHost> host_;
    IdeActions* actions_; // the host's commands, shared by the menus, the toolbar and its windows
    std::unique_ptr<AddInHosting> addIns_;
    std::unique_ptr<vbproject::Project> project_;
    std::vector<std::unique_ptr<vbproject::Project>> retired_; // closed, kept for stale references
    ToolboxWindow* toolbox_ = nullptr;
    ProjectWindow* projectWindow_ = nullptr;
    PropertiesWindow* propertiesWindow_ = nullptr;
    QList<QPointer<CodeWindow>> codeWindows_;
    QList<QPointer<FormWindow>> formWindows_;
    QMenu* addInsMenu_ = nullptr;
    QMenu* recentMenuAnchor_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QList<QAction*> recentActions_;
    QAction* recentSeparator_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    bool closing_ = false;
};

} // namespace ide

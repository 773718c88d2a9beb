#pragma once
// The host's project commands: New, Open, Save, Save As, Add File, Remove and the Insert commands,
// the recent projects at the foot of the File menu, and the question before unsaved changes are
// dropped. It owns the open project (and the closed ones, kept alive for the add-ins that still
// hold their objects); the main window only gives it the command table's rows and the File menu.
#include "shared/vbproject/project.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace ide {

class IdeMainWindow;

class ProjectCommands final : public QObject, private vbproject::ProjectListener {
    Q_OBJECT
public:
    // Sets the handlers of the File menu's project commands and of the Insert menu.
    explicit ProjectCommands(IdeMainWindow& main);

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
    // Adds a new form, module ("Module") or class ("Class") and opens its window.
    void addComponent(const QString& kind);
    // Removes the component selected in the project window, with its windows.
    void removeSelected();

    QStringList recentProjects() const;
    // The recent projects are listed in `fileMenu` after `separator`.
    void setRecentMenu(QMenu* fileMenu, QAction* separator);

    // The host ends: the project is closed without a word to the windows, which are going too.
    void shutDown();

private:
    // ProjectListener: the title's mark follows the project.
    void componentAdded(vbproject::Component&) override;
    void componentRemoved(vbproject::Component&) override;
    void componentRenamed(vbproject::Component&, const QString&) override;
    void modifiedChanged() override;

    void setProject(std::unique_ptr<vbproject::Project> project);
    void showMessages(const vbproject::Project& project);
    // What a save will write, for the status bar: "Project1.vbp, modA.bas".
    QStringList unsavedFiles(bool everything) const;
    void showSaved(QStringList files);
    void rememberRecent(const QString& path);
    void rebuildRecentMenu();

    IdeMainWindow& main_;
    std::unique_ptr<vbproject::Project> project_;
    std::vector<std::unique_ptr<vbproject::Project>> retired_; // closed, kept for stale references
    QMenu* fileMenu_ = nullptr;
    QAction* recentSeparator_ = nullptr;
    QList<QAction*> recentActions_;
};

} // namespace ide

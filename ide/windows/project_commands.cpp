/*
 * Carries out the project menu commands over a single owned project. The constructor binds the
 * File and Insert menu handlers to the methods here. Every path that replaces the project goes
 * through setProject, which clears the windows, detaches and closes the old project, moves it into
 * retired_, attaches the new one as a listener and refreshes the main window. Saves go through
 * saveProject or saveProjectAs; a changed-on-disk refusal is routed to resolveChangedOnDisk, and
 * maybeSave guards every command that would drop unsaved changes. The recent list lives in the
 * settings under Recent, File1 to File4, and is mirrored as actions in the File menu next to a
 * separator.
 */
#include "ide/windows/project_commands.h"

#include "ide/windows/ide_actions.h"
#include "ide/windows/ide_host.h"
#include "ide/windows/main_window.h"
#include "ide/windows/project_window.h"
#include "ide/windows/properties_window.h"
#include "ide/windows/window_places.h"
#include "ide/windows/window_set.h"
#include "platform/core/ports.h"
#include "platform/core/settings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>

namespace ide {

namespace {
constexpr int kRecentCount = 4;
const QString kSettingsApp = QStringLiteral("vbide");
// Each filter is pairs of description and pattern separated by |, with several patterns in one
// entry joined by semicolons.
const QString kComponentFilter =
    QStringLiteral("Forms, modules and classes (*.frm;*.bas;*.cls;*.ctl;*.pag;*.dob)|*.frm;*.bas;*.cls;*.ctl;"
                   "*.pag;*.dob|All Files (*.*)|*.*");
const QString kProjectFilter = QStringLiteral("Project Files (*.vbp)|*.vbp|All Files (*.*)|*.*");

// A file dialog through the port; "" when the user cancels.
QString askFile(vb::FileDialogRequest::Kind kind, const QString& title, const QString& filter,
                const QString& fileName = {}) {
    // cancelError makes a cancelled dialog raise an error numbered errCancel. The catch turns that
    // into an empty string without a message and shows any other error. Open requires an existing
    // file, Save asks before overwriting and gets vbp as its default extension. With no file
    // dialog port, the result is also empty.
    vb::FileDialogRequest request;
    request.kind = kind;
    request.title = title;
    request.filter = filter;
    request.fileName = fileName;
    request.cancelError = true;
    request.flags =
        vb::cdlOFNHideReadOnly |
        (kind == vb::FileDialogRequest::Open ? vb::cdlOFNFileMustExist : vb::cdlOFNOverwritePrompt);
    if (kind == vb::FileDialogRequest::Save)
        request.defaultExt = QStringLiteral("vbp");
    try {
        vb::FileDialogPort* dialog = vb::ports().fileDialog;
        return dialog ? dialog->show(request).fileName : QString();
    } catch (const vb::VbError& error) {
        if (error.number() != vb::errCancel)
            hostMessage(error.description());
        return {};
    }
}
} // namespace

// Open asks maybeSave before showing its file dialog. A cancelled file dialog after a save
// therefore leaves the project saved and still open. New and Open do nothing when maybeSave
// returns false.
ProjectCommands::ProjectCommands(IdeMainWindow& main) : main_(main) {
    IdeActions& c = *main_.actions();
    c.setHandler("mnuFileNew", [this] {
        if (maybeSave())
            newProject();
    });
    c.setHandler("mnuFileOpen", [this] {
        if (!maybeSave())
            return;
        const QString path =
            askFile(vb::FileDialogRequest::Open, QStringLiteral("Open Project"), kProjectFilter);
        if (!path.isEmpty())
            openProject(path);
    });
    c.setHandler("mnuFileSave", [this] { saveProject(); });
    c.setHandler("mnuFileSaveAs", [this] { saveProjectAs(); });
    c.setHandler("mnuFileAdd", [this] {
        const QString path =
            askFile(vb::FileDialogRequest::Open, QStringLiteral("Add File"), kComponentFilter);
        if (!path.isEmpty())
            addFile(path);
    });
    c.setHandler("mnuFileRemove", [this] { removeSelected(); });
    c.setHandler("mnuInsertForm", [this] { addComponent(QStringLiteral("Form")); });
    c.setHandler("mnuInsertModule", [this] { addComponent(QStringLiteral("Module")); });
    c.setHandler("mnuInsertClass", [this] { addComponent(QStringLiteral("Class")); });
}

// Detaches before closing, so nothing the close reports reaches this object. project_ itself is
// not released here.
void ProjectCommands::shutDown() {
    if (project_) {
        project_->removeListener(this);
        project_->close();
    }
}

// ---- The open project -------------------------------------------------------------------------

void ProjectCommands::setProject(std::unique_ptr<vbproject::Project> project) {
    // The windows are discarded and the properties window emptied before the old project closes,
    // so none of them still shows its components.
    main_.windowSet()->discardAll();
    main_.propertiesWindow()->showDesigner(nullptr);
    if (project_) {
        project_->removeListener(this);
        project_->close();
    }
    // The old project stays alive until now, so add-ins holding its objects see 91, not a crash.
    retired_.push_back(std::move(project_));
    // retired_ gets an entry on every replacement, a null one when no project was open, and
    // nothing in this file empties it.
    project_ = std::move(project);
    if (project_) {
        project_->addListener(this);
        // The raw pointer is captured instead of project_. The workspace source then stays tied to
        // this project, not to whatever project_ holds later.
        vbproject::Project* saved = project_.get();
        saved->setWorkspaceSource([this, saved] { return windowPlaces(main_, *saved); });
    }
    main_.refreshProjectWindow();
    main_.refreshTitle();
    // The first component is selected so the project window starts on something; an empty project
    // selects nothing.
    if (project_ && !project_->components().isEmpty())
        main_.projectWindow()->select(project_->components().first());
    main_.windowSet()->updateCurrentComponent();
}

void ProjectCommands::newProject() {
    setProject(std::make_unique<vbproject::Project>(main_.host()));
}

void ProjectCommands::closeProject() {
    setProject(nullptr);
}

// The old project stays in place until the new one has been read, so a failed open leaves the
// current project as it was. The caller asks maybeSave; this method does not. After setProject,
// project_ is the new project, which restoreWindows and showMessages use.
bool ProjectCommands::openProject(const QString& path) {
    std::unique_ptr<vbproject::Project> project;
    try {
        project = vbproject::Project::open(path, main_.host());
    } catch (const std::exception& error) {
        hostMessage(QStringLiteral("Could not open the project %1:\r\n%2")
                        .arg(QDir::toNativeSeparators(path), vb::errorText(error)));
        return false;
    }
    setProject(std::move(project));
    rememberRecent(QFileInfo(path).absoluteFilePath());
    restoreWindows(main_, *project_);
    showMessages(*project_);
    return true;
}

// Example: 25 messages list the first 20, then "... and 5 more".
void ProjectCommands::showMessages(const vbproject::Project& project) {
    if (project.messages().isEmpty())
        return;
    QStringList lines;
    for (const vbproject::Message& m : project.messages().mid(0, 20))
        lines.append(m.toString());
    if (project.messages().size() > 20)
        lines.append(QStringLiteral("... and %1 more").arg(project.messages().size() - 20));
    hostMessage(
        QStringLiteral("The project opened with problems; nothing is written until you save.\r\n\r\n") +
        lines.join(QStringLiteral("\r\n")));
}

bool ProjectCommands::isModified() const {
    return project_ && project_->isDirty();
}

void ProjectCommands::componentAdded(vbproject::Component&) {
    main_.refreshTitle();
}

void ProjectCommands::componentRemoved(vbproject::Component&) {
    main_.refreshTitle();
}

void ProjectCommands::componentRenamed(vbproject::Component&, const QString&) {
    main_.refreshTitle();
}

void ProjectCommands::modifiedChanged() {
    main_.refreshTitle();
    // What the last save wrote is no longer the whole story once something changes again.
    if (isModified())
        main_.statusBar()->clearMessage();
}

// ---- Saving -----------------------------------------------------------------------------------

QStringList ProjectCommands::unsavedFiles(bool everything) const {
    // With everything false, only dirty components are listed. A component with no file entry
    // appears by name, otherwise by the last backslash-separated part of its entry:
    // "Forms\frmMain.frm" gives "frmMain.frm".
    QStringList files;
    if (!project_)
        return files;
    for (vbproject::Component* c : project_->components())
        if (everything || c->isDirty())
            files.append(c->fileEntry().isEmpty() ? c->name()
                                                  : c->fileEntry().section(QLatin1Char('\\'), -1));
    return files;
}

// Puts the project file's name first. project_ must be set, which holds after a successful save.
void ProjectCommands::showSaved(QStringList files) {
    files.prepend(QFileInfo(project_->filePath()).fileName());
    main_.statusBar()->showMessage(QStringLiteral("Saved %1").arg(files.join(QStringLiteral(", "))));
}

// Yes runs saveProject, so a failed or cancelled save also stops the caller. No drops the changes
// by returning true.
bool ProjectCommands::maybeSave() {
    if (!isModified())
        return true;
    const int answer = vb::MsgBox(QStringLiteral("Save changes to the project \"%1\"?").arg(project_->name()),
                                  vb::vbYesNoCancel | vb::vbExclamation, QString::fromLatin1(kHostTitle));
    if (answer == vb::vbCancel)
        return false;
    if (answer == vb::vbNo)
        return true;
    return saveProject();
}

bool ProjectCommands::saveProject() {
    if (!project_)
        return false;
    // A project that was never saved has no path, so Save falls through to Save As and its file
    // dialog.
    if (project_->filePath().isEmpty())
        return saveProjectAs();
    // The list is taken before save() runs, so it names what this save had to write.
    const QStringList files = unsavedFiles(false);
    try {
        project_->save();
    } catch (const vbproject::ChangedOnDiskError& refusal) {
        return resolveChangedOnDisk(refusal);
    } catch (const std::exception& error) {
        hostMessage(QStringLiteral("Could not save the project:\r\n%1").arg(vb::errorText(error)));
        return false;
    }
    showSaved(files);
    return true;
}

bool ProjectCommands::saveProjectAs() {
    if (!project_)
        return false;
    // A project named Project1 that has no file yet suggests "Project1.vbp"; otherwise its current
    // path is suggested.
    const QString suggested =
        project_->filePath().isEmpty() ? project_->name() + QStringLiteral(".vbp") : project_->filePath();
    const QString path =
        askFile(vb::FileDialogRequest::Save, QStringLiteral("Save Project As"), kProjectFilter, suggested);
    if (path.isEmpty())
        return false;
    try {
        project_->saveAs(path);
    } catch (const vbproject::ChangedOnDiskError& refusal) {
        return resolveChangedOnDisk(refusal);
    } catch (const std::exception& error) {
        hostMessage(QStringLiteral("Could not save the project:\r\n%1").arg(vb::errorText(error)));
        return false;
    }
    rememberRecent(QFileInfo(path).absoluteFilePath());
    // After Save As, the status message lists every component, not only the dirty ones.
    showSaved(unsavedFiles(true));
    return true;
}

// Yes returns the result of Save As, which can lead back here if that save is refused too. No
// reloads through openProject without asking maybeSave, so the changes are dropped. No and Cancel
// both return false, since nothing was saved.
bool ProjectCommands::resolveChangedOnDisk(const vbproject::ChangedOnDiskError& refusal) {
    const int answer = vb::MsgBox(
        refusal.description() +
            QStringLiteral(
                "\r\n\r\nAnother program saved the project after you opened it; nothing was written.\r\n\r\n"
                "Yes: save your version elsewhere (Save Project As).\r\n"
                "No: reload the project from disk; your changes are dropped.\r\n"
                "Cancel: keep working; nothing is saved."),
        vb::vbYesNoCancel | vb::vbExclamation, QString::fromLatin1(kHostTitle));
    if (answer == vb::vbYes)
        return saveProjectAs();
    if (answer == vb::vbNo)
        openProject(project_->filePath());
    return false;
}

// ---- Components -------------------------------------------------------------------------------

bool ProjectCommands::addFile(const QString& path) {
    // Selection and the host's fileAdded notice follow only a successful add; the notice gets the
    // absolute path.
    if (!project_)
        return false;
    vbproject::Component* added = nullptr;
    try {
        added = project_->addFile(path);
    } catch (const std::exception& error) {
        hostMessage(QStringLiteral("Could not add %1:\r\n%2")
                        .arg(QDir::toNativeSeparators(path), vb::errorText(error)));
        return false;
    }
    main_.refreshProjectWindow();
    main_.projectWindow()->select(added);
    main_.host()->fileAdded(QFileInfo(path).absoluteFilePath());
    return true;
}

void ProjectCommands::addComponent(const QString& kind) {
    if (!project_)
        return;
    vbproject::Component* added = nullptr;
    try {
        // Any kind other than "Form" or "Class" is named with the Module prefix.
        if (kind == QLatin1String("Form")) {
            added = project_->addForm();
        } else {
            const QString prefix =
                kind == QLatin1String("Class") ? QStringLiteral("Class") : QStringLiteral("Module");
            QString name;
            // Finds the first free name: with Module1 and Module2 present, n runs to 3 and the
            // module is named Module3. The assignment in the condition leaves name holding the
            // free one when the loop stops.
            for (int n = 1; project_->component(name = prefix + QString::number(n)); ++n) {
            }
            added = project_->addComponent(kind, name);
        }
    } catch (const std::exception& error) {
        hostMessage(vb::errorText(error));
        return;
    }
    main_.refreshProjectWindow();
    main_.projectWindow()->select(added);
    // A Designer opens in a form window, any other component in a code window.
    if (auto* d = dynamic_cast<vbproject::Designer*>(added))
        main_.windowSet()->openFormWindow(d);
    else
        main_.windowSet()->openCodeWindow(added);
}

void ProjectCommands::removeSelected() {
    vbproject::Component* c = main_.projectWindow()->selectedComponent();
    if (!project_ || !c)
        return;
    // The component's windows are discarded and the properties window emptied before remove, so
    // none of them still refers to it afterwards.
    main_.windowSet()->discardWindowsOf(c);
    main_.propertiesWindow()->showDesigner(nullptr);
    project_->remove(c);
    main_.refreshProjectWindow();
    main_.windowSet()->updateCurrentComponent();
}

// ---- Recent projects --------------------------------------------------------------------------

QStringList ProjectCommands::recentProjects() const {
    QStringList list;
    for (int i = 1; i <= kRecentCount; ++i) {
        const QString path =
            vb::GetSetting(kSettingsApp, QStringLiteral("Recent"), QStringLiteral("File%1").arg(i));
        // Empty settings are skipped, so the list can be shorter than kRecentCount and has no
        // gaps.
        if (!path.isEmpty())
            list.append(path);
    }
    return list;
}

void ProjectCommands::setRecentMenu(QMenu* fileMenu, QAction* separator) {
    fileMenu_ = fileMenu;
    recentSeparator_ = separator;
    rebuildRecentMenu();
}

// Moves the path to the front and drops any older copy. With A, B, C, D stored, opening C stores
// C, A, B, D. A new fifth path pushes out the last one, since only kRecentCount slots are written.
// list.value gives an empty string for unused slots, which clears them.
void ProjectCommands::rememberRecent(const QString& path) {
    QStringList list = recentProjects();
    list.removeAll(path);
    list.prepend(path);
    for (int i = 0; i < kRecentCount; ++i) {
        try {
            vb::SaveSetting(kSettingsApp, QStringLiteral("Recent"), QStringLiteral("File%1").arg(i + 1),
                            list.value(i));
        } catch (const std::exception&) {
            return; // a settings file that cannot be written only loses the list
        }
    }
    rebuildRecentMenu();
}

void ProjectCommands::rebuildRecentMenu() {
    // Does nothing until setRecentMenu has given it a menu.
    if (!fileMenu_)
        return;
    // The old recent actions are deleted before new ones are made.
    qDeleteAll(recentActions_);
    recentActions_.clear();
    const QStringList list = recentProjects();
    for (int i = 0; i < list.size(); ++i) {
        // The number is an accelerator: the first entry reads "&1 " followed by the path.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(list[i])),
                                   fileMenu_);
        const QString path = list[i];
        // The path is captured by value, so each action opens its own path even after the list
        // changes.
        connect(action, &QAction::triggered, this, [this, path] {
            if (maybeSave())
                openProject(path);
        });
        fileMenu_->insertAction(recentSeparator_, action);
        recentActions_.append(action);
    }
    // Lines between the separator above the list and the one below it.
    fileMenu_->removeAction(recentSeparator_);
    // With entries, the separator goes back above the first one. With none, it goes before the
    // action second from the end of the menu.
    if (!recentActions_.isEmpty())
        fileMenu_->insertAction(recentActions_.first(), recentSeparator_);
    else
        fileMenu_->insertAction(fileMenu_->actions().value(fileMenu_->actions().size() - 2),
                                recentSeparator_);
}

} // namespace ide

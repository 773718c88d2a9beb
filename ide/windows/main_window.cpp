#include "ide/windows/main_window.h"

#include "shared/host/wire/wire.h"

#include "ide/windows/addin_manager.h"
#include "ide/windows/addin_wait.h"
#include "ide/windows/code_window.h"
#include "ide/windows/find_commands.h"
#include "ide/windows/format_commands.h"
#include "ide/windows/form_window.h"
#include "ide/windows/ide_actions.h"
#include "ide/windows/ide_help.h"
#include "ide/windows/ide_host.h"
#include "ide/windows/ide_menus.h"
#include "ide/windows/project_window.h"
#include "ide/windows/properties_window.h"
#include "ide/windows/toolbox_window.h"
#include "ide/windows/window_places.h"
#include "platform/core/ports.h"
#include "platform/core/settings.h"
#include "platform/qt/modal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <optional>

namespace ide {

namespace {
constexpr int kRecentCount = 4;
const QString kSettingsApp = QStringLiteral("vbide");
const QString kComponentFilter =
    QStringLiteral("Forms, modules and classes (*.frm;*.bas;*.cls;*.ctl;*.pag;*.dob)|*.frm;*.bas;*.cls;*.ctl;"
                   "*.pag;*.dob|All Files (*.*)|*.*");
const QString kProjectFilter = QStringLiteral("Project Files (*.vbp)|*.vbp|All Files (*.*)|*.*");

// A file dialog through the port; "" when the user cancels.
QString askFile(vb::FileDialogRequest::Kind kind, const QString& title, const QString& filter,
                const QString& fileName = {}) {
    vb::FileDialogRequest request;
    request.kind = kind;
    request.title = title;
    request.filter = filter;
    request.fileName = fileName;
    request.cancelError = true;
    request.flags = vb::cdlOFNHideReadOnly |
                    (kind == vb::FileDialogRequest::Open ? vb::cdlOFNFileMustExist : vb::cdlOFNOverwritePrompt);
    if (kind == vb::FileDialogRequest::Save)
        request.defaultExt = QStringLiteral("vbp");
    try {
        vb::FileDialogPort* dialog = vb::ports().fileDialog;
        return dialog ? dialog->show(request).fileName : QString();
    } catch (const vb::VbError& error) {
        if (error.number() != vb::errCancel)
            vb::MsgBox(error.description(), vb::vbOKOnly | vb::vbExclamation, QString::fromLatin1(kHostTitle));
        return {};
    }
}

void message(const QString& text, int style = vb::vbOKOnly | vb::vbExclamation) {
    vb::MsgBox(text, style, QString::fromLatin1(kHostTitle));
}
} // namespace

IdeMainWindow::IdeMainWindow(QWidget* parent)
    : QMainWindow(parent), host_(new IdeHost(this)), actions_(new IdeActions(this)) {
    setObjectName(QStringLiteral("IdeMainWindow"));
    host_->windows().add(this, QString::fromLatin1(kMainWindowClass));
    buildMenus();
    buildToolbar();

    progressLabel_ = new QLabel(this);
    progressLabel_->setObjectName(QStringLiteral("lblProgress"));
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("prgProgress"));
    progressBar_->setRange(0, 100);
    progressBar_->setMaximumWidth(200);
    progressBar_->setTextVisible(false);
    progressBar_->hide();
    statusBar()->addWidget(progressLabel_, 1);
    statusBar()->addPermanentWidget(progressBar_);
    // The main window is only a strip: the work happens in the windows it owns.
    setCentralWidget(new QWidget(this));
    centralWidget()->setMaximumHeight(0);

    toolbox_ = new ToolboxWindow(this);
    projectWindow_ = new ProjectWindow(this);
    propertiesWindow_ = new PropertiesWindow(this);
    host_->windows().add(toolbox_, QString::fromLatin1(kToolboxClass));
    host_->windows().add(projectWindow_, QString::fromLatin1(kProjectClass));
    host_->windows().add(propertiesWindow_, QString::fromLatin1(kPropertiesClass));
    for (QWidget* w : {static_cast<QWidget*>(toolbox_), static_cast<QWidget*>(projectWindow_),
                       static_cast<QWidget*>(propertiesWindow_)})
        actions_->attachTo(w);
    // Z order at start: the main window on top, then the tool windows.
    host_->windows().raise(host_->LowerRightWindowHandle());
    host_->windows().raise(host_->UpperRightWindowHandle());
    host_->windows().raise(host_->LeftToolWindowHandle());
    host_->windows().raise(host_->HostMainWindowHandle());
    host_->windows().setActiveWindow(host_->HostMainWindowHandle());

    connect(projectWindow_, &ProjectWindow::codeRequested, this,
            [this](vbproject::Component* c) { openCodeWindow(c); });
    connect(projectWindow_, &ProjectWindow::formRequested, this, [this](vbproject::Component* c) {
        if (auto* d = dynamic_cast<vbproject::Designer*>(c))
            openFormWindow(d);
    });
    connect(projectWindow_, &ProjectWindow::selectionChanged, this, [this](vbproject::Component* c) {
        propertiesWindow_->showDesigner(dynamic_cast<vbproject::Designer*>(c));
        updateCurrentComponent();
    });
    connect(toolbox_, &ToolboxWindow::toolChosen, this, [this](const QString& cls, bool keep) {
        for (const QPointer<FormWindow>& w : formWindows_)
            if (w)
                w->setTool(cls, keep);
    });
    connect(toolbox_, &ToolboxWindow::toolDoubleClicked, this, [this](const QString& cls) {
        for (const QPointer<FormWindow>& w : formWindows_)
            if (w)
                w->setTool(QString());
        if (FormWindow* w = activeFormWindow())
            w->addInMiddle(cls);
    });
    connect(&host_->windows(), &WindowTable::activeWindowChanged, this, [this] {
        updateCurrentComponent();
        updateEditCommands();
    });

    addIns_.reset(new AddInHosting(host_.get()));
    addIns_->setModalPortSource([] { return static_cast<void*>(vb::modalPort()); });
    addIns_->setReleasedCallback([this](const QString& progId) { host_->dropLeftovers(progId); });
    addIns_->setWaitIndicator(new AddInWaitDialog(this));
    host_->AddInMenu(); // the binding's side of the Add-Ins menu exists from the start
    host_->menus().setActiveAddInSource([this] { return addIns_ ? addIns_->activeAddIn() : QString(); });
    host_->menus().setRunner(
        [this](const QString& addIn, const std::function<void()>& call) { runAddInCode(addIn, call); });

    newProject();
    placeWindows();
    updateEditCommands();
}

IdeMainWindow::~IdeMainWindow() {
    // Add-ins go first, while everything they may touch on the way out still exists.
    addIns_.reset();
    for (const QPointer<CodeWindow>& w : codeWindows_)
        delete w.data();
    for (const QPointer<FormWindow>& w : formWindows_)
        delete w.data();
    projectWindow_->showProject(nullptr);
    propertiesWindow_->showDesigner(nullptr);
    if (project_) {
        project_->removeListener(this);
        project_->close();
    }
}

// ---- Menus and toolbar ------------------------------------------------------------------------

void IdeMainWindow::buildMenus() {
    IdeActions& c = *actions_;
    c.setHandler("mnuFileNew", [this] {
        if (maybeSave())
            newProject();
    });
    c.setHandler("mnuFileOpen", [this] {
        if (!maybeSave())
            return;
        const QString path = askFile(vb::FileDialogRequest::Open, QStringLiteral("Open Project"), kProjectFilter);
        if (!path.isEmpty())
            openProject(path);
    });
    c.setHandler("mnuFileSave", [this] { saveProject(); });
    c.setHandler("mnuFileSaveAs", [this] { saveProjectAs(); });
    c.setHandler("mnuFileAdd", [this] {
        const QString path = askFile(vb::FileDialogRequest::Open, QStringLiteral("Add File"), kComponentFilter);
        if (!path.isEmpty())
            addFile(path);
    });
    c.setHandler("mnuFileRemove", [this] { removeSelected(); });
    c.setHandler("mnuFileExit", [this] { close(); });
    const auto editor = [this]() -> CodeEditor* {
        CodeWindow* w = activeCodeWindow();
        return w ? w->editor() : nullptr;
    };
    // The edit commands go to the form window when it is in front of the code windows.
    const auto onEditor = [this, editor](void (CodeEditor::*call)(), void (FormWindow::*formCall)()) {
        return [this, editor, call, formCall] {
            if (FormWindow* form = activeFormWindow())
                (form->*formCall)();
            else if (CodeEditor* e = editor())
                (e->*call)();
        };
    };
    c.setHandler("mnuEditUndo", onEditor(&CodeEditor::undo, &FormWindow::undo));
    c.setHandler("mnuEditRedo", onEditor(&CodeEditor::redo, &FormWindow::redo));
    c.setHandler("mnuEditCut", onEditor(&CodeEditor::cut, &FormWindow::cut));
    c.setHandler("mnuEditCopy", onEditor(&CodeEditor::copy, &FormWindow::copy));
    c.setHandler("mnuEditPaste", onEditor(&CodeEditor::pasteClipboard, &FormWindow::paste));
    auto* format = new FormatCommands(c, [this] { return activeFormWindow(); }, this); // align, size, order
    new FindCommands(this); // Find, Replace, Find Next and Find Previous
    c.setHandler("mnuViewCode", [this] { viewCode(); });
    c.setHandler("mnuViewForm", [this] { viewForm(); });
    c.setHandler("mnuViewProject", [this] { host_->ShowWindow(host_->UpperRightWindowHandle(), host::SW_SHOWNORMAL); });
    c.setHandler("mnuViewProperties",
                 [this] { host_->ShowWindow(host_->LowerRightWindowHandle(), host::SW_SHOWNORMAL); });
    c.setHandler("mnuViewToolbox", [this] { host_->ShowWindow(host_->LeftToolWindowHandle(), host::SW_SHOWNORMAL); });
    c.setHandler("mnuInsertForm", [this] { addComponent(QStringLiteral("Form")); });
    c.setHandler("mnuInsertModule", [this] { addComponent(QStringLiteral("Module")); });
    c.setHandler("mnuInsertClass", [this] { addComponent(QStringLiteral("Class")); });
    c.setHandler("mnuAddInManager", [this] { showAddInManager(); });
    new IdeHelp(c, this); // the Help menu's commands

    // The menus in their places (Add-Ins the seventh), each line an action of the table.
    const auto menu = [this](const char* caption, const char* name, std::initializer_list<const char*> lines) {
        QMenu* m = menuBar()->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QString::fromLatin1(name));
        for (const char* line : lines) {
            if (*line)
                m->addAction((*actions_)[line]);
            else
                m->addSeparator();
        }
        return m;
    };
    fileMenu_ = menu("&File", "mnuFile",
                     {"mnuFileNew", "mnuFileOpen", "", "mnuFileSave", "mnuFileSaveAs", "", "mnuFileAdd", "mnuFileRemove"});
    recentSeparator_ = fileMenu_->addSeparator();
    fileMenu_->addSeparator();
    fileMenu_->addAction(c["mnuFileExit"]);
    rebuildRecentMenu();
    QMenu* edit = menu("&Edit", "mnuEdit",
                       {"mnuEditUndo", "mnuEditRedo", "", "mnuEditCut", "mnuEditCopy", "mnuEditPaste", ""});
    format->addMenu(edit);
    edit->addSeparator();
    for (const char* line : {"mnuEditFind", "mnuEditFindNext", "mnuEditFindPrevious", "mnuEditReplace"})
        edit->addAction(c[line]);
    menu("&View", "mnuView",
         {"mnuViewCode", "mnuViewForm", "", "mnuViewProject", "mnuViewProperties", "mnuViewToolbox", "",
          "mnuViewTabOrder"});
    menu("&Insert", "mnuInsert", {"mnuInsertForm", "mnuInsertModule", "mnuInsertClass"});
    // Basic code is not run by this host: the lines are there, disabled, and their tips say why.
    menu("&Run", "mnuRun", {"mnuRunStart", "mnuRunBreak", "mnuRunEnd", "mnuRunRestart"})->setToolTipsVisible(true);
    menu("&Tools", "mnuTools", {"mnuToolsMenuEditor", "mnuToolsOptions"})->setToolTipsVisible(true);
    addInsMenu_ = menu("&Add-Ins", "mnuAddIns", {"mnuAddInManager", ""});
    menu("&Help", "mnuHelp", {"mnuHelpContents", "mnuHelpSearch", "", "mnuHelpAbout"});
}

// The toolbar shows actions of the table: a button is enabled exactly when its action is.
void IdeMainWindow::buildToolbar() {
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("tbrMain"));
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    for (const char* name : {"mnuInsertForm", "mnuInsertModule", "", "mnuFileOpen", "mnuFileSave", "", "mnuRunStart",
                             "mnuRunBreak", "mnuRunEnd", "", "mnuViewProject", "mnuViewProperties"}) {
        if (*name)
            bar->addAction((*actions_)[name]);
        else
            bar->addSeparator();
    }
}

void IdeMainWindow::placeWindows() {
    placeToolWindows(*this);
}

void IdeMainWindow::showAll() {
    show();
    toolbox_->show();
    projectWindow_->show();
    propertiesWindow_->show();
    raise();
    activateWindow();
}

// ---- Projects ---------------------------------------------------------------------------------

void IdeMainWindow::setProject(std::unique_ptr<vbproject::Project> project) {
    for (const QPointer<CodeWindow>& w : codeWindows_)
        delete w.data();
    for (const QPointer<FormWindow>& w : formWindows_)
        delete w.data();
    codeWindows_.clear();
    formWindows_.clear();
    propertiesWindow_->showDesigner(nullptr);
    if (project_) {
        project_->removeListener(this);
        project_->close();
    }
    // The old project stays alive until now, so add-ins holding its objects see 91, not a crash.
    retired_.push_back(std::move(project_));
    project_ = std::move(project);
    if (project_) {
        project_->addListener(this);
        vbproject::Project* saved = project_.get();
        saved->setWorkspaceSource([this, saved] { return windowPlaces(*this, *saved); });
    }
    refreshProjectWindow();
    refreshTitle();
    if (project_ && !project_->components().isEmpty())
        projectWindow_->select(project_->components().first());
    updateCurrentComponent();
}

void IdeMainWindow::newProject() {
    setProject(std::make_unique<vbproject::Project>(host_.get()));
}

void IdeMainWindow::closeProject() {
    setProject(nullptr);
}

bool IdeMainWindow::openProject(const QString& path) {
    std::unique_ptr<vbproject::Project> project;
    try {
        project = vbproject::Project::open(path, host_.get());
    } catch (const std::exception& error) {
        message(QStringLiteral("Could not open the project %1:\r\n%2").arg(QDir::toNativeSeparators(path),
                                                                              vb::errorText(error)));
        return false;
    }
    setProject(std::move(project));
    rememberRecent(QFileInfo(path).absoluteFilePath());
    restoreWindows(*this, *project_);
    showMessages(*project_);
    return true;
}

void IdeMainWindow::showMessages(const vbproject::Project& project) {
    if (project.messages().isEmpty())
        return;
    QStringList lines;
    for (const vbproject::Message& m : project.messages().mid(0, 20))
        lines.append(m.toString());
    if (project.messages().size() > 20)
        lines.append(QStringLiteral("... and %1 more").arg(project.messages().size() - 20));
    message(QStringLiteral("The project opened with problems; nothing is written until you save.\r\n\r\n") +
            lines.join(QStringLiteral("\r\n")));
}

bool IdeMainWindow::isModified() const {
    return project_ && project_->isDirty();
}

QStringList IdeMainWindow::unsavedFiles(bool everything) const {
    QStringList files;
    if (!project_)
        return files;
    for (vbproject::Component* c : project_->components())
        if (everything || c->isDirty())
            files.append(c->fileEntry().isEmpty() ? c->name() : c->fileEntry().section(QLatin1Char('\\'), -1));
    return files;
}

bool IdeMainWindow::maybeSave() {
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

bool IdeMainWindow::saveProject() {
    if (!project_)
        return false;
    if (project_->filePath().isEmpty())
        return saveProjectAs();
    QStringList files = unsavedFiles(false);
    try {
        project_->save();
    } catch (const vbproject::ChangedOnDiskError& refusal) {
        return resolveChangedOnDisk(refusal);
    } catch (const std::exception& error) {
        message(QStringLiteral("Could not save the project:\r\n%1").arg(vb::errorText(error)));
        return false;
    }
    files.prepend(QFileInfo(project_->filePath()).fileName());
    statusBar()->showMessage(QStringLiteral("Saved %1").arg(files.join(QStringLiteral(", "))));
    return true;
}

bool IdeMainWindow::saveProjectAs() {
    if (!project_)
        return false;
    const QString suggested = project_->filePath().isEmpty() ? project_->name() + QStringLiteral(".vbp")
                                                             : project_->filePath();
    const QString path =
        askFile(vb::FileDialogRequest::Save, QStringLiteral("Save Project As"), kProjectFilter, suggested);
    if (path.isEmpty())
        return false;
    try {
        project_->saveAs(path);
    } catch (const vbproject::ChangedOnDiskError& refusal) {
        return resolveChangedOnDisk(refusal);
    } catch (const std::exception& error) {
        message(QStringLiteral("Could not save the project:\r\n%1").arg(vb::errorText(error)));
        return false;
    }
    rememberRecent(QFileInfo(path).absoluteFilePath());
    QStringList files = unsavedFiles(true);
    files.prepend(QFileInfo(project_->filePath()).fileName());
    statusBar()->showMessage(QStringLiteral("Saved %1").arg(files.join(QStringLiteral(", "))));
    return true;
}

bool IdeMainWindow::resolveChangedOnDisk(const vbproject::ChangedOnDiskError& refusal) {
    const int answer = vb::MsgBox(
        refusal.description() +
            QStringLiteral("\r\n\r\nAnother program saved the project after you opened it; nothing was written.\r\n\r\n"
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

bool IdeMainWindow::addFile(const QString& path) {
    if (!project_)
        return false;
    vbproject::Component* added = nullptr;
    try {
        added = project_->addFile(path);
    } catch (const std::exception& error) {
        message(QStringLiteral("Could not add %1:\r\n%2").arg(QDir::toNativeSeparators(path), vb::errorText(error)));
        return false;
    }
    refreshProjectWindow();
    projectWindow_->select(added);
    host_->fileAdded(QFileInfo(path).absoluteFilePath());
    return true;
}

void IdeMainWindow::addComponent(const QString& kind) {
    if (!project_)
        return;
    vbproject::Component* added = nullptr;
    try {
        if (kind == QLatin1String("Form")) {
            added = project_->addForm();
        } else {
            const QString prefix = kind == QLatin1String("Class") ? QStringLiteral("Class") : QStringLiteral("Module");
            QString name;
            for (int n = 1; project_->component(name = prefix + QString::number(n)); ++n) {
            }
            added = project_->addComponent(kind, name);
        }
    } catch (const std::exception& error) {
        message(vb::errorText(error));
        return;
    }
    refreshProjectWindow();
    projectWindow_->select(added);
    if (auto* d = dynamic_cast<vbproject::Designer*>(added))
        openFormWindow(d);
    else
        openCodeWindow(added);
}

void IdeMainWindow::removeSelected() {
    vbproject::Component* c = projectWindow_->selectedComponent();
    if (!project_ || !c)
        return;
    if (CodeWindow* w = codeWindow(c))
        delete w;
    if (auto* d = dynamic_cast<vbproject::Designer*>(c))
        if (FormWindow* w = formWindow(d))
            delete w;
    propertiesWindow_->showDesigner(nullptr);
    project_->remove(c);
    refreshProjectWindow();
    updateCurrentComponent();
}

void IdeMainWindow::modifiedChanged() {
    refreshTitle();
    // What the last save wrote is no longer the whole story once something changes again.
    if (isModified())
        statusBar()->clearMessage();
}

void IdeMainWindow::refreshTitle() {
    const QString name = project_ ? project_->name() : QString();
    setWindowTitle((name.isEmpty() ? QString::fromLatin1(kHostTitle) + QStringLiteral(" [design]")
                                   : name + QString::fromLatin1(kTitleTail)) +
                   (isModified() ? QStringLiteral(" *") : QString()));
}

void IdeMainWindow::refreshProjectWindow() {
    projectWindow_->showProject(project_.get());
}

// ---- Recent projects --------------------------------------------------------------------------

QStringList IdeMainWindow::recentProjects() const {
    QStringList list;
    for (int i = 1; i <= kRecentCount; ++i) {
        const QString path = vb::GetSetting(kSettingsApp, QStringLiteral("Recent"), QStringLiteral("File%1").arg(i));
        if (!path.isEmpty())
            list.append(path);
    }
    return list;
}

void IdeMainWindow::rememberRecent(const QString& path) {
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

void IdeMainWindow::rebuildRecentMenu() {
    qDeleteAll(recentActions_);
    recentActions_.clear();
    const QStringList list = recentProjects();
    for (int i = 0; i < list.size(); ++i) {
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(list[i])), fileMenu_);
        const QString path = list[i];
        connect(action, &QAction::triggered, this, [this, path] {
            if (maybeSave())
                openProject(path);
        });
        fileMenu_->insertAction(recentSeparator_, action);
        recentActions_.append(action);
    }
    // Lines between the separator above the list and the one below it.
    fileMenu_->removeAction(recentSeparator_);
    if (!recentActions_.isEmpty())
        fileMenu_->insertAction(recentActions_.first(), recentSeparator_);
    else
        fileMenu_->insertAction(fileMenu_->actions().value(fileMenu_->actions().size() - 2), recentSeparator_);
}

// ---- Code and form windows --------------------------------------------------------------------

CodeWindow* IdeMainWindow::codeWindow(const vbproject::Component* component) const {
    for (const QPointer<CodeWindow>& w : codeWindows_)
        if (w && w->component() == component)
            return w;
    return nullptr;
}

CodeWindow* IdeMainWindow::openCodeWindow(vbproject::Component* component) {
    if (!component)
        return nullptr;
    CodeWindow* w = codeWindow(component);
    if (!w) {
        w = new CodeWindow(component, this);
        const QRect area = host_->WorkArea();
        w->resize(qMin(640, area.width() / 2), qMin(420, area.height() / 2));
        placeNewWindow(*this, w, int(codeWindows_.size()));
        host_->windows().add(w, host_->CodeWindowClass());
        actions_->attachTo(w);
        connect(w->editor(), &QPlainTextEdit::undoAvailable, this, [this] { updateEditCommands(); });
        connect(w->editor(), &QPlainTextEdit::redoAvailable, this, [this] { updateEditCommands(); });
        connect(w, &QObject::destroyed, this, [this] { updateEditCommands(); });
        codeWindows_.append(w);
    }
    w->show();
    host_->BringWindowToTop(host_->windows().handle(w));
    w->editor()->setFocus();
    return w;
}

FormWindow* IdeMainWindow::formWindow(const vbproject::Designer* designer) const {
    for (const QPointer<FormWindow>& w : formWindows_)
        if (w && w->designer() == designer)
            return w;
    return nullptr;
}

FormWindow* IdeMainWindow::openFormWindow(vbproject::Designer* designer) {
    if (!designer)
        return nullptr;
    FormWindow* w = formWindow(designer);
    if (!w) {
        w = new FormWindow(designer, this);
        placeNewWindow(*this, w, int(formWindows_.size()));
        connect(w, &FormWindow::controlSelected, this, [this, designer](vbproject::Control* control) {
            propertiesWindow_->showDesigner(designer, control);
            updateEditCommands();
        });
        connect(w, &FormWindow::designEdited, this, [this] { updateEditCommands(); });
        connect(w, &FormWindow::toolDone, toolbox_, &ToolboxWindow::resetToPointer);
        connect(w, &FormWindow::toolDone, this, [this] {
            for (const QPointer<FormWindow>& other : formWindows_)
                if (other)
                    other->setTool(QString());
        });
        connect(w, &FormWindow::codeRequested, this, [this, designer](const QString& object) {
            if (CodeWindow* code = openCodeWindow(designer))
                code->openDefaultEvent(object);
        });
        host_->windows().add(w, QString::fromLatin1(kFormWindowClass));
        actions_->attachTo(w);
        formWindows_.append(w);
    } else {
        w->refresh();
    }
    w->show();
    host_->BringWindowToTop(host_->windows().handle(w));
    propertiesWindow_->showDesigner(designer);
    return w;
}

FormWindow* IdeMainWindow::activeFormWindow() const {
    for (host::WindowHandle h : host_->windows().zOrder()) {
        QWidget* w = host_->windows().widget(h);
        if (auto* form = qobject_cast<FormWindow*>(w))
            return form;
        if (qobject_cast<CodeWindow*>(w))
            return nullptr;
    }
    return nullptr;
}

void IdeMainWindow::updateEditCommands() {
    if (FormWindow* form = activeFormWindow()) {
        (*actions_)["mnuEditUndo"]->setEnabled(form->designer()->design().canUndo());
        (*actions_)["mnuEditRedo"]->setEnabled(form->designer()->design().canRedo());
        return;
    }
    CodeWindow* w = activeCodeWindow();
    QTextDocument* document = w ? w->editor()->document() : nullptr;
    (*actions_)["mnuEditUndo"]->setEnabled(document && document->isUndoAvailable());
    (*actions_)["mnuEditRedo"]->setEnabled(document && document->isRedoAvailable());
}

CodeWindow* IdeMainWindow::activeCodeWindow() const {
    for (host::WindowHandle h : host_->windows().zOrder())
        if (auto* w = qobject_cast<CodeWindow*>(host_->windows().widget(h)))
            return w;
    return nullptr;
}

void IdeMainWindow::viewCode() {
    if (vbproject::Component* c = projectWindow_->selectedComponent())
        openCodeWindow(c);
}

void IdeMainWindow::viewForm() {
    if (auto* d = dynamic_cast<vbproject::Designer*>(projectWindow_->selectedComponent()))
        openFormWindow(d);
}

void IdeMainWindow::updateCurrentComponent() {
    if (!project_ || project_->isClosed())
        return;
    vbproject::Component* current = nullptr;
    QWidget* active = host_->windows().widget(host_->windows().activeWindow());
    if (auto* code = qobject_cast<CodeWindow*>(active))
        current = code->component();
    else if (auto* form = qobject_cast<FormWindow*>(active))
        current = form->designer();
    if (!current)
        current = projectWindow_->selectedComponent();
    if (current && !current->isRemoved())
        project_->setCurrent({current});
    else
        project_->setCurrent({});
}

// ---- Add-ins ----------------------------------------------------------------------------------

void IdeMainWindow::runAddInCode(const QString& addIn, const std::function<void()>& call) {
    std::optional<AddInHosting::CallScope> scope;
    if (addIns_ && !addIn.isEmpty())
        scope.emplace(addIns_.get(), addIn);
    try {
        call();
    } catch (const host::wire::WireError&) {
        // The wire itself failed: the program crashed, hangs or ended. The hosting says so once
        // it has taken the add-in away.
    } catch (...) {
        message(QStringLiteral("The add-in \"%1\" reported an error: %2")
                    .arg(addInDescription(addIn), vb::errorText(std::current_exception())),
                vb::vbOKOnly | vb::vbCritical);
    }
    refreshProjectWindow();
}

void IdeMainWindow::showAddInManager() {
    AddInManagerDialog dialog(addIns_.get(), this);
    vb::execModal(&dialog);
}

// ---- Progress ---------------------------------------------------------------------------------

void IdeMainWindow::progressBegin() {
    progressBar_->setValue(0);
    progressBar_->show();
    statusBar()->repaint();
}

void IdeMainWindow::progressText(const QString& text) {
    progressLabel_->setText(text);
    progressLabel_->repaint();
}

void IdeMainWindow::progressPercent(int percent) {
    progressBar_->setValue(qBound(0, percent, 100));
    progressBar_->repaint();
}

void IdeMainWindow::progressFinish() {
    progressBar_->hide();
    progressLabel_->clear();
}

// ---- Closing ----------------------------------------------------------------------------------

void IdeMainWindow::closeEvent(QCloseEvent* event) {
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    // Every add-in is told that the host ends, last connected first.
    addIns_->disconnectAll(host::vbext_dm_HostShutdown);
    for (const QPointer<CodeWindow>& w : codeWindows_)
        if (w)
            w->close();
    for (const QPointer<FormWindow>& w : formWindows_)
        if (w)
            w->close();
    toolbox_->close();
    projectWindow_->close();
    propertiesWindow_->close();
    event->accept();
}

} // namespace ide

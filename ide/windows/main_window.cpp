/*
 * Builds the host's main window and wires the rest together. The constructor registers it and its
 * three tool windows in the binding's window table, builds the menus and the toolbar from the
 * shared command table, connects the project window, the toolbox and active-window changes to the
 * window set, and sets up add-in hosting with its runner and active add-in source before opening a
 * new project. Project and window functions forward to the project commands and the window set.
 * Add-in handlers run through runAddInCode; closing asks to save, disconnects the add-ins with the
 * host-shutdown mode and then closes the windows, and the destructor releases the add-ins first.
 */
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
#include "ide/windows/options_dialog.h"
#include "ide/windows/project_window.h"
#include "ide/windows/properties_window.h"
#include "ide/windows/toolbox_window.h"
#include "ide/windows/window_places.h"
#include "platform/core/ports.h"
#include "platform/qt/modal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <optional>

namespace ide {

// The box always carries kHostTitle as its caption, whatever the style.
void hostMessage(const QString& text, int style) {
    vb::MsgBox(text, style, QString::fromLatin1(kHostTitle));
}

// The members are built in their declaration order: the binding, the command table, the window set
// and the project commands, while addIns_ stays empty until later in this body.
IdeMainWindow::IdeMainWindow(QWidget* parent)
    : QMainWindow(parent), host_(new IdeHost(this)), actions_(new IdeActions(this)),
      windows_(new WindowSet(*this)), projects_(new ProjectCommands(*this)) {
    setObjectName(QStringLiteral("IdeMainWindow"));
    // Each window is added to the binding's table under its class name, the same names the host
    // window functions report.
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
    // The bar stays hidden until progressBegin and is hidden again by progressFinish.
    progressBar_->hide();
    // The stretch factor 1 gives the label all the spare width; the bar sits among the permanent
    // widgets.
    statusBar()->addWidget(progressLabel_, 1);
    statusBar()->addPermanentWidget(progressBar_);
    // The main window is only a strip: the work happens in the windows it owns.
    setCentralWidget(new QWidget(this));
    // A zero-height central widget keeps the window no taller than its menus, toolbar and status
    // bar.
    centralWidget()->setMaximumHeight(0);

    toolbox_ = new ToolboxWindow(this);
    projectWindow_ = new ProjectWindow(this);
    propertiesWindow_ = new PropertiesWindow(this);
    host_->windows().add(toolbox_, QString::fromLatin1(kToolboxClass));
    host_->windows().add(projectWindow_, QString::fromLatin1(kProjectClass));
    host_->windows().add(propertiesWindow_, QString::fromLatin1(kPropertiesClass));
    // The command table is attached to each tool window as well as to the main window.
    for (QWidget* w : {static_cast<QWidget*>(toolbox_), static_cast<QWidget*>(projectWindow_),
                       static_cast<QWidget*>(propertiesWindow_)})
        actions_->attachTo(w);
    // Z order at start: the main window on top, then the tool windows.
    host_->windows().raise(host_->LowerRightWindowHandle());
    // The last window raised ends on top, so after these four the order from the top is main
    // window, toolbox, project window, properties window.
    host_->windows().raise(host_->UpperRightWindowHandle());
    host_->windows().raise(host_->LeftToolWindowHandle());
    host_->windows().raise(host_->HostMainWindowHandle());
    host_->windows().setActiveWindow(host_->HostMainWindowHandle());

    connect(projectWindow_, &ProjectWindow::codeRequested, windows_.get(), &WindowSet::openCodeWindow);
    // Only a designer opens a form window; any other component asked for this way is ignored.
    connect(projectWindow_, &ProjectWindow::formRequested, this, [this](vbproject::Component* c) {
        if (auto* d = dynamic_cast<vbproject::Designer*>(c))
            windows_->openFormWindow(d);
    });
    connect(projectWindow_, &ProjectWindow::selectionChanged, this, [this](vbproject::Component* c) {
        propertiesWindow_->showDesigner(dynamic_cast<vbproject::Designer*>(c));
        updateCurrentComponent();
    });
    connect(toolbox_, &ToolboxWindow::toolChosen, windows_.get(), &WindowSet::setTool);
    // A double-click clears the chosen tool and drops a control of that class in the middle of the
    // active form window, if there is one.
    connect(toolbox_, &ToolboxWindow::toolDoubleClicked, this, [this](const QString& cls) {
        windows_->setTool(QString());
        if (FormWindow* w = windows_->activeFormWindow())
            w->addInMiddle(cls);
    });
    // The window set is the context, so this connection ends when the window set is destroyed.
    connect(&host_->windows(), &WindowTable::activeWindowChanged, windows_.get(), [this] {
        windows_->updateCurrentComponent();
        windows_->updateEditCommands();
    });

    // Add-in hosting is created only now, after the binding, the windows and their connections
    // exist.
    addIns_.reset(new AddInHosting(host_.get()));
    addIns_->setModalPortSource([] { return static_cast<void*>(vb::modalPort()); });
    // When an add-in is released, its ProgID goes to the binding so its leftovers are dropped.
    addIns_->setReleasedCallback([this](const QString& progId) { host_->dropLeftovers(progId); });
    addIns_->setWaitIndicator(new AddInWaitDialog(this));
    host_->AddInMenu(); // the binding's side of the Add-Ins menu exists from the start
    // The check matters because the destructor resets addIns_ first; after that the active add-in
    // reads as an empty string.
    host_->menus().setActiveAddInSource([this] { return addIns_ ? addIns_->activeAddIn() : QString(); });
    host_->menus().setRunner(
        [this](const QString& addIn, const std::function<void()>& call) { runAddInCode(addIn, call); });

    // A new, empty project is open from the start, before the windows are placed.
    projects_->newProject();
    placeWindows();
    windows_->updateEditCommands();
}

IdeMainWindow::~IdeMainWindow() {
    // Add-ins go first, while everything they may touch on the way out still exists.
    addIns_.reset();
    // The windows are emptied of the project before the project commands shut down.
    windows_->discardAll();
    projectWindow_->showProject(nullptr);
    propertiesWindow_->showDesigner(nullptr);
    projects_->shutDown();
}

// ---- Menus and toolbar ------------------------------------------------------------------------

void IdeMainWindow::buildMenus() {
    IdeActions& c = *actions_;
    c.setHandler("mnuFileExit", [this] { close(); });
    // Yields null when no code window is active.
    const auto editor = [this]() -> CodeEditor* {
        CodeWindow* w = windows_->activeCodeWindow();
        return w ? w->editor() : nullptr;
    };
    // The edit commands go to the form window when it is in front of the code windows.
    const auto onEditor = [this, editor](void (CodeEditor::*call)(), void (FormWindow::*formCall)()) {
        // Each edit command goes to the active form window when there is one, and to the active
        // code editor otherwise; with neither it does nothing.
        return [this, editor, call, formCall] {
            if (FormWindow* form = windows_->activeFormWindow())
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
    // The format commands get a getter for the active form window rather than a fixed one, and add
    // their own menu to Edit below.
    auto* format = new FormatCommands(c, [this] { return windows_->activeFormWindow(); }, this); // align, size, order
    new FindCommands(this); // Find, Replace, Find Next and Find Previous
    c.setHandler("mnuViewCode", [this] { windows_->viewCode(); });
    c.setHandler("mnuViewForm", [this] { windows_->viewForm(); });
    c.setHandler("mnuViewProject", [this] { host_->ShowWindow(host_->UpperRightWindowHandle(), host::SW_SHOWNORMAL); });
    c.setHandler("mnuViewProperties",
                 [this] { host_->ShowWindow(host_->LowerRightWindowHandle(), host::SW_SHOWNORMAL); });
    c.setHandler("mnuViewToolbox", [this] { host_->ShowWindow(host_->LeftToolWindowHandle(), host::SW_SHOWNORMAL); });
    c.setHandler("mnuAddInManager", [this] { showAddInManager(); });
    auto* help = new IdeHelp(c, this); // the Help menu's commands
    new OptionsCommand(c, *windows_, *help, this); // Tools > Options

    // The menus in their places (Add-Ins the seventh), each line an action of the table.
    const auto menu = [this](const char* caption, const char* name, std::initializer_list<const char*> lines) {
        // An empty string in the list stands for a separator, tested by its first character.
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
    // The File menu and this separator go to the project commands; a second separator and Exit
    // follow it.
    recentSeparator_ = fileMenu_->addSeparator();
    fileMenu_->addSeparator();
    fileMenu_->addAction(c["mnuFileExit"]);
    projects_->setRecentMenu(fileMenu_, recentSeparator_);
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
    // The Add-Ins menu ends with Add-In Manager and a separator, and the add-in entries are
    // appended after it.
    addInsMenu_ = menu("&Add-Ins", "mnuAddIns", {"mnuAddInManager", ""});
    menu("&Help", "mnuHelp", {"mnuHelpContents", "mnuHelpSearch", "", "mnuHelpAbout"});
}

// The toolbar shows actions of the table: a button is enabled exactly when its action is.
void IdeMainWindow::buildToolbar() {
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("tbrMain"));
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    // The empty string again marks a separator; each button is the table's own action, so its
    // enabled state follows the action.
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

// ---- Projects and windows: handed over to the project commands and the window set ------------

vbproject::Project* IdeMainWindow::project() const { return projects_->project(); }
bool IdeMainWindow::openProject(const QString& path) { return projects_->openProject(path); }
void IdeMainWindow::newProject() { projects_->newProject(); }
void IdeMainWindow::closeProject() { projects_->closeProject(); }
bool IdeMainWindow::saveProject() { return projects_->saveProject(); }
bool IdeMainWindow::saveProjectAs() { return projects_->saveProjectAs(); }
bool IdeMainWindow::maybeSave() { return projects_->maybeSave(); }
bool IdeMainWindow::resolveChangedOnDisk(const vbproject::ChangedOnDiskError& refusal) {
    return projects_->resolveChangedOnDisk(refusal);
}
bool IdeMainWindow::isModified() const { return projects_->isModified(); }
bool IdeMainWindow::addFile(const QString& path) { return projects_->addFile(path); }
QStringList IdeMainWindow::recentProjects() const { return projects_->recentProjects(); }

CodeWindow* IdeMainWindow::openCodeWindow(vbproject::Component* component) {
    return windows_->openCodeWindow(component);
}
CodeWindow* IdeMainWindow::codeWindow(const vbproject::Component* component) const {
    return windows_->codeWindow(component);
}
FormWindow* IdeMainWindow::openFormWindow(vbproject::Designer* designer) { return windows_->openFormWindow(designer); }
FormWindow* IdeMainWindow::formWindow(const vbproject::Designer* designer) const {
    return windows_->formWindow(designer);
}
CodeWindow* IdeMainWindow::activeCodeWindow() const { return windows_->activeCodeWindow(); }
void IdeMainWindow::updateCurrentComponent() { windows_->updateCurrentComponent(); }

// ---- Title and project window -----------------------------------------------------------------

void IdeMainWindow::refreshTitle() {
    // With a project named Project1 and unsaved changes the title is "Project1 - Microsoft Visual
    // Basic [design] *"; with no name it falls back to "Microsoft Visual Basic [design]".
    const QString name = project() ? project()->name() : QString();
    setWindowTitle((name.isEmpty() ? QString::fromLatin1(kHostTitle) + QStringLiteral(" [design]")
                                   : name + QString::fromLatin1(kTitleTail)) +
                   (isModified() ? QStringLiteral(" *") : QString()));
}

void IdeMainWindow::refreshProjectWindow() {
    projectWindow_->showProject(project());
}

// ---- Add-ins ----------------------------------------------------------------------------------

void IdeMainWindow::runAddInCode(const QString& addIn, const std::function<void()>& call) {
    // The call scope is opened only when hosting exists and an add-in is named; it stays open
    // until the end of the function, past the refresh below.
    std::optional<AddInHosting::CallScope> scope;
    if (addIns_ && !addIn.isEmpty())
        scope.emplace(addIns_.get(), addIn);
    try {
        call();
    } catch (const host::wire::WireError&) {
        // The wire itself failed: the program crashed, hangs or ended. The hosting says so once
        // it has taken the add-in away.
    } catch (...) {
        // Any other exception is reported with the add-in's description and the error text, and
        // not raised further.
        hostMessage(QStringLiteral("The add-in \"%1\" reported an error: %2")
                        .arg(addInDescription(addIn), vb::errorText(std::current_exception())),
                    vb::vbOKOnly | vb::vbCritical);
    }
    // The project window is refreshed after every call, including one that raised, since the
    // handler may have changed the project.
    refreshProjectWindow();
}

void IdeMainWindow::showAddInManager() {
    AddInManagerDialog dialog(addIns_.get(), this);
    vb::execModal(&dialog);
}

// ---- Progress ---------------------------------------------------------------------------------

void IdeMainWindow::progressBegin() {
    // The explicit repaint paints the status bar at once, so the bar shows while the caller keeps
    // working without returning to the event loop.
    progressBar_->setValue(0);
    progressBar_->show();
    statusBar()->repaint();
}

void IdeMainWindow::progressText(const QString& text) {
    progressLabel_->setText(text);
    progressLabel_->repaint();
}

void IdeMainWindow::progressPercent(int percent) {
    // The value is clamped to the bar's range: 130 shows as 100 and -5 as 0.
    progressBar_->setValue(qBound(0, percent, 100));
    progressBar_->repaint();
}

void IdeMainWindow::progressFinish() {
    progressBar_->hide();
    progressLabel_->clear();
}

// ---- Closing ----------------------------------------------------------------------------------

void IdeMainWindow::closeEvent(QCloseEvent* event) {
    // If the user cancels the save prompt, the close event is ignored and the host stays open.
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    // Every add-in is told that the host ends, last connected first.
    addIns_->disconnectAll(host::vbext_dm_HostShutdown);
    // The code and form windows close through the window set, then the three tool windows, before
    // the event is accepted.
    windows_->closeAll();
    toolbox_->close();
    projectWindow_->close();
    propertiesWindow_->close();
    event->accept();
}

} // namespace ide

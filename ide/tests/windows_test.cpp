// The host's windows and its binding on real (offscreen) windows: the title, code windows and
// keystrokes, the window and menu functions, the Add-Ins menu and the helper services.
#include "ide/tests/ide_test_support.h"
#include "ide/windows/code_window.h"
#include "ide/windows/form_window.h"
#include "ide/windows/ide_actions.h"
#include "ide/windows/ide_menus.h"
#include "ide/windows/project_window.h"
#include "ide/windows/properties_window.h"

#include "platform/core/textfile.h"

#include <QAction>
#include <QLabel>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTextBlock>
#include <QTreeWidget>
#include <functional>

using namespace ide;
using ide::testing::IdeWindowTest;

namespace {

class RecordingHandler final : public host::EventHandler {
public:
    void AfterClick() override { ++clicks; }
    int clicks = 0;
};

QString lineText(CodeWindow* w, int line) {
    return w->editor()->document()->findBlockByNumber(line).text();
}

void putCaret(CodeWindow* w, int line, int column) {
    QTextCursor cursor(w->editor()->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    w->editor()->setTextCursor(cursor);
}

} // namespace

// ---- Title and projects ------------------------------------------------------------------------

TEST_F(IdeWindowTest, TitleNamesTheProjectSavedOrNot) {
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Project1 - Microsoft Visual Basic [design]"));
    openNested();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Nested - Microsoft Visual Basic [design]"));
    // The binding reads the same title.
    EXPECT_EQ(host().GetWindowText(host().HostMainWindowHandle(), 256), main->windowTitle());
    EXPECT_EQ(host().ActiveProject()->ProjectFileName(), work.path() + QStringLiteral("/nested/Nested.vbp"));
}

// File > Open Project asks through the file dialog port, and the project joins the recent list,
// which opens it again from the File menu.
TEST_F(IdeWindowTest, OpenProjectThroughTheFileDialogAndTheRecentList) {
    ide::testing::copyTree(ide::testing::testData(QStringLiteral("nested")), work.filePath(QStringLiteral("n")));
    const QString path = work.filePath(QStringLiteral("n/Nested.vbp"));
    ports.fileDialog.choose(path);
    main->findChild<QAction*>(QStringLiteral("mnuFileOpen"))->trigger();
    ASSERT_EQ(ports.fileDialog.shown.size(), 1);
    EXPECT_EQ(ports.fileDialog.shown[0].filter, QStringLiteral("Project Files (*.vbp)|*.vbp|All Files (*.*)|*.*"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Nested - Microsoft Visual Basic [design]"));
    EXPECT_EQ(main->recentProjects().value(0), path);

    main->newProject();
    QAction* recent = nullptr;
    for (QAction* a : main->findChild<QMenu*>(QStringLiteral("mnuFile"))->actions())
        if (a->text().startsWith(QStringLiteral("&1 ")))
            recent = a;
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(), QStringLiteral("&1 ") + path);
    recent->trigger();
    EXPECT_EQ(host().ActiveProject()->ProjectFileName(), path);
    // A cancelled dialog changes nothing.
    main->findChild<QAction*>(QStringLiteral("mnuFileOpen"))->trigger();
    EXPECT_EQ(host().ActiveProject()->ProjectFileName(), path);
}

TEST_F(IdeWindowTest, ProjectWindowListsComponentsByKind) {
    openNested();
    QTreeWidget* tree = main->projectWindow()->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Forms"));
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("frmNest (FRMNEST.FRM)"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Modules"));
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("Class Modules"));
    // A double click opens the code window, titled with the component's name.
    emit tree->itemDoubleClicked(tree->topLevelItem(1)->child(0), 0);
    const host::WindowHandle h = host().FindWindow(host().CodeWindowClass(), QStringLiteral("modA"));
    ASSERT_NE(h, 0u);
    EXPECT_EQ(host().GetWindow(h, host::GW_OWNER), host().HostMainWindowHandle());
}

TEST_F(IdeWindowTest, UnsavedChangesAskBeforeClosing) {
    openNested();
    vbproject::Component* module = main->project()->component(QStringLiteral("modA"));
    CodeWindow* w = main->openCodeWindow(module);
    w->editor()->appendPlainText(QStringLiteral("' edited"));
    EXPECT_TRUE(main->isModified());
    ports.messageBox.answer(vb::vbCancel);
    EXPECT_FALSE(main->close());
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, QStringLiteral("Save changes to the project \"Nested\"?"));
    EXPECT_TRUE(main->isVisible());
    // Yes saves, then the window closes.
    ports.messageBox.answer(vb::vbYes);
    EXPECT_TRUE(main->close());
    const QString saved = QString::fromLatin1(vb::readWholeFile(work.path() + QStringLiteral("/nested/modA.bas")));
    EXPECT_TRUE(saved.contains(QStringLiteral("End Sub\r\n\r\n' edited"))) << saved.toStdString();
}

// Two windows on one project each add a form: the second save is refused before writing, and
// the user chooses to save elsewhere (Yes), to reload from disk (No) or to keep working (Cancel).
TEST_F(IdeWindowTest, ASaveOverAnotherWindowsSaveAsksWhatToDo) {
    const QString path = openNested();
    main->project()->addForm()->rename(QStringLiteral("frmMine"));
    auto other = vbproject::Project::open(path);
    other->addForm()->rename(QStringLiteral("frmTheirs"));
    other->save();
    const QByteArray theirs = vb::readWholeFile(path);
    ports.messageBox.shown.clear();

    ports.messageBox.answer(vb::vbCancel);
    EXPECT_FALSE(main->saveProject());
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.shown[0].text.startsWith(QStringLiteral("Nested.vbp: changed on disk since it was opened\r\n")))
        << ports.messageBox.shown[0].text.toStdString();
    EXPECT_EQ(ports.messageBox.shown[0].buttons(), vb::vbYesNoCancel);
    EXPECT_EQ(vb::readWholeFile(path), theirs);
    EXPECT_TRUE(main->isModified());

    // Yes: Save As elsewhere keeps this window's form.
    ports.messageBox.answer(vb::vbYes);
    ports.fileDialog.choose(work.filePath(QStringLiteral("mine/Nested.vbp")));
    EXPECT_TRUE(main->saveProject());
    EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("mine/frmMine.frm"))));
    EXPECT_EQ(vb::readWholeFile(path), theirs);

    // No: the project is read again from disk, the other window's form included.
    ASSERT_TRUE(main->openProject(path));
    main->project()->addForm()->rename(QStringLiteral("frmLater"));
    other->addForm()->rename(QStringLiteral("frmTheirs2"));
    other->save();
    ports.messageBox.answer(vb::vbNo);
    EXPECT_FALSE(main->saveProject());
    EXPECT_NE(main->project()->component(QStringLiteral("frmTheirs2")), nullptr);
    EXPECT_EQ(main->project()->component(QStringLiteral("frmLater")), nullptr);
}

// Damaged input opens as far as it can, says so, and writes nothing; an unreadable project file
// leaves the open project as it was.
TEST_F(IdeWindowTest, DamagedProjectsAreReportedAndNothingIsLost) {
    const QString nested = openNested();
    ports.messageBox.shown.clear();
    EXPECT_FALSE(main->openProject(work.filePath(QStringLiteral("missing.vbp"))));
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.shown[0].text.startsWith(QStringLiteral("Could not open the project")));
    EXPECT_EQ(host().ActiveProject()->ProjectFileName(), nested);

    const QString damaged = work.filePath(QStringLiteral("Damaged.vbp"));
    const QByteArray text = "Type=Exe\r\nModule=Gone; gone.bas\r\nClass=clsThing; nested/clsThing.cls\r\nName=\"Damaged\"\r\n";
    vb::writeFileAtomically(damaged, text);
    ports.messageBox.shown.clear();
    ASSERT_TRUE(main->openProject(damaged));
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.shown[0].text.contains(QStringLiteral("gone.bas"))) << ports.messageBox.shown[0].text.toStdString();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Damaged - Microsoft Visual Basic [design]"));
    EXPECT_EQ(host().ActiveProject()->AllComponents()->Count(), 2);
    EXPECT_EQ(vb::readWholeFile(damaged), text);
}

// ---- Code windows and keystrokes ---------------------------------------------------------------

TEST_F(IdeWindowTest, CodeWindowBoxesJumpToAProcedure) {
    openNested();
    CodeWindow* w = main->openCodeWindow(main->project()->component(QStringLiteral("frmNest")));
    QStringList objects;
    for (int i = 0; i < w->objectBox()->count(); ++i)
        objects.append(w->objectBox()->itemText(i));
    EXPECT_EQ(objects, (QStringList{"(General)", "cmdGo", "Form", "fraInner", "fraOuter", "lblNote", "optChoice"}));
    ASSERT_TRUE(w->goToProcedure(QStringLiteral("Form"), QStringLiteral("Load")));
    EXPECT_EQ(w->editor()->textCursor().block().text(), QStringLiteral("Private Sub Form_Load()"));
    EXPECT_EQ(w->procedureBox()->currentText(), QStringLiteral("Load"));
    ASSERT_TRUE(w->goToProcedure(QStringLiteral("(General)"), QStringLiteral("Twice")));
    EXPECT_EQ(w->editor()->textCursor().block().text(), QStringLiteral("Public Function Twice(ByVal n As Long) As Long"));
    EXPECT_FALSE(w->goToProcedure(QStringLiteral("cmdGo"), QStringLiteral("DblClick")));
}

// Shift+Insert pastes at the caret and Home goes to the line's start, from the keyboard and from an
// add-in's keystrokes alike (an add-in brings the code window to the top, then sends the keys).
TEST_F(IdeWindowTest, ShiftInsertPastesAtTheCaretAndHomeGoesToTheLineStart) {
    openNested();
    struct Sender {
        const char* name;
        std::function<void(IdeHost&, CodeWindow*, const QString& keys)> send;
    };
    const Sender senders[] = {
        {"keyboard",
         [](IdeHost&, CodeWindow* w, const QString& keys) {
             if (keys == QLatin1String("+{INSERT}"))
                 QTest::keyClick(w->editor(), Qt::Key_Insert, Qt::ShiftModifier);
             else
                 QTest::keyClick(w->editor(), Qt::Key_Home);
         }},
        {"add-in",
         [](IdeHost& h, CodeWindow* w, const QString& keys) {
             const host::WindowHandle found = h.FindWindow(h.CodeWindowClass(), w->windowTitle());
             ASSERT_EQ(found, h.windows().handle(w));
             h.BringWindowToTop(found);
             h.SendKeys(keys, false);
         }},
    };
    for (const Sender& sender : senders) {
        SCOPED_TRACE(sender.name);
        vbproject::Component* module = main->project()->component(QStringLiteral("modA"));
        CodeWindow* w = main->openCodeWindow(module);
        // Another window on top, so the keys must find their way to the code window.
        main->openCodeWindow(main->project()->component(QStringLiteral("clsThing")));
        w->editor()->setPlainText(QStringLiteral("Option Explicit\n\nPublic Sub Main()\nEnd Sub\n"));
        putCaret(w, 2, 0);
        ports.clipboard.contents = QStringLiteral("' one\r\n' two\r\n");
        sender.send(host(), w, QStringLiteral("+{INSERT}"));
        EXPECT_EQ(lineText(w, 1), QString());
        EXPECT_EQ(lineText(w, 2), QStringLiteral("' one"));
        EXPECT_EQ(lineText(w, 3), QStringLiteral("' two"));
        EXPECT_EQ(lineText(w, 4), QStringLiteral("Public Sub Main()"));
        EXPECT_EQ(w->editor()->textCursor().blockNumber(), 4);
        putCaret(w, 4, 7);
        sender.send(host(), w, QStringLiteral("{Home}"));
        EXPECT_EQ(w->editor()->textCursor().blockNumber(), 4);
        EXPECT_EQ(w->editor()->textCursor().positionInBlock(), 0);
        // The model's code is the editor's text, with CR LF.
        EXPECT_EQ(module->code(), QStringLiteral("Option Explicit\r\n\r\n' one\r\n' two\r\nPublic Sub Main()\r\nEnd Sub\r\n"));
        w->close();
    }
}

TEST_F(IdeWindowTest, AClipboardThatCannotBeOpenedPastesNothing) {
    openNested();
    CodeWindow* w = main->openCodeWindow(main->project()->component(QStringLiteral("modA")));
    const QString before = w->editor()->toPlainText();
    ports.clipboard.contents = QStringLiteral("x");
    ports.clipboard.failOpen = 1;
    host().SendKeys(QStringLiteral("+{INSERT}"), true);
    EXPECT_EQ(w->editor()->toPlainText(), before);
    EXPECT_EQ(ports.system.beeps, 1);
}

TEST_F(IdeWindowTest, HighlightingMarksKeywordsStringsAndComments) {
    openNested();
    CodeWindow* w = main->openCodeWindow(main->project()->component(QStringLiteral("frmNest")));
    ASSERT_TRUE(w->goToProcedure(QStringLiteral("cmdGo"), QStringLiteral("Click")));
    const QTextBlock body = w->editor()->textCursor().block().next(); // lblNote.Caption = "Go"  ' a comment
    const QList<QTextLayout::FormatRange> formats = body.layout()->formats();
    auto colourAt = [&](int column) {
        for (const QTextLayout::FormatRange& r : formats)
            if (column >= r.start && column < r.start + r.length)
                return r.format.foreground().color();
        return QColor();
    };
    const QString text = body.text();
    EXPECT_EQ(colourAt(int(text.indexOf(QLatin1Char('"')))), QColor(128, 0, 0));
    EXPECT_EQ(colourAt(int(text.indexOf(QLatin1Char('\'')))), QColor(0, 128, 0));
    EXPECT_FALSE(colourAt(int(text.indexOf(QLatin1String("Caption")))).isValid()); // a member, not a keyword
    const QTextBlock header = w->editor()->textCursor().block();
    EXPECT_EQ(header.layout()->formats().value(0).format.foreground().color(), QColor(0, 0, 128)); // Private
}

// ---- The window functions on the host's own windows ----------------------------------------------

TEST_F(IdeWindowTest, WindowsAreFoundByClassAndTitleInZOrder) {
    openNested();
    IdeHost& h = host();
    const host::WindowHandle mainHandle = h.HostMainWindowHandle();
    EXPECT_EQ(h.FindWindow(QStringLiteral("VbsMainWindow"), QString()), mainHandle);
    EXPECT_EQ(h.GetClassName(mainHandle, 256), QStringLiteral("VbsMainWindow"));
    EXPECT_EQ(h.GetWindowText(mainHandle, 7), QStringLiteral("Nested")); // cut to size - 1
    EXPECT_EQ(h.GetWindowText(0x1, 256), QString());
    const host::WindowHandle four[] = {mainHandle, h.LeftToolWindowHandle(), h.UpperRightWindowHandle(),
                                       h.LowerRightWindowHandle()};
    for (host::WindowHandle w : four)
        EXPECT_NE(w, 0u);
    EXPECT_EQ(h.GetClassName(h.LeftToolWindowHandle(), 256), QStringLiteral("VbsToolbox"));
    EXPECT_EQ(h.GetWindow(h.LowerRightWindowHandle(), host::GW_OWNER), mainHandle);

    CodeWindow* module = main->openCodeWindow(main->project()->component(QStringLiteral("modA")));
    CodeWindow* cls = main->openCodeWindow(main->project()->component(QStringLiteral("clsThing")));
    const QString codeClass = h.CodeWindowClass();
    EXPECT_EQ(h.FindWindow(codeClass, QString()), h.windows().handle(cls)); // the top-most
    EXPECT_EQ(h.FindWindow(codeClass, QStringLiteral("MODA")), h.windows().handle(module));
    EXPECT_EQ(h.FindWindow(codeClass, QStringLiteral("frmNest")), 0u);

    // The Z order walk visits every window once and ends with 0.
    QList<host::WindowHandle> walked;
    for (host::WindowHandle w = h.GetWindow(mainHandle, host::GW_HWNDFIRST); w; w = h.GetWindow(w, host::GW_HWNDNEXT))
        walked.append(w);
    EXPECT_EQ(walked.size(), 6);
    EXPECT_EQ(walked.first(), h.windows().handle(cls));

    // Bringing a window to the top makes it the active one: its component is the current one.
    EXPECT_TRUE(h.BringWindowToTop(h.windows().handle(module)));
    EXPECT_EQ(h.GetWindow(mainHandle, host::GW_HWNDFIRST), h.windows().handle(module));
    EXPECT_EQ(h.ActiveProject()->CurrentComponents()->Item(0)->Name(), QStringLiteral("modA"));
    EXPECT_FALSE(h.BringWindowToTop(0x1));
}

TEST_F(IdeWindowTest, PlacementIsInWorkAreaCoordinates) {
    IdeHost& h = host();
    const QRect area = h.WorkArea();
    ASSERT_FALSE(area.isEmpty());
    const host::WindowHandle left = h.UpperRightWindowHandle();
    EXPECT_TRUE(h.SetWindowPos(left, 0, area.left() + 10, area.top() + 20, 300, 200, host::SWP_NOACTIVATE));
    host::WindowPlacement placement;
    ASSERT_TRUE(h.GetWindowPlacement(left, &placement));
    EXPECT_EQ(placement.showCmd, host::SW_SHOWNORMAL);
    EXPECT_EQ(placement.left, 10);
    EXPECT_EQ(placement.top, 20);
    EXPECT_EQ(placement.right, 310);
    EXPECT_EQ(placement.bottom, 220);
    // SWP_NOSIZE moves only.
    EXPECT_TRUE(h.SetWindowPos(left, 0, area.left() + 30, area.top() + 40, 0, 0,
                               host::SWP_NOACTIVATE | host::SWP_NOSIZE));
    ASSERT_TRUE(h.GetWindowPlacement(left, &placement));
    EXPECT_EQ(QRect(QPoint(placement.left, placement.top), QPoint(placement.right - 1, placement.bottom - 1)),
              QRect(30, 40, 300, 200));
    // A placement structure of the wrong length is refused.
    placement.length = 40;
    EXPECT_FALSE(h.GetWindowPlacement(left, &placement));
    // SW_HIDE answers whether the window was visible.
    const host::WindowHandle props = h.LowerRightWindowHandle();
    EXPECT_TRUE(h.ShowWindow(props, host::SW_HIDE));
    EXPECT_FALSE(main->propertiesWindow()->isVisible());
    EXPECT_FALSE(h.ShowWindow(props, host::SW_SHOWNOACTIVATE));
    EXPECT_TRUE(main->propertiesWindow()->isVisible());
    EXPECT_FALSE(h.ShowWindow(0x1, host::SW_SHOWNORMAL));
}

TEST_F(IdeWindowTest, MenusByPositionAndALineMadeASeparator) {
    IdeHost& h = host();
    const host::MenuHandle bar = h.GetMenu(h.HostMainWindowHandle());
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(h.GetMenuItemCount(bar), 8);
    const host::MenuHandle addIns = h.GetSubMenu(bar, 6);
    ASSERT_NE(addIns, 0u);
    EXPECT_EQ(h.GetMenuItemCount(addIns), 2); // "Add-In &Manager..." and its separator
    EXPECT_EQ(h.GetSubMenu(addIns, 0), 0u);   // a line, not a sub-menu
    EXPECT_EQ(h.GetMenu(h.LeftToolWindowHandle()), 0u);

    host::HostSubMenu* sub = h.AddInMenu()->MenuItems()->AddSubMenu(QStringLiteral("Tool"));
    sub->MenuItems()->Add(QStringLiteral("&First"));
    sub->MenuItems()->Add(QStringLiteral("-"));
    sub->MenuItems()->Add(QStringLiteral("&Last"));
    EXPECT_EQ(h.GetMenuItemCount(addIns), 3);
    const host::MenuHandle tool = h.GetSubMenu(addIns, h.GetMenuItemCount(addIns) - 1);
    ASSERT_NE(tool, 0u);
    EXPECT_EQ(h.GetMenuItemCount(tool), 3);
    EXPECT_FALSE(h.ModifyMenu(tool, 1, host::MF_SEPARATOR, 0, QString())); // only by position
    EXPECT_FALSE(h.ModifyMenu(tool, 9, host::MF_BYPOSITION | host::MF_SEPARATOR, 0, QString()));
    EXPECT_TRUE(h.ModifyMenu(tool, 1, host::MF_BYPOSITION | host::MF_SEPARATOR, 0, QString()));
    EXPECT_EQ(h.menus().dump(), QStringLiteral("Tool >\n  &First\n  ----\n  &Last\n"));
    host::HostMenuLine* line = static_cast<host::HostMenuLine*>(sub->MenuItems()->Item(1));
    EXPECT_TRUE(h.menus().action(line)->isSeparator());
    RecordingHandler handler;
    line->ConnectEvents(&handler);
    EXPECT_FALSE(h.menus().click(line)); // a separator cannot be chosen
    EXPECT_EQ(handler.clicks, 0);
}

// ---- The Add-Ins menu through the binding --------------------------------------------------------

TEST_F(IdeWindowTest, AddInLinesRunTheirHandlersAndOpenTheirHelpOnF1) {
    IdeHost& h = host();
    host::HostMenuItems* items = h.AddInMenu()->MenuItems();
    host::HostMenuLine* line = items->Add(QStringLiteral("&Wizard"));
    RecordingHandler first, second;
    const long id = line->ConnectEvents(&first);
    line->ConnectEvents(&second);
    QAction* action = h.menus().action(line);
    ASSERT_EQ(main->addInsMenu()->actions().value(2), action); // after Manager and separator
    action->trigger();
    EXPECT_EQ(first.clicks, 1);
    EXPECT_EQ(second.clicks, 1);
    line->DisconnectEvents(id);
    action->trigger();
    EXPECT_EQ(first.clicks, 1);
    EXPECT_EQ(second.clicks, 2);
    EXPECT_THROW(line->DisconnectEvents(id), host::HostError);

    // F1 on the highlighted line opens its topic.
    line->SetHelpFilePath(QStringLiteral("/help/wizard.hlp"));
    line->SetHelpContextNumber(400);
    main->addInsMenu()->setActiveAction(action);
    QTest::keyClick(main->addInsMenu(), Qt::Key_F1);
    ASSERT_EQ(ports.help.calls.size(), 1);
    EXPECT_EQ(ports.help.calls[0].file, QStringLiteral("/help/wizard.hlp"));
    EXPECT_EQ(ports.help.calls[0].command, unsigned(vb::HELP_CONTEXT));
    EXPECT_EQ(ports.help.calls[0].data, 400);

    // A removed line is gone from the real menu; its members raise, its pointer stays valid.
    items->Remove(line);
    EXPECT_EQ(main->addInsMenu()->actions().size(), 2);
    EXPECT_THROW(line->SetHelpContextNumber(1), host::HostError);
    EXPECT_EQ(line->Caption(), QStringLiteral("&Wizard"));
    EXPECT_THROW(items->Remove(line), host::HostError);
}

// ---- Helper services and project members ---------------------------------------------------------

TEST_F(IdeWindowTest, ProgressShowsOnTheStatusBar) {
    host::IdeHelper& ide = *host().Ide();
    ide.ProgressBegin();
    EXPECT_TRUE(main->progressBar()->isVisible());
    ide.ProgressText(QStringLiteral("Pendrel - 40%"));
    ide.ProgressPercent(40);
    EXPECT_EQ(main->progressLabel()->text(), QStringLiteral("Pendrel - 40%"));
    EXPECT_EQ(main->progressBar()->value(), 40);
    ide.ProgressPercent(250);
    EXPECT_EQ(main->progressBar()->value(), 100);
    ide.ProgressFinish();
    ide.ProgressRelease();
    EXPECT_FALSE(main->progressBar()->isVisible());
}

TEST_F(IdeWindowTest, InsertCodeShowsInTheOpenCodeWindow) {
    openNested();
    vbproject::Component* module = main->project()->component(QStringLiteral("modA"));
    CodeWindow* w = main->openCodeWindow(module);
    host().InsertCode(QStringLiteral("Public Const Answer = 42"), module);
    EXPECT_EQ(module->code(), w->code());
    EXPECT_TRUE(w->code().contains(QStringLiteral("Public Const Answer = 42\r\n")));
    // Before the first procedure, after the declarations.
    EXPECT_LT(w->code().indexOf(QStringLiteral("Answer")), w->code().indexOf(QStringLiteral("Public Sub Main")));
    EXPECT_THROW(host().InsertCode(QStringLiteral("x"), nullptr), host::HostError);
}

// An add-in's insertion is one edit of the open window's document: one undo takes it back, and
// the user's edit made before it is still undoable after that. The model reads what the window
// shows at every step.
TEST_F(IdeWindowTest, AnAddInsInsertionIsOneUndoStepAndTheUsersHistorySurvives) {
    openNested();
    vbproject::Component* module = main->project()->component(QStringLiteral("modA"));
    auto* form = nestedForm();
    ASSERT_TRUE(module && form);
    const QString file = work.filePath(QStringLiteral("insert.bas"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Private Declare Function GetTickCount Lib \"kernel32\" () As Long\r\nDim started As Long\r\n");
    }
    const struct {
        const char* what;
        vbproject::Component* component;
        std::function<void()> insert;
    } cases[] = {
        {"InsertCode", module,
         [&] { host().InsertCode(QStringLiteral("Public Const Answer = 42\r\nPublic Const Two = 2"), module); }},
        {"InsertFile", form, [&] { form->InsertFile(file); }},
    };
    QAction* undo = (*main->actions())["mnuEditUndo"];
    QAction* redo = (*main->actions())["mnuEditRedo"];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CodeWindow* w = main->openCodeWindow(c.component);
        const QString original = w->code();
        EXPECT_FALSE(undo->isEnabled()); // Undo and Redo follow the window's history
        putCaret(w, 0, 0);
        w->editor()->insertPlainText(QStringLiteral("' mine\n"));
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
        const QString typed = w->code();
        ASSERT_EQ(typed, QStringLiteral("' mine\r\n") + original);
        EXPECT_EQ(c.component->code(), typed);
        c.insert();
        EXPECT_NE(w->code(), typed);
        EXPECT_EQ(c.component->code(), w->code());
        EXPECT_TRUE(w->editor()->document()->isUndoAvailable());
        w->editor()->undo();
        EXPECT_EQ(w->code(), typed);
        EXPECT_EQ(c.component->code(), typed);
        w->editor()->undo();
        EXPECT_EQ(c.component->code(), original);
        // Redo (Ctrl+Y in the editor) brings both back, in order.
        EXPECT_TRUE(redo->isEnabled());
        QTest::keyClick(w->editor(), Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(w->editor(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_FALSE(redo->isEnabled());
        EXPECT_TRUE(c.component->code().contains(QStringLiteral("' mine\r\n")));
        EXPECT_NE(c.component->code(), typed);
        w->close();
    }
    // Closed, the window leaves the model the text it held.
    EXPECT_TRUE(module->code().startsWith(QStringLiteral("' mine\r\n")));
    EXPECT_TRUE(module->code().contains(QStringLiteral("Public Const Two = 2\r\n")));
}

// An edit marks the component in the project window and the main window's title (never the code
// window's title, which add-ins match exactly); a save clears both and says what it wrote.
TEST_F(IdeWindowTest, UnsavedChangesAreMarkedUntilSaved) {
    openNested();
    vbproject::Component* module = main->project()->component(QStringLiteral("modA"));
    QTreeWidget* tree = main->projectWindow()->tree();
    const auto moduleItem = [&] { return tree->topLevelItem(1)->child(0)->text(0); };
    const QString title = QStringLiteral("Nested - Microsoft Visual Basic [design]");
    EXPECT_EQ(main->windowTitle(), title);
    EXPECT_EQ(moduleItem(), QStringLiteral("modA (modA.bas)"));
    CodeWindow* w = main->openCodeWindow(module);
    w->editor()->insertPlainText(QStringLiteral("' typed\n"));
    EXPECT_EQ(main->windowTitle(), title + QStringLiteral(" *"));
    EXPECT_EQ(moduleItem(), QStringLiteral("modA* (modA.bas)"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("modA"));
    EXPECT_EQ(host().GetWindowText(host().HostMainWindowHandle(), 256), main->windowTitle());

    ASSERT_TRUE(main->saveProject());
    EXPECT_EQ(main->windowTitle(), title);
    EXPECT_EQ(moduleItem(), QStringLiteral("modA (modA.bas)"));
    EXPECT_EQ(main->statusBar()->currentMessage(), QStringLiteral("Saved Nested.vbp, modA.bas"));
    const QString saved = QString::fromLatin1(vb::readWholeFile(work.path() + QStringLiteral("/nested/modA.bas")));
    EXPECT_TRUE(saved.contains(QStringLiteral("' typed\r\n"))) << saved.toStdString();
    // The next change takes the save's message away.
    w->editor()->insertPlainText(QStringLiteral("' more\n"));
    EXPECT_EQ(main->windowTitle(), title + QStringLiteral(" *"));
    EXPECT_TRUE(main->statusBar()->currentMessage().isEmpty());
}

// The host's commands answer their shortcuts in the code and form windows too, not only in the
// main window: each window is activated and given the focus, then gets the keys.
TEST_F(IdeWindowTest, CommandShortcutsWorkFromCodeAndFormWindows) {
    openNested();
    vbproject::Component* module = main->project()->component(QStringLiteral("modA"));
    vbproject::Component* cls = main->project()->component(QStringLiteral("clsThing"));
    auto* form = nestedForm();
    ASSERT_TRUE(module && cls && form);
    CodeWindow* code = main->openCodeWindow(module);
    FormWindow* designer = main->openFormWindow(form);
    // Find and Replace are one modeless dialog.
    const auto findDialog = [&] { return main->findChild<QDialog*>(QStringLiteral("FindDialog")); };
    const auto hideFind = [&] {
        if (QDialog* d = findDialog())
            d->hide();
    };
    const auto findShown = [&](const QString& title) {
        QDialog* d = findDialog();
        return d && d->isVisible() && d->windowTitle() == title;
    };
    const struct {
        const char* keys;
        std::function<void()> before;
        std::function<bool()> done;
    } cases[] = {
        {"Ctrl+S", [&] { module->setCode(module->code() + QStringLiteral("' edited\r\n")); },
         [&] { return !main->isModified(); }},
        {"Ctrl+O", [&] { ports.fileDialog.shown.clear(); },
         [&] { return ports.fileDialog.shown.size() == 1 && ports.fileDialog.shown[0].title == QStringLiteral("Open Project"); }},
        {"Ctrl+F", hideFind, [&] { return findShown(QStringLiteral("Find")); }},
        {"Ctrl+H", hideFind, [&] { return findShown(QStringLiteral("Replace")); }},
        {"F4", [&] { main->propertiesWindow()->hide(); }, [&] { return main->propertiesWindow()->isVisible(); }},
        {"F7",
         [&] {
             delete main->codeWindow(cls);
             main->projectWindow()->select(cls);
         },
         [&] { return main->codeWindow(cls) != nullptr; }},
        {"F1", [&] { ports.help.calls.clear(); },
         [&] { return ports.help.calls.size() == 1 && ports.help.calls[0].file.endsWith(QStringLiteral("vbide.hlp")); }},
    };
    for (QWidget* window : {static_cast<QWidget*>(code), static_cast<QWidget*>(designer)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(window->objectName().toStdString()) + " " + c.keys);
            c.before();
            window->raise();
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            QWidget* target = window == code ? static_cast<QWidget*>(code->editor()) : window;
            target->setFocus();
            const QKeySequence keys(QString::fromLatin1(c.keys));
            QTest::keySequence(target, keys);
            EXPECT_TRUE(c.done());
        }
    }
}

// Run, Break and End are one action each in the menu and the toolbar: disabled in both, with a tip
// that says why.
TEST_F(IdeWindowTest, RunCommandsAreDisabledEverywhereAndSayWhy) {
    auto* bar = main->findChild<QToolBar*>(QStringLiteral("tbrMain"));
    auto* run = main->findChild<QMenu*>(QStringLiteral("mnuRun"));
    ASSERT_TRUE(bar && run);
    for (const char* name : {"mnuRunStart", "mnuRunBreak", "mnuRunEnd"}) {
        SCOPED_TRACE(name);
        QAction* action = (*main->actions())[name];
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(run->actions().contains(action));
        EXPECT_TRUE(bar->actions().contains(action));
        EXPECT_FALSE(action->isEnabled());
        EXPECT_FALSE(bar->widgetForAction(action)->isEnabled());
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(kNoRunTip));
    }
    // A button follows its action.
    QAction* save = (*main->actions())["mnuFileSave"];
    ASSERT_TRUE(bar->actions().contains(save));
    save->setEnabled(false);
    EXPECT_FALSE(bar->widgetForAction(save)->isEnabled());
    save->setEnabled(true);
    EXPECT_TRUE(bar->widgetForAction(save)->isEnabled());
}

TEST_F(IdeWindowTest, ActiveProjectRaisesWhenNoneIsOpen) {
    main->closeProject();
    try {
        host().ActiveProject();
        FAIL() << "no error";
    } catch (const host::HostError& e) {
        EXPECT_EQ(e.number(), 91);
    }
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Microsoft Visual Basic [design]"));
}

TEST_F(IdeWindowTest, CurrentComponentFollowsTheActiveWindowElseTheProjectWindow) {
    openNested();
    host::HostProject* project = host().ActiveProject();
    main->projectWindow()->select(main->project()->component(QStringLiteral("clsThing")));
    EXPECT_EQ(project->CurrentComponents()->Item(0)->Name(), QStringLiteral("clsThing"));
    main->openCodeWindow(main->project()->component(QStringLiteral("modA")));
    EXPECT_EQ(project->CurrentComponents()->Item(0)->Name(), QStringLiteral("modA"));
    auto* form = nestedForm();
    main->openFormWindow(form);
    EXPECT_EQ(project->CurrentComponents()->Item(0)->Name(), QStringLiteral("frmNest"));
    EXPECT_EQ(project->CurrentComponents()->Count(), 1);
}

TEST_F(IdeWindowTest, FormWindowDrawsControlsAtTheirTwipPositions) {
    openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nesting"));
    EXPECT_EQ(w->canvas()->size(), QSize(280, 160)); // ClientWidth 4200, ClientHeight 2400
    // optChoice(1) sits in fraInner in fraOuter: 120 + 120 + 1080 twips from the left.
    vbproject::Control* option = form->control(QStringLiteral("optChoice"), 1);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(w->canvas()->controlRect(option), QRect(88, 48, 65, 17));
    EXPECT_EQ(w->canvas()->controlAt(QPoint(100, 55)), option);
    // A click there shows the control's properties.
    QTest::mouseClick(w->canvas(), Qt::LeftButton, {}, QPoint(100, 55));
    EXPECT_EQ(main->propertiesWindow()->objectBox()->currentText(), QStringLiteral("optChoice(1) OptionButton"));
    const QImage image = w->canvas()->grab().toImage();
    EXPECT_FALSE(image.isNull());
}

// Changes made through the binding (an add-in building a form) show in the open windows at once:
// the form window, the properties window and the project window listen to the project.
TEST_F(IdeWindowTest, ChangesThroughTheBindingShowInTheOpenWindows) {
    openNested();
    auto* form = nestedForm();
    FormWindow* w = main->openFormWindow(form);
    const int controls = main->propertiesWindow()->objectBox()->count();
    form->SetProperty(QStringLiteral("Caption"), QStringLiteral("Built"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Built"));
    const QList<QTreeWidgetItem*> caption =
        main->propertiesWindow()->table()->findItems(QStringLiteral("Caption"), Qt::MatchExactly);
    ASSERT_EQ(caption.size(), 1);
    EXPECT_EQ(caption[0]->text(1), QStringLiteral("Built")); // as the user sees it, without quotes
    form->ControlTemplates()->Add(QStringLiteral("CommandButton"));
    EXPECT_EQ(main->propertiesWindow()->objectBox()->count(), controls + 1);
    form->rename(QStringLiteral("frmBuilt"));
    EXPECT_EQ(main->projectWindow()->tree()->topLevelItem(0)->child(0)->text(0),
              QStringLiteral("frmBuilt* (FRMNEST.FRM)"));
    host().ActiveProject()->AddFormTemplate();
    EXPECT_EQ(main->projectWindow()->tree()->topLevelItem(0)->childCount(), 2);
}

// Return keeps the line's indentation; Tab and Shift+Tab move the selected lines by one indent,
// each as one step of undo.
TEST_F(IdeWindowTest, ReturnKeepsTheIndentAndTabIndentsSelectedLines) {
    openNested();
    CodeWindow* w = main->openCodeWindow(main->project()->component(QStringLiteral("modA")));
    const struct {
        const char* text;
        int anchor; // selection in the text
        int caret;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* after;
    } cases[] = {
        {"Sub A()\n    Dim x\nEnd Sub", 17, 17, Qt::Key_Return, Qt::NoModifier, "Sub A()\n    Dim x\n    \nEnd Sub"},
        {"\tIf x Then", 10, 10, Qt::Key_Return, Qt::NoModifier, "\tIf x Then\n\t"},
        {"    x = 1", 2, 2, Qt::Key_Return, Qt::NoModifier, "  \n    x = 1"}, // inside the indent
        {"a\nb\nc", 0, 3, Qt::Key_Tab, Qt::NoModifier, "    a\n    b\nc"},
        {"a\nb\nc", 0, 4, Qt::Key_Tab, Qt::NoModifier, "    a\n    b\nc"},  // ends at c's start
        {"      a\n\tb\nc", 0, 12, Qt::Key_Backtab, Qt::ShiftModifier, "  a\nb\nc"},
        {"  a", 3, 3, Qt::Key_Backtab, Qt::ShiftModifier, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        w->editor()->setPlainText(QString::fromLatin1(c.text));
        QTextCursor cursor(w->editor()->document());
        cursor.setPosition(c.anchor);
        cursor.setPosition(c.caret, QTextCursor::KeepAnchor);
        w->editor()->setTextCursor(cursor);
        QTest::keyClick(w->editor(), c.key, c.mods);
        EXPECT_EQ(w->editor()->toPlainText(), QString::fromLatin1(c.after));
        w->editor()->undo();
        EXPECT_EQ(w->editor()->toPlainText(), QString::fromLatin1(c.text));
    }
}

// Keywords typed in any case are written as Basic writes them once the caret leaves the line, and
// a new procedure's header gets its end; lines the user did not edit are left as they are.
TEST_F(IdeWindowTest, TypedKeywordsAreSpelledAsBasicAndNewProceduresGetTheirEnd) {
    openNested();
    vbproject::Component* module = main->project()->component(QStringLiteral("modA"));
    module->setCode(QStringLiteral("dim untouched as long\r\n"));
    CodeWindow* w = main->openCodeWindow(module);
    const struct {
        const char* below; // the text after the caret's line
        const char* typed;
        const char* after;
        int caretLine;
    } cases[] = {
        {"", "dim x as long", "dim untouched as long\nDim x As Long\n", 2},
        {"", "private sub cmdGo_Click()", "dim untouched as long\nPrivate Sub cmdGo_Click()\n\nEnd Sub", 2},
        {"\nEnd Function", "function Twice(byval n)", "dim untouched as long\nFunction Twice(ByVal n)\n\nEnd Function", 2},
        {"", "s = \"dim as\" ' if then", "dim untouched as long\ns = \"dim as\" ' if then\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w->editor()->setTrackingEdits(false);
        w->editor()->setPlainText(QStringLiteral("dim untouched as long\n") + QString::fromLatin1(c.below));
        w->editor()->setTrackingEdits(true);
        // Moving over the untouched line changes nothing.
        putCaret(w, 0, 3);
        putCaret(w, 1, 0);
        QTest::keyClicks(w->editor(), QString::fromLatin1(c.typed));
        QTest::keyClick(w->editor(), Qt::Key_Return);
        EXPECT_EQ(w->editor()->toPlainText(), QString::fromLatin1(c.after));
        EXPECT_EQ(w->editor()->textCursor().blockNumber(), c.caretLine);
    }
    // Code an add-in puts in is left as written, even once the caret has passed over it.
    w->editor()->setTrackingEdits(false);
    w->editor()->setPlainText(QStringLiteral("dim untouched as long\n"));
    w->editor()->setTrackingEdits(true);
    host().InsertCode(QStringLiteral("dim given as long"), module);
    const QString given = w->code();
    ASSERT_TRUE(given.contains(QStringLiteral("dim given as long")));
    for (int line = 0; line < w->editor()->blockCount(); ++line)
        putCaret(w, line, 0);
    putCaret(w, 0, 0);
    EXPECT_EQ(w->code(), given);
}

// Ctrl+Down and Ctrl+Up move between procedure headers, and stay put past the last or first.
TEST_F(IdeWindowTest, CtrlUpAndDownMoveBetweenProcedures) {
    openNested();
    CodeWindow* w = main->openCodeWindow(main->project()->component(QStringLiteral("modA")));
    w->editor()->setPlainText(QStringLiteral(
        "Option Explicit\n\nSub One()\nEnd Sub\n\nPrivate Function Two()\n    x = 1\nEnd Function\n"));
    const struct {
        int from;
        Qt::Key key;
        int to;
    } cases[] = {{0, Qt::Key_Down, 2}, {2, Qt::Key_Down, 5}, {6, Qt::Key_Down, 6},
                 {6, Qt::Key_Up, 5},   {5, Qt::Key_Up, 2},   {2, Qt::Key_Up, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        putCaret(w, c.from, 0);
        QTest::keyClick(w->editor(), c.key, Qt::ControlModifier);
        EXPECT_EQ(w->editor()->textCursor().blockNumber(), c.to);
    }
}

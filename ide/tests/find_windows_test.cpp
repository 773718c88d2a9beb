// The host's Find and Replace on its real (offscreen) windows: the dialog seeded from the caret,
// Replace one match at a time, Replace All undone with one Undo per component, Find Next after
// the dialog is closed, the scopes and directions, the results pane and the remembered searches.
#include "ide/tests/ide_test_support.h"
#include "ide/windows/code_window.h"
#include "ide/windows/find_commands.h"
#include "ide/windows/find_dialog.h"
#include "ide/windows/find_results.h"
#include "ide/windows/ide_actions.h"
#include "platform/core/settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

using namespace ide;
using ide::testing::IdeWindowTest;

namespace {

const QString kCalc = QStringLiteral("Option Explicit\r\n"
                                     "Dim count As Integer\r\n"
                                     "Public Sub Add()\r\n"
                                     "    count = count + 1\r\n"
                                     "End Sub\r\n"
                                     "Public Sub Reset()\r\n"
                                     "    count = 0 ' recount\r\n"
                                     "End Sub\r\n");
const QString kShow = QStringLiteral("Public Sub Show()\r\n"
                                     "    Debug.Print count\r\n"
                                     "End Sub\r\n");

class FindTest : public IdeWindowTest {
protected:
    void SetUp() override {
        vb::DeleteSetting(QStringLiteral("vbide"), QStringLiteral("Find")); // the tests share one home
        IdeWindowTest::SetUp();
        calc = addModule(QStringLiteral("modCalc"), kCalc);
        show = addModule(QStringLiteral("modShow"), kShow);
        find = main->findChild<FindCommands*>();
        ASSERT_NE(find, nullptr);
    }
    vbproject::Component* addModule(const QString& name, const QString& code) {
        vbproject::Component* c = main->project()->addComponent(QStringLiteral("Module"), name);
        c->setCode(code);
        return c;
    }
    FindDialog* dialog() { return find->dialog(); }
    template <typename T> T* child(const char* name) {
        T* w = dialog()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* button) { child<QPushButton>(button)->click(); }
    void command(const char* name) { (*main->actions())[name]->trigger(); }
    // Opens the code window with the caret at `line` (0-based), `column`.
    CodeWindow* caretAt(vbproject::Component* c, int line, int column) {
        CodeWindow* w = main->openCodeWindow(c);
        QTextCursor cursor(w->editor()->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        w->editor()->setTextCursor(cursor);
        return w;
    }
    // Where the selection is: "line:column+length" (line 0-based).
    static QString selection(CodeWindow* w) {
        const QTextCursor c = w->editor()->textCursor();
        const QTextBlock b = w->editor()->document()->findBlock(c.selectionStart());
        return QStringLiteral("%1:%2+%3")
            .arg(b.blockNumber())
            .arg(c.selectionStart() - b.position())
            .arg(c.selectionEnd() - c.selectionStart());
    }

    vbproject::Component* calc = nullptr;
    vbproject::Component* show = nullptr;
    FindCommands* find = nullptr;
};

} // namespace

// Ctrl+F's command opens one modeless dialog titled "Find" with the word at the caret; Replace
// turns it into "Replace".
TEST_F(FindTest, OpensWithTheWordAtTheCaret) {
    caretAt(calc, 3, 6); // inside "count"
    command("mnuEditFind");
    ASSERT_TRUE(dialog()->isVisible());
    EXPECT_FALSE(dialog()->isModal());
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(child<QComboBox>("cboFind")->currentText(), QStringLiteral("count"));
    EXPECT_FALSE(child<QComboBox>("cboReplace")->isVisible());
    EXPECT_TRUE(child<QRadioButton>("optModule")->isChecked());

    CodeWindow* w = main->openCodeWindow(calc);
    QTextCursor c = w->editor()->textCursor();
    c.setPosition(c.block().position() + 4);
    c.setPosition(c.block().position() + 9, QTextCursor::KeepAnchor); // "count"
    c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 2);   // "count ="
    w->editor()->setTextCursor(c);
    command("mnuEditReplace");
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("Replace"));
    EXPECT_EQ(child<QComboBox>("cboFind")->currentText(), QStringLiteral("count ="));
    EXPECT_TRUE(child<QComboBox>("cboReplace")->isVisible());
    EXPECT_EQ(main->findChildren<FindDialog*>().size(), 1);
}

// Replace replaces the selected match only, then selects the next one; a selection that is no
// match is only searched from.
TEST_F(FindTest, ReplaceGoesOneMatchAtATime) {
    CodeWindow* w = caretAt(calc, 2, 0);
    command("mnuEditReplace");
    child<QComboBox>("cboFind")->setEditText(QStringLiteral("count"));
    child<QCheckBox>("chkWholeWord")->setChecked(true);
    child<QComboBox>("cboReplace")->setEditText(QStringLiteral("total"));
    click("cmdReplace"); // the caret is no match: the first one is selected
    EXPECT_EQ(selection(w), QStringLiteral("3:4+5"));
    EXPECT_EQ(w->editor()->document()->findBlockByNumber(3).text(), QStringLiteral("    count = count + 1"));
    click("cmdReplace");
    EXPECT_EQ(w->editor()->document()->findBlockByNumber(3).text(), QStringLiteral("    total = count + 1"));
    EXPECT_EQ(selection(w), QStringLiteral("3:12+5"));
    EXPECT_EQ(dialog()->told(), QStringLiteral("1 replacement made."));
    click("cmdReplace");
    click("cmdReplace"); // "recount" is no whole word: the wrap goes to the declaration
    EXPECT_EQ(w->editor()->document()->findBlockByNumber(6).text(),
              QStringLiteral("    total = 0 ' recount"));
    EXPECT_EQ(selection(w), QStringLiteral("1:4+5"));
    // Each replacement is one step of undo.
    w->editor()->undo();
    EXPECT_EQ(w->editor()->document()->findBlockByNumber(6).text(),
              QStringLiteral("    count = 0 ' recount"));
    EXPECT_EQ(w->editor()->document()->findBlockByNumber(3).text(), QStringLiteral("    total = total + 1"));
}

// Replace All edits each component in one step: in its window when one is open, where one Undo
// restores it; a component without one gets no window, and one Undo in the window opened later
// restores it. The count is told, and goes from the status bar with the Undo.
TEST_F(FindTest, ReplaceAllIsOneUndoPerComponent) {
    CodeWindow* earlier = caretAt(calc, 0, 0);
    earlier->editor()->insertPlainText(QStringLiteral("' typed\n"));
    const QString typed = calc->code();
    command("mnuEditReplace");
    child<QComboBox>("cboFind")->setEditText(QStringLiteral("count"));
    child<QComboBox>("cboReplace")->setEditText(QStringLiteral("tally"));
    child<QRadioButton>("optProject")->setChecked(true);
    click("cmdReplaceAll");
    EXPECT_EQ(dialog()->told(), QStringLiteral("6 replacements made."));
    EXPECT_EQ(main->statusBar()->currentMessage(), QStringLiteral("6 replacements made."));
    EXPECT_TRUE(calc->code().contains(QStringLiteral("tally = tally + 1")));
    EXPECT_TRUE(calc->code().contains(QStringLiteral("' retally")));
    EXPECT_EQ(main->codeWindow(show), nullptr);
    EXPECT_EQ(show->code(), QStringLiteral("Public Sub Show()\r\n    Debug.Print tally\r\nEnd Sub\r\n"));

    main->codeWindow(calc)->editor()->undo();
    EXPECT_EQ(calc->code(), typed);
    EXPECT_TRUE(main->statusBar()->currentMessage().isEmpty());
    CodeWindow* other = main->openCodeWindow(show);
    EXPECT_EQ(other->code(), show->code());
    other->editor()->undo();
    EXPECT_EQ(show->code(), kShow);
    // The user's own edit before is still there to undo.
    main->codeWindow(calc)->editor()->undo();
    EXPECT_EQ(calc->code(), kCalc);

    // In the module only, within the procedure around the caret.
    caretAt(calc, 6, 0);
    command("mnuEditReplace");
    child<QComboBox>("cboFind")->setEditText(QStringLiteral("count"));
    child<QComboBox>("cboReplace")->setEditText(QStringLiteral("n"));
    child<QRadioButton>("optProcedure")->setChecked(true);
    click("cmdReplaceAll");
    EXPECT_EQ(dialog()->told(), QStringLiteral("2 replacements made."));
    EXPECT_TRUE(calc->code().contains(QStringLiteral("    n = 0 ' ren\r\n")));
    EXPECT_TRUE(calc->code().contains(QStringLiteral("    count = count + 1\r\n")));
    // A save says what it saved instead.
    EXPECT_EQ(main->statusBar()->currentMessage(), QStringLiteral("2 replacements made."));
    ports.fileDialog.choose(work.filePath(QStringLiteral("Calc.vbp")));
    ASSERT_TRUE(main->saveProject());
    EXPECT_TRUE(main->statusBar()->currentMessage().startsWith(QStringLiteral("Saved Calc.vbp")))
        << main->statusBar()->currentMessage().toStdString();
    child<QComboBox>("cboFind")->setEditText(QStringLiteral("nothing like it"));
    click("cmdReplaceAll");
    EXPECT_EQ(dialog()->told(), QStringLiteral("Search text not found."));
}

namespace {
// The code notices the project sends.
class CodeNotices final : public vbproject::ProjectListener {
public:
    void codeChanged(vbproject::Component& c) override { told.append(c.name()); }
    QStringList told;
};
} // namespace

// Replace All across a project of components none of which is open changes their code without
// opening a window: they are marked changed, the listeners are told, the save writes them. Edit >
// Undo in the window opened for one of them later takes its replacements back in one step.
TEST_F(FindTest, ReplaceAllAcrossTheProjectOpensNoWindow) {
    addModule(QStringLiteral("modNone"), QStringLiteral("' nothing to replace\r\n"));
    const QString path = work.filePath(QStringLiteral("Calc.vbp"));
    ports.fileDialog.choose(path);
    ASSERT_TRUE(main->saveProject());
    ASSERT_TRUE(main->openProject(path)); // read back: nothing before its text to undo
    vbproject::Project* project = main->project();
    calc = project->component(QStringLiteral("modCalc"));
    show = project->component(QStringLiteral("modShow"));
    vbproject::Component* none = project->component(QStringLiteral("modNone"));
    ASSERT_TRUE(calc && show && none);
    ASSERT_TRUE(main->findChildren<CodeWindow*>().isEmpty());
    CodeNotices notices;
    project->addListener(&notices);

    command("mnuEditReplace");
    child<QComboBox>("cboFind")->setEditText(QStringLiteral("count"));
    child<QComboBox>("cboReplace")->setEditText(QStringLiteral("tally"));
    child<QRadioButton>("optProject")->setChecked(true);
    click("cmdReplaceAll");
    project->removeListener(&notices);
    EXPECT_EQ(dialog()->told(), QStringLiteral("6 replacements made."));
    EXPECT_TRUE(main->findChildren<CodeWindow*>().isEmpty());
    QString calcAfter = kCalc;
    calcAfter.replace(QStringLiteral("count"), QStringLiteral("tally"));
    const QString showAfter = QStringLiteral("Public Sub Show()\r\n    Debug.Print tally\r\nEnd Sub\r\n");
    EXPECT_EQ(calc->code(), calcAfter);
    EXPECT_EQ(show->code(), showAfter);
    EXPECT_EQ(notices.told, (QStringList{QStringLiteral("modCalc"), QStringLiteral("modShow")}));
    EXPECT_TRUE(calc->isDirty());
    EXPECT_TRUE(show->isDirty());
    EXPECT_FALSE(none->isDirty());
    EXPECT_TRUE(main->isModified());
    EXPECT_TRUE(main->windowTitle().endsWith(QStringLiteral(" *"))) << main->windowTitle().toStdString();

    // Opened later, the window shows the new text; one Undo brings back the old, and the count
    // goes from the status bar with it.
    CodeWindow* w = main->openCodeWindow(show);
    EXPECT_EQ(w->code(), showAfter);
    EXPECT_EQ(main->statusBar()->currentMessage(), QStringLiteral("6 replacements made."));
    ASSERT_TRUE((*main->actions())["mnuEditUndo"]->isEnabled());
    command("mnuEditUndo");
    EXPECT_EQ(show->code(), kShow);
    EXPECT_FALSE(w->editor()->document()->isUndoAvailable());
    EXPECT_TRUE(main->statusBar()->currentMessage().isEmpty());
    w->editor()->redo();
    EXPECT_EQ(show->code(), showAfter);

    // The save writes the two changed, and leaves the third alone.
    const auto file = [&](const char* name) {
        QFile f(work.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    const QString untouched = file("modNone.bas");
    ASSERT_FALSE(untouched.isEmpty());
    ASSERT_TRUE(main->saveProject());
    EXPECT_FALSE(main->isModified());
    EXPECT_TRUE(file("modCalc.bas").endsWith(calcAfter)) << file("modCalc.bas").toStdString();
    EXPECT_TRUE(file("modShow.bas").endsWith(showAfter)) << file("modShow.bas").toStdString();
    EXPECT_EQ(file("modNone.bas"), untouched);
}

// Find Next (F3) and Find Previous (Shift+F3) go on with the last search once the dialog is closed,
// in its scope and direction; what is not there is said plainly.
TEST_F(FindTest, FindNextAfterTheDialogIsClosed) {
    CodeWindow* w = caretAt(calc, 0, 0);
    command("mnuEditFind");
    child<QComboBox>("cboFind")->setEditText(QStringLiteral("count"));
    click("cmdFindNext");
    EXPECT_EQ(selection(w), QStringLiteral("1:4+5"));
    child<QPushButton>("cmdCancel")->click();
    EXPECT_FALSE(dialog()->isVisible());

    const struct {
        const char* command;
        const char* selected;
    } steps[] = {
        {"mnuEditFindNext", "3:4+5"},      {"mnuEditFindNext", "3:12+5"},    {"mnuEditFindNext", "6:4+5"},
        {"mnuEditFindNext", "6:18+5"},     {"mnuEditFindNext", "1:4+5"}, // All wraps around
        {"mnuEditFindPrevious", "6:18+5"}, {"mnuEditFindPrevious", "6:4+5"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.selected);
        command(s.command);
        EXPECT_EQ(selection(w), QString::fromLatin1(s.selected));
    }
    // The F3 key in the code window.
    w->raise();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->editor()->setFocus();
    QTest::keyClick(w->editor(), Qt::Key_F3);
    EXPECT_EQ(selection(w), QStringLiteral("6:18+5"));
    QTest::keyClick(w->editor(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selection(w), QStringLiteral("6:4+5"));

    // Down stops at the end of the procedure around the caret, Up at its start.
    command("mnuEditFind");
    child<QComboBox>("cboDirection")->setCurrentIndex(int(FindDirection::Down));
    child<QRadioButton>("optProcedure")->setChecked(true);
    child<QCheckBox>("chkWholeWord")->setChecked(true);
    child<QComboBox>("cboFind")->setEditText(QStringLiteral("count"));
    click("cmdFindNext"); // the caret is on the procedure's only whole "count"
    EXPECT_EQ(dialog()->told(), QStringLiteral("The specified region has been searched."));
    EXPECT_EQ(selection(w), QStringLiteral("6:4+5"));
    click("cmdCancel");
    ports.messageBox.shown.clear();
    EXPECT_FALSE(find->findNext(true));
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, QStringLiteral("The specified region has been searched."));
    // A search that finds nothing says so in a message box once the dialog is closed.
    command("mnuEditFind");
    child<QComboBox>("cboFind")->setEditText(QStringLiteral("Sub*Zed"));
    child<QCheckBox>("chkPattern")->setChecked(true);
    click("cmdFindNext");
    EXPECT_EQ(dialog()->told(), QStringLiteral("Search text not found."));
    click("cmdCancel");
    command("mnuEditFindNext");
    ASSERT_EQ(ports.messageBox.shown.size(), 2);
    EXPECT_EQ(ports.messageBox.shown[1].text, QStringLiteral("Search text not found."));
}

// A search of the project lists every match in the results pane; choosing one opens that
// component's window with the match selected. Find Next walks the matches across components.
TEST_F(FindTest, ProjectSearchListsMatchesInTheResultsPane) {
    command("mnuEditFind"); // no code window: only the project can be searched
    EXPECT_TRUE(child<QRadioButton>("optProject")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("optModule")->isEnabled());
    child<QComboBox>("cboFind")->setEditText(QStringLiteral("count"));
    child<QCheckBox>("chkWholeWord")->setChecked(true);
    click("cmdFindNext");
    FindResults* pane = find->results();
    ASSERT_TRUE(pane->isVisible());
    QTreeWidget* list = pane->list();
    ASSERT_EQ(list->topLevelItemCount(), 5);
    EXPECT_EQ(pane->summary(), QStringLiteral("\"count\": 5 matches in 2 components"));
    const QTreeWidgetItem* last = list->topLevelItem(4);
    EXPECT_EQ(last->text(0), QStringLiteral("modShow"));
    EXPECT_EQ(last->text(1), QStringLiteral("2"));
    EXPECT_EQ(last->text(2), QStringLiteral("Debug.Print count"));
    // The first match is selected in its window.
    ASSERT_NE(main->codeWindow(calc), nullptr);
    EXPECT_EQ(selection(main->codeWindow(calc)), QStringLiteral("1:4+5"));

    // Return on a line of the pane opens the match.
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(4));
    QTest::keyClick(list, Qt::Key_Return);
    CodeWindow* w = main->codeWindow(show);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(selection(w), QStringLiteral("1:16+5"));
    // Next from there wraps to the first component.
    EXPECT_TRUE(find->findNext());
    EXPECT_EQ(selection(main->codeWindow(calc)), QStringLiteral("1:4+5"));
}

// The last searches are in the drop-down, and still there in the next run of the host.
TEST_F(FindTest, LastSearchesAreRememberedAcrossRuns) {
    caretAt(calc, 0, 0);
    command("mnuEditFind");
    for (const char* what : {"count", "Sub", "count"}) {
        child<QComboBox>("cboFind")->setEditText(QString::fromLatin1(what));
        click("cmdFindNext");
    }
    main.reset();
    main = std::make_unique<IdeMainWindow>();
    main->showAll();
    find = main->findChild<FindCommands*>();
    EXPECT_EQ(find->history("Find"), (QStringList{QStringLiteral("count"), QStringLiteral("Sub")}));
    command("mnuEditFind");
    QComboBox* box = child<QComboBox>("cboFind");
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QStringLiteral("count"));
    EXPECT_EQ(box->currentText(), QStringLiteral("count")); // no code window: the last search
}

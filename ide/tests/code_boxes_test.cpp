// The code window's Object and Procedure boxes: they follow the caret, the Procedure box lists the
// chosen object's events (those with a procedure in bold) and writes a missing one's stub as one
// step of undo; a double-click on the form window opens the code at the default event.
#include "ide/tests/ide_test_support.h"
#include "ide/windows/code_window.h"
#include "ide/windows/form_window.h"
#include "platform/testing/qt_test_app.h"

#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QTextBlock>

using namespace ide;
using ide::testing::IdeWindowTest;

namespace {

void putCaret(CodeWindow* w, int line) {
    w->editor()->setTextCursor(QTextCursor(w->editor()->document()->findBlockByNumber(line)));
}

QString caretLine(CodeWindow* w) {
    return w->editor()->textCursor().block().text();
}

// Chooses an entry of a box as the user does (the box's activated signal).
void choose(QComboBox* box, const QString& text) {
    const int at = box->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    box->setCurrentIndex(at);
    emit box->activated(at);
}

bool isBold(QComboBox* box, const QString& text) {
    return box->itemData(box->findText(text), Qt::FontRole).value<QFont>().bold();
}

} // namespace

TEST_F(IdeWindowTest, TheBoxesFollowTheCaret) {
    openNested();
    CodeWindow* w = main->openCodeWindow(main->project()->component(QStringLiteral("frmNest")));
    // 0 Option Explicit / 1 / 2 Sub cmdGo_Click / 3 / 4 End Sub / 5 / 6 Sub Form_Load / 7 / 8 End Sub
    // 9 / 10 Function Twice / 11 / 12 End Function
    const struct {
        int line;
        const char* object;
        const char* procedure;
    } cases[] = {
        {3, "cmdGo", "Click"}, {0, "(General)", "(declarations)"}, {7, "Form", "Load"},
        {5, "Form", "Load"},   {11, "(General)", "Twice"},         {2, "cmdGo", "Click"},
    };
    for (const auto& c : cases) {
        putCaret(w, c.line);
        EXPECT_EQ(w->objectBox()->currentText(), QString::fromLatin1(c.object)) << "line " << c.line;
        EXPECT_EQ(w->procedureBox()->currentText(), QString::fromLatin1(c.procedure)) << "line " << c.line;
    }
    // A procedure typed in shows once the typing pauses.
    putCaret(w, 12);
    QTextCursor end = w->editor()->textCursor();
    end.movePosition(QTextCursor::End);
    w->editor()->setTextCursor(end);
    w->editor()->insertPlainText(QStringLiteral("\nPrivate Sub lblNote_Click()\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->objectBox()->currentText() == QLatin1String("lblNote"); },
                                vb::testing::kWindowManagerWaitMs));
    EXPECT_EQ(w->procedureBox()->currentText(), QStringLiteral("Click"));
}

TEST_F(IdeWindowTest, TheProcedureBoxListsEventsAndWritesAMissingOnesStubAsOneUndoStep) {
    openNested();
    vbproject::Component* form = main->project()->component(QStringLiteral("frmNest"));
    CodeWindow* w = main->openCodeWindow(form);
    // The user's own edit first: it must survive the stub's undo.
    putCaret(w, 0);
    w->editor()->insertPlainText(QStringLiteral("' mine\n"));
    const QString typed = w->code();

    choose(w->objectBox(), QStringLiteral("optChoice"));
    QStringList events;
    for (int i = 0; i < w->procedureBox()->count(); ++i)
        events.append(w->procedureBox()->itemText(i));
    EXPECT_EQ(events, (QStringList{"Click", "DblClick", "DragDrop", "DragOver", "GotFocus", "KeyDown",
                                   "KeyPress", "KeyUp", "LostFocus", "MouseDown", "MouseMove", "MouseUp"}));
    EXPECT_FALSE(isBold(w->procedureBox(), QStringLiteral("Click")));
    EXPECT_EQ(w->code(), typed); // choosing the object writes nothing

    choose(w->procedureBox(), QStringLiteral("KeyDown"));
    const QString stub =
        QStringLiteral("Private Sub optChoice_KeyDown(Index As Integer, KeyCode As Integer, Shift As Integer)"
                       "\r\n\r\nEnd Sub\r\n");
    EXPECT_EQ(w->code(), typed + QStringLiteral("\r\n") + stub);
    EXPECT_EQ(form->code(), w->code());
    EXPECT_EQ(caretLine(w), QString());
    EXPECT_EQ(w->editor()->textCursor().block().previous().text(),
              stub.left(stub.indexOf(QLatin1Char('\r'))));
    EXPECT_TRUE(isBold(w->procedureBox(), QStringLiteral("KeyDown")));
    EXPECT_EQ(w->procedureBox()->currentText(), QStringLiteral("KeyDown"));
    EXPECT_TRUE(w->editor()->hasFocus() || !w->isActiveWindow());

    // Chosen again, it goes there and writes nothing.
    putCaret(w, 0);
    choose(w->objectBox(), QStringLiteral("optChoice"));
    choose(w->procedureBox(), QStringLiteral("KeyDown"));
    EXPECT_TRUE(caretLine(w).startsWith(QStringLiteral("Private Sub optChoice_KeyDown(")));
    EXPECT_EQ(w->code(), typed + QStringLiteral("\r\n") + stub);

    // One undo takes the stub back; the user's edit is still there and still undoable.
    w->editor()->undo();
    EXPECT_EQ(w->code(), typed);
    EXPECT_EQ(form->code(), typed);
    w->editor()->undo();
    EXPECT_FALSE(w->code().contains(QStringLiteral("' mine")));
    // The boxes follow the undo: KeyDown is no longer in bold.
    choose(w->objectBox(), QStringLiteral("optChoice"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isBold(w->procedureBox(), QStringLiteral("KeyDown")); },
                                vb::testing::kWindowManagerWaitMs));
}

TEST_F(IdeWindowTest, DoubleClickOnTheFormOpensTheCodeAtTheDefaultEvent) {
    openNested();
    auto* form = nestedForm();
    FormWindow* f = main->openFormWindow(form);
    // optChoice(1), an option button in a control array: its Click, written.
    const QPoint option(100, 55);
    ASSERT_EQ(f->canvas()->controlAt(option), form->control(QStringLiteral("optChoice"), 1));
    QTest::mouseDClick(f->canvas(), Qt::LeftButton, {}, option);
    CodeWindow* w = main->codeWindow(form);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(form->code().endsWith(
        QStringLiteral("Private Sub optChoice_Click(Index As Integer)\r\n\r\nEnd Sub\r\n")));
    EXPECT_EQ(caretLine(w), QString());
    EXPECT_EQ(w->editor()->textCursor().block().previous().text(),
              QStringLiteral("Private Sub optChoice_Click(Index As Integer)"));
    EXPECT_EQ(w->objectBox()->currentText(), QStringLiteral("optChoice"));
    EXPECT_EQ(w->procedureBox()->currentText(), QStringLiteral("Click"));

    // The form's empty area: its Load, which exists; nothing is written.
    const QString code = form->code();
    QPoint empty(f->canvas()->width() - 4, f->canvas()->height() - 4);
    ASSERT_EQ(f->canvas()->controlAt(empty), nullptr);
    QTest::mouseDClick(f->canvas(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(main->codeWindow(form), w);
    EXPECT_EQ(caretLine(w), QStringLiteral("Private Sub Form_Load()"));
    EXPECT_EQ(form->code(), code);

    // cmdGo's Click exists too: the caret goes to it.
    vbproject::Control* go = form->control(QStringLiteral("cmdGo"));
    ASSERT_NE(go, nullptr);
    QTest::mouseDClick(f->canvas(), Qt::LeftButton, {}, f->canvas()->controlRect(go).center());
    EXPECT_EQ(caretLine(w), QStringLiteral("Private Sub cmdGo_Click()"));
    EXPECT_EQ(form->code(), code);
    EXPECT_EQ(w->objectBox()->currentText(), QStringLiteral("cmdGo"));

    // A stub written for another object than the one shown: the boxes show the new one at once.
    vbproject::Control* note = form->control(QStringLiteral("lblNote"));
    ASSERT_NE(note, nullptr);
    QTest::mouseDClick(f->canvas(), Qt::LeftButton, {}, f->canvas()->controlRect(note).center());
    EXPECT_EQ(w->editor()->textCursor().block().previous().text(),
              QStringLiteral("Private Sub lblNote_Click()"));
    EXPECT_EQ(w->objectBox()->currentText(), QStringLiteral("lblNote"));
    EXPECT_EQ(w->procedureBox()->currentText(), QStringLiteral("Click"));
}

// A control an add-in adds while the code window is open shows in the Object box with its events.
TEST_F(IdeWindowTest, AControlAddedThroughTheBindingShowsInTheObjectBox) {
    openNested();
    auto* form = nestedForm();
    CodeWindow* w = main->openCodeWindow(form);
    EXPECT_LT(w->objectBox()->findText(QStringLiteral("Timer1")), 0);
    form->ControlTemplates()->Add(QStringLiteral("Timer"));
    choose(w->objectBox(), QStringLiteral("Timer1"));
    ASSERT_EQ(w->procedureBox()->count(), 1);
    choose(w->procedureBox(), QStringLiteral("Timer"));
    EXPECT_TRUE(form->code().endsWith(
        QStringLiteral("End Function\r\n\r\nPrivate Sub Timer1_Timer()\r\n\r\nEnd Sub\r\n")));
    EXPECT_TRUE(isBold(w->procedureBox(), QStringLiteral("Timer")));
}

// A large code window's colouring: the window opens before its lines are all coloured, the rest
// follows from the event loop and ends complete, a line shown before the background pass reaches
// it is coloured when painted, and edits made while the pass runs leave every line right. Each
// line is checked against the plain path: every line of the text scanned from the top.
#include "ide/tests/ide_test_support.h"
#include "ide/windows/code_window.h"
#include "ide/windows/find_dialog.h"
#include "ide/windows/go_to_code.h"
#include "ide/windows/ide_actions.h"
#include "platform/testing/qt_test_app.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using namespace ide;
using ide::testing::IdeWindowTest;

namespace {

constexpr int kLines = 6000;

// A module with comments continued onto the next line (" _") and statements continued too.
QString largeModule(int lines) {
    static const char* const kPattern[] = {
        "Public Sub Proc%1(ByVal n As Long)",
        "    Dim s As String ' a comment that goes on _",
        "    Dim t As String, and so it is a comment",
        "    s = \"text \"\"quoted\"\"\" & _",
        "        CStr(n) ' Rem said here",
        "    If n > 0 Then Debug.Print s Else Exit Sub",
        "    Rem an old style comment",
        "    Call Other(s, n)",
        "    For n = 1 To 10: s = s & n: Next n",
        "End Sub",
    };
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QString::fromLatin1(kPattern[i % 10]).replace(QLatin1String("%1"), QString::number(i)) +
                QLatin1String("\r\n");
    return text;
}

QColor colourOf(SyntaxSpan::Kind kind) {
    return kind == SyntaxSpan::Keyword  ? QColor(0, 0, 128)
           : kind == SyntaxSpan::String ? QColor(128, 0, 0)
                                        : QColor(0, 128, 0);
}

QString describe(const QList<SyntaxSpan>& spans) {
    QStringList parts;
    for (const SyntaxSpan& s : spans)
        parts << QStringLiteral("%1:%2+%3").arg(colourOf(s.kind).name()).arg(s.start).arg(s.length);
    return parts.join(QLatin1Char(' '));
}

QString describe(const QList<QTextLayout::FormatRange>& ranges) {
    QStringList parts;
    for (const QTextLayout::FormatRange& r : ranges)
        parts << QStringLiteral("%1:%2+%3")
                     .arg(r.format.foreground().color().name())
                     .arg(r.start)
                     .arg(r.length);
    return parts.join(QLatin1Char(' '));
}

// The lines whose colours differ from the plain path's (at most a few, described), or whose
// colours are missing; "" when every line is right. From line `from` to line `to` only, if given.
QString wrongLines(QTextDocument* document, int from = 0, int to = -1) {
    QStringList wrong;
    LineCarry carry = LineCarry::None;
    for (QTextBlock b = document->begin(); b.isValid() && wrong.size() < 5; b = b.next()) {
        if (to >= 0 && b.blockNumber() > to)
            break;
        const QString expected = describe(scanLine(b.text(), carry, &carry));
        const QString shown = describe(b.layout()->formats());
        if (b.blockNumber() < from)
            continue;
        if (b.userState() == BasicHighlighter::kNotColoured)
            wrong << QStringLiteral("line %1 not coloured").arg(b.blockNumber());
        else if (shown != expected)
            wrong << QStringLiteral("line %1 \"%2\": %3, expected %4")
                         .arg(b.blockNumber())
                         .arg(b.text(), shown, expected);
    }
    return wrong.join(QLatin1Char('\n'));
}

bool coloured(QTextDocument* document, int line) {
    return document->findBlockByNumber(line).userState() != BasicHighlighter::kNotColoured;
}

class HighlightingTest : public IdeWindowTest {
protected:
    CodeWindow* openLarge() {
        vbproject::Component* module =
            main->project()->addComponent(QStringLiteral("Module"), QStringLiteral("modLarge"));
        module->setCode(largeModule(kLines));
        CodeWindow* w = main->openCodeWindow(module);
        document = w->editor()->document();
        // Code set while no window showed it is a step the window can undo; a module read from
        // its file has none, and these tests start from one.
        document->clearUndoRedoStacks();
        document->setModified(false);
        highlighter = w->editor()->highlighter();
        return w;
    }
    bool waitComplete() {
        return QTest::qWaitFor([&] { return highlighter->isComplete(); }, vb::testing::kWindowManagerWaitMs);
    }
    QTextDocument* document = nullptr;
    BasicHighlighter* highlighter = nullptr;
};

void insertAt(QTextDocument* document, int line, const QString& text) {
    QTextCursor(document->findBlockByNumber(line)).insertText(text);
}

void appendToLine(QTextDocument* document, int line, const QString& text) {
    QTextCursor c(document->findBlockByNumber(line));
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(text);
}

void removeLines(QTextDocument* document, int line, int count) {
    QTextCursor c(document->findBlockByNumber(line));
    c.setPosition(document->findBlockByNumber(line + count).position(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

} // namespace

TEST_F(HighlightingTest, ALargeWindowOpensBeforeItsColouringAndTheColouringEndsComplete) {
    openLarge();
    // The top is coloured at once; the rest is left to the event loop.
    EXPECT_TRUE(coloured(document, 0));
    EXPECT_FALSE(coloured(document, kLines - 1));
    EXPECT_FALSE(highlighter->isComplete());

    // The colours are no edit: nobody hears of a change, nothing to undo, nothing to save.
    int changes = 0;
    QObject::connect(document, &QTextDocument::contentsChange, document, [&] { ++changes; });
    QSignalSpy done(highlighter, &BasicHighlighter::highlightingComplete);
    ASSERT_TRUE(waitComplete());
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(wrongLines(document), QString());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(document->isUndoAvailable());
    EXPECT_FALSE(document->isModified());
}

TEST_F(HighlightingTest, ALineScrolledToBeforeThePassReachesItIsColouredWhenShown) {
    CodeWindow* w = openLarge();
    const int line = kLines - 498; // below a continued comment: its look comes from the lines above
    w->editor()->verticalScrollBar()->setValue(line);
    ASSERT_FALSE(coloured(document, line)); // no event has let the pass run

    // Painted (as the window system asks): the lines on screen are coloured first.
    const QImage shown = w->editor()->viewport()->grab().toImage();
    for (int l = line; l < line + 10; ++l)
        EXPECT_TRUE(coloured(document, l)) << l;
    EXPECT_FALSE(coloured(document, kLines - 1)); // on demand: the pass did not get there
    EXPECT_FALSE(highlighter->isComplete());
    // And they were painted in their colours: the keywords' dark blue is on screen.
    int blue = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            blue += c.blue() > 60 && c.red() * 2 < c.blue() && c.green() * 2 < c.blue();
        }
    EXPECT_GT(blue, 0);

    ASSERT_TRUE(waitComplete());
    EXPECT_EQ(wrongLines(document), QString());
}

TEST_F(HighlightingTest, EditsWhileThePassRunsLeaveEveryLineRight) {
    openLarge();
    ASSERT_FALSE(highlighter->isComplete());
    // A comment continued on a line already coloured: the line below turns comment at once.
    appendToLine(document, 2, QStringLiteral(" _"));
    EXPECT_EQ(describe(document->findBlockByNumber(3).layout()->formats()),
              describe(QList<SyntaxSpan>{
                  {SyntaxSpan::Comment, 0, int(document->findBlockByNumber(3).text().size())}}));
    // And the comment's continuation above taken back: both lines below turn code at once.
    QTextCursor back(document->findBlockByNumber(1));
    back.movePosition(QTextCursor::EndOfBlock);
    back.deletePreviousChar();
    back.deletePreviousChar();
    EXPECT_EQ(wrongLines(document, 1, 4), QString());
    QCoreApplication::processEvents(); // a slice
    // The continuation taken back from a line the pass has not reached.
    QTextCursor c(document->findBlockByNumber(4001));
    c.movePosition(QTextCursor::EndOfBlock);
    c.deletePreviousChar();
    c.deletePreviousChar();
    QCoreApplication::processEvents();
    // Lines removed above the pass's place move the lines it has yet to colour up.
    removeLines(document, 100, 300);
    QCoreApplication::processEvents();
    // More lines pasted at once than are coloured at once, into the middle.
    insertAt(document, 3000, largeModule(1000).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // Typing where the pass is about to go, and a comment begun above a continued statement.
    insertAt(document, 1200, QStringLiteral("dim x as long\n"));
    insertAt(document, 1204, QStringLiteral("' "));
    QCoreApplication::processEvents();
    document->undo();
    document->undo();
    QCoreApplication::processEvents();
    // A continuation made and taken back on a continued comment's first line, at the end.
    appendToLine(document, document->blockCount() - 2, QStringLiteral(" ' end _"));

    ASSERT_TRUE(waitComplete());
    EXPECT_EQ(wrongLines(document), QString());
    // After the pass, an edit keeps it complete and right.
    appendToLine(document, 11, QStringLiteral(" _"));
    EXPECT_TRUE(highlighter->isComplete());
    EXPECT_EQ(wrongLines(document), QString());
}

// Replace All, Go to Code and copying read and edit the text alone: they neither wait for the
// colours nor leave any line wrong.
TEST_F(HighlightingTest, ReplaceAllGoToCodeAndCopyingDoNotWaitForTheColours) {
    openLarge();
    (*main->actions())["mnuEditReplace"]->trigger();
    auto* dialog = main->findChild<FindDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QComboBox*>(QStringLiteral("cboFind"))->setEditText(QStringLiteral("Dim s As String"));
    dialog->findChild<QComboBox*>(QStringLiteral("cboReplace"))->setEditText(QStringLiteral("Rem s _"));
    dialog->findChild<QRadioButton*>(QStringLiteral("optModule"))->setChecked(true);
    dialog->findChild<QPushButton*>(QStringLiteral("cmdReplaceAll"))->click();
    EXPECT_EQ(dialog->told(), QStringLiteral("%1 replacements made.").arg(kLines / 10));
    EXPECT_FALSE(highlighter->isComplete());

    CodeWindow* w = goToCode(*main, QStringLiteral("modLarge"), kLines - 8); // 1-based
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->editor()->textCursor().block().text(),
              QStringLiteral("    Rem s _ ' a comment that goes on _"));
    QTextCursor c = w->editor()->textCursor();
    c.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
    w->editor()->setTextCursor(c);
    w->editor()->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("    Rem s _ ' a comment that goes on _\n"));

    ASSERT_TRUE(waitComplete());
    EXPECT_EQ(wrongLines(document), QString());
}

// Words typed on the line that a comment goes on to are the comment's: coloured so, and left as
// typed when the caret leaves the line.
TEST_F(HighlightingTest, WhatIsTypedOnACommentsContinuationStaysAsTyped) {
    vbproject::Component* module =
        main->project()->addComponent(QStringLiteral("Module"), QStringLiteral("modNote"));
    module->setCode(QStringLiteral("' a note that goes on _\r\n"));
    CodeWindow* w = main->openCodeWindow(module);
    w->editor()->setTextCursor(QTextCursor(w->editor()->document()->findBlockByNumber(1)));
    QTest::keyClicks(w->editor(), QStringLiteral("dim x as long"));
    QTest::keyClick(w->editor(), Qt::Key_Return);
    EXPECT_EQ(w->editor()->toPlainText(), QStringLiteral("' a note that goes on _\ndim x as long\n"));
    EXPECT_EQ(wrongLines(w->editor()->document()), QString());
}

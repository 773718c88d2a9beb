// Find on a real display with a window manager: Ctrl+F typed in a code window opens the dialog on
// top of the host with the word at the caret, Return finds, Escape closes it and F3 in the code
// window goes on. The screen is saved into $IDE_SCREENSHOT_DIR (Find, Replace, the results pane).
#include "ide/tests/display_support.h"
#include "ide/tests/ide_test_support.h"
#include "ide/windows/code_window.h"
#include "ide/windows/find_commands.h"
#include "ide/windows/find_dialog.h"
#include "ide/windows/find_results.h"
#include "platform/testing/qt_test_app.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>

using namespace ide;
using ide::testing::IdeWindowTest;
using ide::testing::waitFor;
using ide::testing::xdo;
using vb::testing::kWindowManagerWaitMs;

namespace {

void screenshot(const QString& name) {
    if (const QString dir = qEnvironmentVariable("IDE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        QTest::qWait(200); // the desktop paints the frames
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name);
    }
}

QString selected(CodeWindow* w) {
    const QTextCursor c = w->editor()->textCursor();
    return QStringLiteral("%1:%2").arg(c.blockNumber()).arg(c.selectionStart() - c.block().position());
}

} // namespace

TEST_F(IdeWindowTest, FindFromACodeWindowWithRealKeys) {
    vbproject::Component* module =
        main->project()->addComponent(QStringLiteral("Module"), QStringLiteral("modCalc"));
    module->setCode(QStringLiteral("Option Explicit\r\nDim count As Integer\r\n\r\nPublic Sub Add()\r\n"
                                   "    count = count + 1\r\nEnd Sub\r\n"));
    CodeWindow* code = main->openCodeWindow(module);
    QTextCursor caret(code->editor()->document()->findBlockByNumber(1));
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 6); // inside "count"
    code->editor()->setTextCursor(caret);
    QString id;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            id = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("^modCalc$")})
                     .section(QLatin1Char('\n'), 0, 0);
            return !id.isEmpty();
        },
        kWindowManagerWaitMs));
    const auto activateCode = [&] {
        xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        return QTest::qWaitFor(
            [&] {
                if (!code->isActiveWindow())
                    xdo({QStringLiteral("windowactivate"), id});
                return code->isActiveWindow();
            },
            kWindowManagerWaitMs);
    };
    ASSERT_TRUE(activateCode());
    code->editor()->setFocus();

    xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+f")});
    FindCommands* find = main->findChild<FindCommands*>();
    ASSERT_NE(find, nullptr);
    FindDialog* dialog = find->dialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, kWindowManagerWaitMs));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("cboFind"))->currentText(),
              QStringLiteral("count"));
    // Return is Find Next: the match after the caret, the dialog staying on top.
    xdo({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return selected(code) == QStringLiteral("4:4"); }, kWindowManagerWaitMs))
        << selected(code).toStdString();
    screenshot(QStringLiteral("find.png"));
    xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, kWindowManagerWaitMs));

    // F3 in the code window, the dialog closed.
    ASSERT_TRUE(activateCode());
    code->editor()->setFocus();
    xdo({QStringLiteral("key"), QStringLiteral("F3")});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return selected(code) == QStringLiteral("4:12"); }, kWindowManagerWaitMs))
        << selected(code).toStdString();
    xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("shift+F3")});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return selected(code) == QStringLiteral("4:4"); }, kWindowManagerWaitMs))
        << selected(code).toStdString();

    // Replace, and the results of a search of the project, for a look.
    xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+h")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog->isActiveWindow() && dialog->windowTitle() == QStringLiteral("Replace"); },
        kWindowManagerWaitMs));
    dialog->findChild<QComboBox*>(QStringLiteral("cboReplace"))->setEditText(QStringLiteral("total"));
    screenshot(QStringLiteral("replace.png"));
    // What is not there is said in the dialog.
    dialog->findChild<QComboBox*>(QStringLiteral("cboFind"))->setEditText(QStringLiteral("NoSuchName"));
    dialog->findChild<QPushButton*>(QStringLiteral("cmdFindNext"))->click();
    EXPECT_EQ(dialog->told(), QStringLiteral("Search text not found."));
    screenshot(QStringLiteral("not_found.png"));
    dialog->findChild<QComboBox*>(QStringLiteral("cboFind"))->setEditText(QStringLiteral("count"));
    dialog->findChild<QRadioButton*>(QStringLiteral("optProject"))->setChecked(true);
    dialog->findChild<QPushButton*>(QStringLiteral("cmdFindNext"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find->results()->isVisible(); }, kWindowManagerWaitMs));
    screenshot(QStringLiteral("results.png"));
}

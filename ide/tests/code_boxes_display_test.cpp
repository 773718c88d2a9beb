// The code window's Procedure box on a real display with a window manager: a double-click on the
// form window opens the code at a new event procedure, and the box's list shows the object's
// events, those with a procedure in bold. The screen is saved into $IDE_SCREENSHOT_DIR when it is
// set, for a look at the list.
#include "ide/tests/ide_test_support.h"
#include "ide/windows/code_window.h"
#include "ide/windows/form_window.h"
#include "platform/testing/qt_test_app.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTextBlock>

using namespace ide;
using ide::testing::IdeWindowTest;

TEST_F(IdeWindowTest, TheProcedureBoxShowsTheEventsWithThoseWrittenInBold) {
    openNested();
    auto* form = nestedForm();
    ASSERT_NE(form, nullptr);
    FormWindow* designer = main->openFormWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(designer));
    vbproject::Control* option = form->control(QStringLiteral("optChoice"), 0);
    ASSERT_NE(option, nullptr);
    QTest::mouseDClick(designer->canvas(), Qt::LeftButton, {},
                       designer->canvas()->controlRect(option).center());
    CodeWindow* code = main->codeWindow(form);
    ASSERT_NE(code, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(code));
    EXPECT_EQ(code->editor()->textCursor().block().previous().text(),
              QStringLiteral("Private Sub optChoice_Click(Index As Integer)"));

    QComboBox* box = code->procedureBox();
    EXPECT_EQ(box->currentText(), QStringLiteral("Click"));
    const auto bold = [&](const char* event) {
        return box->itemData(box->findText(QString::fromLatin1(event)), Qt::FontRole).value<QFont>().bold();
    };
    EXPECT_TRUE(bold("Click"));
    EXPECT_FALSE(bold("KeyDown"));
    // The form's list, with Unload written too: Load and Unload in bold, the caret's in neither.
    ASSERT_TRUE(code->openEvent(QStringLiteral("Form"), QStringLiteral("Unload")));
    EXPECT_EQ(code->objectBox()->currentText(), QStringLiteral("Form"));
    box->setCurrentIndex(box->findText(QStringLiteral("Activate")));
    box->showPopup();
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }, vb::testing::kWindowManagerWaitMs));
    EXPECT_TRUE(bold("Load"));
    EXPECT_TRUE(bold("Unload"));
    EXPECT_FALSE(bold("Resize"));
    if (const QString dir = qEnvironmentVariable("IDE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        QTest::qWait(200); // the list's drawing settles
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/procedure_box.png"));
    }
    box->hidePopup();
}

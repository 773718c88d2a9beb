// The API window on a real display (Xvfb with a window manager): where the keyboard goes when a
// tab is chosen, typing into a filter box, Enter on a list. With VBSUITE_SCREENSHOTS=<folder> a
// picture of each tab is saved there, frame included.
#include "pendrel10/apidecl/frmapi.h"
#include "pendrel10/apidecl/tests/api_fixture.h"
#include "pendrel10/core/state.h"
#include "platform/testing/qt_test_app.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/scripted_ports.h"
#include "shared/testing/simulated_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>

using namespace pendrel;

namespace {

VBSUITE_QT_TEST_APPLICATION("pendrel10_frmapi_display_tests");

} // namespace

TEST(FrmApiOnADisplay, TabsFiltersAndEnterWorkFromTheKeyboard) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    pendrel::testing::makeApiFixture(dir.path());
    vb::testing::ScriptedPorts ports;
    host::SimulatedHost host;
    host.openProject(QStringLiteral("/tmp/Billing.vbp"));
    host.addComponent("Module1", host::ComponentKind::Module);
    host.addComponent("Form1", host::ComponentKind::Form);
    host.setCurrent("Form1");
    clearWindowFactories();
    installApiWizard();
    setAddinFolder(dir.path());
    clsMain1 addin;
    host.connectAddIn(addin);
    frmAPI* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmAPI*>(top))
            w = f;
    ASSERT_TRUE(w);

    ASSERT_TRUE(w->prepareOpening(host));
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, vb::testing::kWindowManagerWaitMs));
    vb::testing::saveWindowPicture(w, QStringLiteral("pendrel10-frmAPI-0"));

    // Choosing the constants' tab by mouse puts the keyboard into its filter box.
    auto* tabs = w->findChild<QTabBar*>("tabgene");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    auto* filter = w->findChild<QLineEdit*>("txtFiltre(1)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == filter; }, vb::testing::kWindowManagerWaitMs))
        << "focus on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    QTest::keyClicks(QApplication::focusWidget(), "wm_s");
    auto* constants = w->findChild<QListView*>("dblstConstantes");
    EXPECT_EQ(constants->model()->rowCount(), 1);
    vb::testing::saveWindowPicture(w, QStringLiteral("pendrel10-frmAPI-1"));

    // Down walks the list from the filter box; Enter there picks the row and does not insert.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), filter);
    EXPECT_EQ(constants->currentIndex().row(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w->resultText(), QStringLiteral("Private const WM_SETTEXT=&HC\r\n"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(host.insertedCode("Form1"), QString());
    // Tab goes on to the list; Enter there picks the same row, which stays once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == constants; }, vb::testing::kWindowManagerWaitMs))
        << "focus on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w->resultText(), QStringLiteral("Private const WM_SETTEXT=&HC\r\n"));
    EXPECT_TRUE(w->isVisible());

    // The options' tab puts the keyboard on the chosen scope; the arrow keys change it.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    auto* priv = w->findChild<QRadioButton*>("optAPI(1)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == priv; }, vb::testing::kWindowManagerWaitMs))
        << "focus on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    vb::testing::saveWindowPicture(w, QStringLiteral("pendrel10-frmAPI-3"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    vb::testing::saveWindowPicture(w, QStringLiteral("pendrel10-frmAPI-2"));
    // From the keyboard, the arrow keys walk the tabs and the keyboard stays on the tab strip.
    tabs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs, Qt::Key_Left);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), tabs);
    EXPECT_TRUE(w->findChild<QWidget*>("cadTab(1)")->isEnabled());

    // The result's tab puts the keyboard into the text; the insert button takes it.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(4).center());
    auto* result = w->findChild<QPlainTextEdit*>("txtresult");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == result; }, vb::testing::kWindowManagerWaitMs))
        << "focus on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    vb::testing::saveWindowPicture(w, QStringLiteral("pendrel10-frmAPI-4"));
    // Enter presses the button that has the focus: Annuler only hides the window.
    w->findChild<QWidget*>("btn(0)")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(host.insertedCode("Form1"), QString());
    ASSERT_TRUE(w->prepareOpening(host));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, vb::testing::kWindowManagerWaitMs));
    w->findChild<QWidget*>("btn(2)")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(host.insertedCode("Form1"), QStringLiteral("Private const WM_SETTEXT=&HC\r\n"));
    EXPECT_FALSE(w->isVisible());

    host.disconnectAddIn(addin, 1);
    clearWindowFactories();
    state() = AddinState();
}

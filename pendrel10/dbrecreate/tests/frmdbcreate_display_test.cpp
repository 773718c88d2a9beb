// The module choice on a real display (Xvfb with a window manager): Enter takes the selected line
// as OK, arrows move the selection. With VBSUITE_SCREENSHOTS=<folder> a picture of the window is
// saved there, frame included.
#include "pendrel10/core/state.h"
#include "pendrel10/dbrecreate/frmdbcreate.h"
#include "pendrel10/dbrecreate/frmdbreading.h"
#include "platform/testing/qt_test_app.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"
#include "shared/testing/simulated_host.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <atomic>

using namespace pendrel;

namespace {

// Sets up the application object the tests below need, since they create and show widgets on a
// real display.
VBSUITE_QT_TEST_APPLICATION("pendrel10_dbrecreate_display_tests");

} // namespace

TEST(FrmDbcreateOnADisplay, EnterAndArrowsChooseTheComponent) {
    vb::testing::ScriptedPorts ports;
    vb::testing::ScriptedModal modal;
    host::SimulatedHost host;
    // Main() is called after the add-in folder is set and before the host is attached; the other
    // tests here follow the same order.
    setAddinFolder(qEnvironmentVariable("VBSUITE_BIN_DIR"));
    Main();
    state().instance = &host;
    host.openProject(QStringLiteral("/tmp/Billing.vbp"));
    // The first letter of each name picks its kind: 'f' gives a form, 'm' a module, and anything
    // else a class.
    for (const char* name : {"frmMain", "modDatabase", "modUtilities", "clsCustomer"})
        host.addComponent(QString::fromLatin1(name), name[0] == 'f'   ? host::ComponentKind::Form
                                                     : name[0] == 'm' ? host::ComponentKind::Module
                                                                      : host::ComponentKind::Class);
    // The database comes from the source tree, so VBSUITE_SOURCE_DIR must point at it.
    const QString file = qEnvironmentVariable("VBSUITE_SOURCE_DIR") +
                         QStringLiteral("/tests/data/access/DateTestDatabase.mdb");

    struct Case {
        const char* keys;
        const char* receives;
    };
    // keys holds one character per Down press, and only its length counts. With "" the selection
    // stays on the first line, frmMain. With "dd" it moves two lines down to modUtilities.
    for (const Case& c : {Case{"", "frmMain"}, Case{"dd", "modUtilities"}}) {
        SCOPED_TRACE(c.receives);
        DbWizardWindow slot;
        // The file dialog answer is scripted before Activate, because Activate asks for the
        // database before it shows the module choice.
        ports.fileDialog.choose(file);
        modal.then([&](QDialog* d) {
            // The window manager has to make the dialog active first, or the key clicks below
            // could reach another window.
            QApplication::setActiveWindow(d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d, vb::testing::kWindowManagerWaitMs));
            // The picture is taken only in the first case, before any key has moved the selection.
            if (!*c.keys)
                vb::testing::saveWindowPicture(d, QStringLiteral("pendrel10-frmDbcreate"));
            auto* list = d->findChild<QListWidget*>(QStringLiteral("lstCompo"));
            // Focus goes to the list so that the key clicks on the focus widget move its
            // selection.
            list->setFocus();
            for (const char* k = c.keys; *k; ++k)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The dialog's own result is returned, so the outcome comes only from the key presses.
            return d->result();
        });
        slot.Activate();
        EXPECT_TRUE(host.insertedCode(QString::fromLatin1(c.receives))
                        .startsWith(QStringLiteral("public function DBMakeNew(")));
    }
    // Resets the shared add-in state so the next test does not see this host.
    state() = AddinState();
}

// The reading window with a long file name: the text wraps inside its label and Cancel, the
// default button, ends the reading.
TEST(FrmDbReadingOnADisplay, TheTextFitsAndCancelEnds) {
    setAddinFolder(qEnvironmentVariable("VBSUITE_BIN_DIR"));
    Main();
    // The window sets this flag when the reading is cancelled; it is checked after Escape.
    std::atomic<bool> cancel{false};
    frmDbReading window(QStringLiteral("Comptabilité générale exercice 1997 (archives).mdb"), &cancel);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, vb::testing::kWindowManagerWaitMs));
    vb::testing::saveWindowPicture(&window, QStringLiteral("pendrel10-frmDbReading"));
    auto* label = window.findChild<QLabel*>(QStringLiteral("lblReading"));
    auto* button = window.findChild<QPushButton*>(QStringLiteral("btnCancel"));
    ASSERT_TRUE(label && button);
    // If the label needs no more height for its width than it has, the wrapped long name fits
    // without clipping.
    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
    EXPECT_TRUE(window.rect().contains(button->geometry()));
    EXPECT_FALSE(label->geometry().intersects(button->geometry()));
    // Escape is expected to act as Cancel, setting the flag and hiding the window.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(cancel.load());
    EXPECT_FALSE(window.isVisible());
}

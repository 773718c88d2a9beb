// scriv1's title list on a real display. When the list gets the focus (at start, after a window
// closed over it) Qt makes its first row current though nobody chose it; the commands must act on
// the chosen title only.
#include "platform/core/paths.h"
#include "platform/qt/qt_ports.h"
#include "platform/testing/qt_test_app.h"
#include "platform/testing/scripted_modal.h"
#include "scriv1/library/settings.h"
#include "scriv1/shell/windows/forms.h"

#include <QFile>
#include <QListView>
#include <QMessageBox>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace scriv1;

namespace {

VBSUITE_QT_TEST_APPLICATION("gui_scriv1_tests");

const QByteArray kLibrary("Scrivane Library\r\n"
                          "Start=alpha\r\nfirst\r\nTime=1/1/96\r\na = 1\r\nEnd=alpha\r\n"
                          "Start=Beta\r\nsecond\r\nTime=2/2/96\r\nb = 2\r\nEnd=Beta\r\n"
                          "Start=gamma\r\nthird\r\nTime=3/3/96\r\nc = 3\r\nEnd=gamma\r\n");

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class TitleListFocus : public ::testing::Test {
protected:
    void SetUp() override {
        previous = vb::installQtPorts();
        vb::setProgramFolder(qEnvironmentVariable("VBSUITE_BIN_DIR")); // the help file lies there
        lib = dir.filePath(QStringLiteral("code.svl"));
        QFile f(lib);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kLibrary);
        f.close();
        createSettingsKeys();
        setCurrentLibrary(lib);
        // Message boxes and the store window are answered here; everything else is the desktop's.
        modal.setFallback([this](QDialog* d) {
            if (auto* box = qobject_cast<QMessageBox*>(d))
                messages << box->text();
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override { vb::installPorts(previous); }

    // Waits until the main window is active again and its list has the focus, as the user sees it.
    void backInMain(frmMain* m) {
        m->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m, vb::testing::kWindowManagerWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([m] { return m->lstTitles()->hasFocus(); }, vb::testing::kWindowManagerWaitMs));
    }
    void press(frmMain* m, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(m->lstTitles(), key, modifiers);
        QCoreApplication::processEvents();
    }
    void clickToolbar(frmMain* m, const char* key) {
        QAction* a = m->findChild<QAction*>(QStringLiteral("Toolbar1_") + QLatin1String(key));
        ASSERT_TRUE(a);
        QWidget* button = m->toolbar()->widgetForAction(a);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QStringList listed(frmMain* m) {
        return static_cast<QStringListModel*>(m->lstTitles()->model())->stringList();
    }

    vb::Ports previous;
    vb::testing::ScriptedModal modal;
    QTemporaryDir dir;
    QString lib;
    QStringList messages;
};

TEST_F(TitleListFocus, NothingIsChosenUntilTheUserChoosesATitle) {
    Windows w;
    w.showMain();
    frmMain* m = w.main();
    ASSERT_TRUE(m);
    backInMain(m);
    EXPECT_TRUE(m->lstTitles()->currentIndex().isValid()) << "the fault's trigger: Qt made a row current";
    EXPECT_TRUE(m->lstTitles()->selectionModel()->selectedRows().isEmpty());

    // At start: Delete by its key and by the toolbar.
    press(m, Qt::Key_D);
    clickToolbar(m, "Delete");
    EXPECT_EQ(bytesOf(lib).toStdString(), kLibrary.toStdString());

    // Retrieve, Edit and Preview say that nothing is chosen.
    backInMain(m);
    for (Qt::Key key : {Qt::Key_R, Qt::Key_E, Qt::Key_P})
        press(m, key);
    EXPECT_EQ(messages, (QStringList{"You must select an item to retrieve.", "You must select an item to edit.",
                                     "You must select an item to preview."}));

    // After Add (the store window cancelled) the list has the focus again.
    clickToolbar(m, "Add");
    EXPECT_EQ(modal.titles.value(modal.titles.size() - 1), QStringLiteral("Store Code"));
    backInMain(m);
    press(m, Qt::Key_D);
    EXPECT_EQ(bytesOf(lib).toStdString(), kLibrary.toStdString());

    // After the help viewer closed.
    m->helpContents();
    QWidget* help = QApplication::activeWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        help = QApplication::activeWindow();
        return help && help != m;
    }, vb::testing::kWindowManagerWaitMs));
    help->close();
    backInMain(m);
    press(m, Qt::Key_D);
    EXPECT_EQ(bytesOf(lib).toStdString(), kLibrary.toStdString());
    EXPECT_EQ(listed(m).size(), 3);

    // The user moves to the second title: that one, and only that one, goes.
    press(m, Qt::Key_Down, Qt::NoModifier);
    ASSERT_EQ(m->lstTitles()->selectionModel()->selectedRows().size(), 1);
    const QString chosen = listed(m).at(m->lstTitles()->selectionModel()->selectedRows().first().row());
    EXPECT_EQ(m->statusPanel(1)->text(), chosen);
    press(m, Qt::Key_D);
    EXPECT_FALSE(listed(m).contains(chosen));
    EXPECT_EQ(listed(m).size(), 2);
    EXPECT_FALSE(bytesOf(lib).contains("Start=" + chosen.toUtf8() + "\r\n"));
}

} // namespace

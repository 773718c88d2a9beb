// The windows, offscreen, with scripted dialogs: what they show and which commands they run.
#include "platform/qt/modal.h"
#include "platform/testing/qt_test_app.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"
#include "scriv1/library/settings.h"
#include "scriv1/shell/windows/forms.h"
#include "shared/testing/simulated_host.h"
#include "test_util.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QToolBar>

using namespace scriv1;
using namespace scriv1::testing;

namespace {

VBSUITE_QT_TEST_APPLICATION("scriv1_windows_tests");

// Each test gets a reset registry through TempFolder, scripted ports and dialogs, and a
// three-fragment library set as the current one.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs after the members are built, so dir has already reset the registry when the
        // keys are created.
        createSettingsKeys();
        lib = dir.path("code.svl");
        // Each fragment is written as Start=title, its description, Time=, its code and End=title.
        // The order is not sorted. The title "a&b" checks ampersands, and the trailing spaces of
        // "z = 1   " do not show when the fragment is edited.
        writeBytes(lib, kHeader + "Start=zeta\r\nz\r\nTime=1/1/96\r\nz = 1   \r\nEnd=zeta\r\n"
                                  "Start=a&b\r\namp & more\r\nTime=2/2/96 1:00:00 PM\r\nx\r\nEnd=a&b\r\n"
                                  "Start=Beta\r\nb\r\nTime=t\r\nb\r\nEnd=Beta\r\n");
        setCurrentLibrary(lib);
    }
    // Runs pending events so nothing left by one test's windows runs during the next test.
    void TearDown() override { QApplication::processEvents(); }
    // Returns the titles as the list shows them, read from the list's string model.
    QStringList listed(frmMain* m) const {
        return static_cast<QStringListModel*>(m->lstTitles()->model())->stringList();
    }
    // Selects a title's row the way a click would. A title that isn't listed gives row -1, an
    // invalid index, so nothing is selected.
    void clickTitle(frmMain* m, const QString& title) {
        const int row = int(listed(m).indexOf(title));
        m->lstTitles()->setCurrentIndex(m->lstTitles()->model()->index(row, 0));
    }
    TempFolder dir;
    vb::testing::ScriptedPorts ports;
    vb::testing::ScriptedModal modal;
    QString lib;
};

// The main window loads hidden and lists the titles sorted without regard to letter case. Its
// toolbar holds 18 entries: 12 buttons with icons and 6 separators.
TEST_F(WindowsTest, MainWindowControls) {
    Windows w;
    w.loadMain();
    frmMain* m = w.main();
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->isVisible()) << "loaded hidden";
    EXPECT_EQ(m->windowTitle(), "Scrivane 1.0");
    EXPECT_EQ(listed(m), (QStringList{"a&b", "Beta", "zeta"}));

    const QList<QAction*> actions = m->toolbar()->actions();
    ASSERT_EQ(actions.size(), 18);
    QStringList keys, tips;
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        // Each button's command key sits in its data, the same text that Toolbar1_ButtonClick
        // takes.
        keys << a->data().toString();
        tips << a->toolTip();
        EXPECT_FALSE(a->icon().isNull());
    }
    EXPECT_EQ(keys, (QStringList{"Hide", "New", "Open", "Add", "Retrieve", "Edit", "Preview", "Copy", "Move",
                                 "Delete", "Clipboard", "Help"}));
    EXPECT_EQ(tips, (QStringList{"Hide", "New Library...", "Open Library...", "Add Code...", "Retrieve Code",
                                 "Edit Code...", "Preview Code...", "Copy To...", "Move To...", "Delete Code",
                                 "Clipboard Contents...", "Help Topics"}));
    for (int sep : {0, 2, 5, 10, 14, 16})
        EXPECT_TRUE(actions[sep]->isSeparator()) << sep;

    // Flattens each menu and its items into "  text|shortcut", with "-" for a separator, so the
    // whole menu bar compares as one list.
    QStringList menus;
    for (QAction* a : m->menuBar()->actions()) {
        menus << a->text();
        for (QAction* item : a->menu()->actions())
            menus << "  " + (item->isSeparator() ? QStringLiteral("-")
                                                 : item->text() + "|" + item->shortcut().toString());
    }
    EXPECT_EQ(menus, (QStringList{"&File",
                                  "  &New...|Ctrl+N",
                                  "  &Open...|Ctrl+O",
                                  "  -",
                                  "  &Hide|Ctrl+H",
                                  "&Code Fragments",
                                  "  &Add...|Ctrl+A",
                                  "  &Retrieve|Ctrl+R",
                                  "  &Edit|Ctrl+E",
                                  "  &Preview...|Ctrl+P",
                                  "  -",
                                  "  &Copy To...|Ctrl+C",
                                  "  &Move To...|Ctrl+M",
                                  "  &Delete|Ctrl+D",
                                  "&View",
                                  "  &Clipboard Contents...|Ctrl+V",
                                  "&Help",
                                  "  &Help Topics|F1",
                                  "  &Search For Help On...|",
                                  "  &Help On Help|",
                                  "  -",
                                  "  &About...|Ctrl+F1"}));
    // Panel 1 shows the program title while nothing is selected. Panels 2 and 3 only have to be
    // non-empty.
    EXPECT_EQ(m->statusPanel(1)->text(), "Scrivane 1.0");
    EXPECT_FALSE(m->statusPanel(2)->text().isEmpty());
    EXPECT_FALSE(m->statusPanel(3)->text().isEmpty());
}

// Selecting a title shows it in panel 1. Delete removes that fragment without any box and puts the
// program title back. Keys in another letter case, or unknown keys, change nothing.
TEST_F(WindowsTest, ClickingATitleShowsItAndDeleteResetsTheStatus) {
    Windows w;
    w.showMain();
    frmMain* m = w.main();
    clickTitle(m, "Beta");
    EXPECT_EQ(m->statusPanel(1)->text(), "Beta");
    m->Toolbar1_ButtonClick("Delete");
    EXPECT_EQ(m->statusPanel(1)->text(), "Scrivane 1.0");
    EXPECT_EQ(listed(m), (QStringList{"a&b", "zeta"}));
    m->Toolbar1_ButtonClick("delete"); // other letter case: nothing
    m->Toolbar1_ButtonClick("Bogus");
    EXPECT_EQ(listed(m).size(), 2);
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

// A right press on the list asks for popup help 10001. The three help menu commands then ask for
// contents, a partial-key search and help on help, the last with an empty file name.
TEST_F(WindowsTest, RightButtonShowsPopupHelpOnly) {
    Windows w;
    w.showMain();
    frmMain* m = w.main();
    QWidget* viewport = m->lstTitles()->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(ports.help.calls.size(), 1);
    EXPECT_EQ(ports.help.calls[0].command, unsigned(vb::HELP_CONTEXTPOPUP));
    EXPECT_EQ(ports.help.calls[0].data, 10001);
    EXPECT_TRUE(ports.help.calls[0].file.endsWith("SCRIV1.HLP"));
    EXPECT_EQ(m->lstTitles()->currentIndex().row(), -1) << "a right press selects nothing";
    m->helpContents();
    m->helpSearch();
    m->helpOnHelp();
    ASSERT_EQ(ports.help.calls.size(), 4);
    EXPECT_EQ(ports.help.calls[1].command, unsigned(vb::HELP_CONTENTS));
    EXPECT_EQ(ports.help.calls[2].command, unsigned(vb::HELP_PARTIALKEY));
    EXPECT_EQ(ports.help.calls[3].command, unsigned(vb::HELP_HELPONHELP));
    EXPECT_EQ(ports.help.calls[3].file, "");
}

TEST_F(WindowsTest, MainWindowMinimumWidthJumpsTo5610) {
    Windows w;
    w.showMain();
    frmMain* m = w.main();
    // WidgetPlacement reads and sets the window's geometry in the same units as the layout table:
    // 5000 by 2000 becomes 5610 by 2985, and 5250 is kept.
    WidgetPlacement p(m);
    p.setWidth(5000);
    p.setHeight(2000);
    EXPECT_EQ(p.width(), 5610);
    EXPECT_EQ(p.height(), 2985);
    p.setWidth(5250);
    EXPECT_EQ(p.width(), 5250);
}

// Add opens the store window on the clipboard text, driven by the scripted handler. F1 and right
// presses ask for help, an existing title is refused with a box, and a new title is saved trimmed.
TEST_F(WindowsTest, AddThroughTheStoreWindow) {
    ports.clipboard.contents = QStringLiteral("Sub Hello()\r\nEnd Sub\r\n");
    Windows w;
    w.showMain();
    // Queues the handler for the next modal dialog. Its return value becomes the dialog's result.
    modal.then([&](QDialog* d) {
        auto* s = qobject_cast<frmStore*>(d);
        EXPECT_TRUE(s);
        EXPECT_EQ(d->windowTitle(), "Store Code");
        // The clipboard's CR LF line ends show as LF in the code box.
        EXPECT_EQ(s->txtCode->toPlainText(), "Sub Hello()\nEnd Sub\n");
        EXPECT_EQ(s->txtTitle->maxLength(), 75);
        QTest::keyClick(s, Qt::Key_F1);
        const qsizetype helpCalls = ports.help.calls.size();
        QTest::mouseClick(s->txtTitle, Qt::LeftButton);
        EXPECT_EQ(ports.help.calls.size(), helpCalls) << "a left press only sets the caret";
        QTest::mouseClick(s->txtTitle, Qt::RightButton);
        // A right press asks for popup help with each control's own number: 10004 for the title
        // box and 10007 for Cancel.
        EXPECT_EQ(ports.help.calls.last().data, 10004);
        QTest::mouseClick(s->cmdCancel, Qt::RightButton);
        EXPECT_EQ(ports.help.calls.last().data, 10007);
        EXPECT_TRUE(d->isVisible()) << "a right press on Cancel does not cancel";
        // This F1 is the last help request of the add. It is checked afterwards as HELP_CONTEXT
        // 50.
        QTest::keyClick(s, Qt::Key_F1);
        s->txtTitle->setText("zeta");
        s->cmdOK->click(); // refused: the window stays
        EXPECT_TRUE(d->isVisible());
        // Surrounding spaces are trimmed, so the fragment is listed and found as "Hello".
        s->txtTitle->setText("  Hello  ");
        s->txtDescription->setText("says hello");
        s->cmdOK->click();
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    w.main()->Toolbar1_ButtonClick("Add");
    ASSERT_EQ(modal.shown.size(), 1);
    EXPECT_EQ(ports.help.calls.last().command, unsigned(vb::HELP_CONTEXT));
    EXPECT_EQ(ports.help.calls.last().data, 50);
    EXPECT_EQ(listed(w.main()), (QStringList{"a&b", "Beta", "Hello", "zeta"}));
    const FindResult f = findFragment(lib, "Hello");
    // The code is stored with CR LF line ends again.
    EXPECT_EQ(f.fragment.code, "Sub Hello()\r\nEnd Sub\r\n");
    EXPECT_EQ(f.fragment.description, "says hello");
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    // The refusal of "zeta" is the only box shown in the whole add.
    EXPECT_EQ(ports.messageBox.shown[0].text, "'zeta' has already been used. Try another title.");
    EXPECT_TRUE(w.store()) << "hidden, still loaded";
}

// Edit opens the store window on the selected fragment. A title already used is refused, and
// Cancel then leaves the library file byte for byte unchanged.
TEST_F(WindowsTest, EditCancelLosesNothingAndUnloads) {
    const QByteArray before = readBytes(lib);
    Windows w;
    w.showMain();
    clickTitle(w.main(), "zeta");
    modal.then([&](QDialog* d) {
        auto* s = qobject_cast<frmStore*>(d);
        EXPECT_EQ(d->windowTitle(), "Edit Code");
        EXPECT_EQ(s->txtTitle->text(), "zeta");
        EXPECT_EQ(s->txtCode->toPlainText(), "z = 1\n");
        QTest::keyClick(s, Qt::Key_F1);
        s->txtTitle->setText("Beta");
        s->cmdOK->click();
        s->cmdCancel->click();
        return d->result();
    });
    w.main()->Toolbar1_ButtonClick("Edit");
    // F1 asks for context 70 when editing, against 50 when adding.
    EXPECT_EQ(ports.help.calls.last().data, 70);
    EXPECT_EQ(readBytes(lib), before);
    // Runs pending events so the unload has taken place before the check.
    QApplication::processEvents();
    EXPECT_FALSE(w.store()) << "Cancel unloads the store window";
}

// In the store window, Tab leaves the code box instead of typing a tab, walks the five controls in
// order and wraps around. Shift+Tab from the code box goes to Cancel.
TEST_F(WindowsTest, TabLeavesTheCodeBoxAndWalksTheStoreWindow) {
    Windows w;
    frmStore* s = w.loadStore();
    s->txtCode->setPlainText("x = 1");
    s->show();
    // Makes the window active so focus and Tab keys are delivered offscreen.
    QApplication::setActiveWindow(s);
    s->txtCode->setFocus();
    QApplication::processEvents();
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order, (QStringList{"txtCode", "txtTitle", "txtDescription", "cmdOK", "cmdCancel", "txtCode"}));
    EXPECT_EQ(s->txtCode->toPlainText(), "x = 1") << "Tab typed into the code";
    QTest::keyClick(s->txtCode, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), s->cmdCancel);
    s->hide();
}

// Preview shows "a&b" as plain text, so the ampersand isn't taken as a mnemonic. The time text
// shows as stored, and the code box is read-only.
TEST_F(WindowsTest, PreviewShowsAmpersandsAndHidesOnOk) {
    Windows w;
    w.showMain();
    clickTitle(w.main(), "a&b");
    modal.then([&](QDialog* d) {
        auto* p = qobject_cast<frmPreview*>(d);
        EXPECT_TRUE(p);
        EXPECT_EQ(d->windowTitle(), "Preview Code");
        EXPECT_EQ(p->lblTitle->text(), "a&b");
        EXPECT_EQ(p->lblTitle->textFormat(), Qt::PlainText);
        EXPECT_EQ(p->lblDescription->text(), "amp & more");
        EXPECT_EQ(p->lblDate->text(), "2/2/96 1:00:00 PM");
        EXPECT_EQ(p->txtCode->toPlainText(), "x\n");
        EXPECT_TRUE(p->txtCode->isReadOnly());
        QTest::mouseClick(p->lblTitle, Qt::RightButton);
        p->cmdOK->click();
        return d->result();
    });
    w.main()->Toolbar1_ButtonClick("Preview");
    ASSERT_EQ(modal.shown.size(), 1);
    // A right press on the preview's title label asks for popup 10004, the same number as the
    // store window's title box.
    EXPECT_EQ(ports.help.calls.last().data, 10004);
    EXPECT_TRUE(w.preview()) << "OK hides; the window stays loaded";
}

// A whitespace-only clipboard is shown as it is. Setting 3000 by 1000 yields about 3625 wide and
// 2625 high, the clipboard minimum of the layout table.
TEST_F(WindowsTest, ClipboardWindowKeepsItsOddMinimum) {
    ports.clipboard.contents = QStringLiteral("   ");
    Windows w;
    w.showMain();
    modal.then([&](QDialog* d) {
        auto* c = qobject_cast<frmClipboard*>(d);
        EXPECT_EQ(c->txtClipboard->toPlainText(), "   ");
        WidgetPlacement p(d);
        p.setWidth(3000);
        p.setHeight(1000);
        EXPECT_NEAR(p.width(), 3625, 15);
        EXPECT_EQ(p.height(), 2625);
        c->cmdOK->click();
        return d->result();
    });
    w.main()->Toolbar1_ButtonClick("Clipboard");
    EXPECT_EQ(modal.shown.size(), 1);
}

// Closing the main window unloads it and stores its place. Showing it again loads a new window at
// that left and top, with all three titles listed.
TEST_F(WindowsTest, ClosingTheMainWindowUnloadsItAndStoresItsPlace) {
    Windows w;
    w.showMain();
    WidgetPlacement p(w.main());
    p.setLeft(600);
    p.setTop(900);
    w.main()->close();
    QApplication::processEvents();
    EXPECT_FALSE(w.main());
    w.showMain(); // loaded afresh where it was
    ASSERT_TRUE(w.main());
    WidgetPlacement again(w.main());
    EXPECT_EQ(again.left(), 600);
    EXPECT_EQ(again.top(), 900);
    EXPECT_EQ(listed(w.main()).size(), 3);
}

// The About dialog's Disclaimer button opens the disclaimer dialog from inside the About dialog.
// The two queued handlers answer them in that order, and classNames records both.
TEST_F(WindowsTest, AboutAndDisclaimer) {
    Windows w;
    w.showMain();
    modal.then([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "About");
        auto* a = qobject_cast<frmAbout*>(d);
        a->cmdDisclaimer->click();
        return 0;
    });
    modal.then([&](QDialog* d) {
        auto* disc = qobject_cast<frmDisclaimer*>(d);
        EXPECT_TRUE(disc);
        EXPECT_EQ(d->windowTitle(), "Disclaimer");
        EXPECT_EQ(disc->Label1->text(), "Scrivane Disclaimer");
        EXPECT_TRUE(disc->Text1->isReadOnly());
        EXPECT_TRUE(disc->Text1->toPlainText().startsWith("     Usage of Scrivane is at your own risk."));
        return 0;
    });
    w.main()->About();
    EXPECT_EQ(modal.classNames, (QStringList{"scriv1::frmAbout", "scriv1::frmDisclaimer"}));
}

// Real windows run behind the simulated host. Connecting loads the main window hidden, and each
// click shows it, even after hideWindow. A user shutdown unloads it, removes the menu line and
// ends the program.
TEST_F(WindowsTest, ConnectAgainstTheSimulatedHost) {
    host::SimulatedHost ide;
    Windows w;
    Connect addIn(&w);
    ide.connectAddIn(addIn);
    ASSERT_TRUE(w.main());
    EXPECT_FALSE(w.main()->isVisible());
    EXPECT_TRUE(ide.click(QStringList{"Scri&vane 1.0"}));
    EXPECT_TRUE(w.main()->isVisible());
    w.main()->hideWindow();
    EXPECT_FALSE(w.main()->isVisible());
    EXPECT_TRUE(ide.click(QStringList{"Scri&vane 1.0"}));
    EXPECT_TRUE(w.main()->isVisible());
    EXPECT_THROW(ide.disconnectAddIn(addIn, host::vbext_dm_UserShutdown), vb::ProgramEnded);
    EXPECT_FALSE(w.main());
    EXPECT_EQ(ide.menuDump(), "");
    EXPECT_TRUE(ports.system.ended);
}

} // namespace

namespace {

// With SCRIV1_SCREENSHOTS=folder set, saves pictures of the windows for a look by eye.
TEST_F(WindowsTest, PicturesForALookByEye) {
    const QString folder = QString::fromLocal8Bit(qgetenv("SCRIV1_SCREENSHOTS"));
    if (folder.isEmpty())
        GTEST_SKIP() << "SCRIV1_SCREENSHOTS not set";
    Windows w;
    w.showMain();
    clickTitle(w.main(), "zeta");
    QApplication::processEvents();
    w.main()->grab().save(folder + "/frmMain.png");
    ports.clipboard.contents = "Private Sub Form_Load()\r\n    Caption = \"Hi\"\r\nEnd Sub";
    // The fallback answers each dialog that has no queued handler. It saves a picture named after
    // the dialog's object name and returns 0.
    modal.setFallback([&](QDialog* d) {
        QApplication::processEvents();
        d->grab().save(folder + "/" + d->objectName() + ".png");
        return 0;
    });
    w.main()->Toolbar1_ButtonClick("Add");
    w.main()->Toolbar1_ButtonClick("Preview");
    w.main()->Toolbar1_ButtonClick("Clipboard");
    w.main()->About();
    // Shows the disclaimer directly, outside the About dialog, so it gets its own picture.
    showDisclaimer();
}

} // namespace

// The Comments window and the add-in classes, offscreen, against the simulated host.
#include "platform/core/settings.h"
#include "platform/testing/qt_test_app.h"
#include "platform/testing/scripted_ports.h"
#include "shared/testing/simulated_host.h"
#include "tallowick32/addin/connector.h"
#include "tallowick32/windows/frm_selection.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "tallowick32/tests/qstring_printer.h"

#include <gtest/gtest.h>

using tallowick::frm_Selection;

namespace {

VBSUITE_QT_TEST_APPLICATION("tallowick32_window_tests");

const QString kApp = QStringLiteral("Tallowick95");
const QString kSec = QStringLiteral("StartUp");

QString setting(const char* key) {
    return vb::GetSetting(kApp, kSec, QString::fromLatin1(key), QStringLiteral("<none>"));
}
void store(const char* key, const QString& value) {
    vb::SaveSetting(kApp, kSec, QString::fromLatin1(key), value);
}

// Finds a control by object name; a missing one fails the test with its name but still returns
// null, so callers that may meet one check for it, as the label loop does.
template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Windows delete themselves on close through a posted deferred delete; with no event loop running,
// sending those events here is what actually destroys them.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class CommentsWindow : public ::testing::Test {
protected:
    void SetUp() override { vb::DeleteSetting(kApp); }
    // Windows are closed before the store is wiped, because each one saves its options as it
    // closes and would otherwise write them back after the delete.
    void TearDown() override {
        frm_Selection::unloadAll();
        flushDeletes();
        vb::DeleteSetting(kApp);
    }
    // The tests read the keys sent, the clipboard contents, the beeps and the message boxes from
    // this member.
    vb::testing::ScriptedPorts ports;
};

// Windows made with new are left for TearDown to close and delete.
TEST_F(CommentsWindow, ControlsAndFirstStart) {
    auto* w = new frm_Selection;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Comments"));
    struct Named {
        const char* name;
        const char* text;
    };
    const Named labels[] = {{"Label1(0)", "&Number of feed lines before the comment:"},
                            {"Label1(1)", "Number of &blank comment lines:"},
                            {"Label1(3)", "&Length of the comment Line:"},
                            {"Label1(2)", "&Comment (You can have more than one line) :"}};
    for (const Named& n : labels) {
        if (auto* l = child<QLabel>(w, n.name)) {
            EXPECT_EQ(l->text(), QString::fromLatin1(n.text));
        }
    }
    EXPECT_EQ(child<QPushButton>(w, "cd_Command(2)")->text(), QStringLiteral("&Pass to VB"));
    EXPECT_EQ(child<QPushButton>(w, "cd_Command(1)")->text(), QStringLiteral("&Close"));
    EXPECT_EQ(child<QCheckBox>(w, "opt_Stay")->text(), QStringLiteral("&Stay on the same line"));
    ASSERT_NE(child<QPlainTextEdit>(w, "txt_Comment"), nullptr);

    // Nothing stored: 0, 1, 300, set, centred on the 15360 x 11520 twip screen.
    EXPECT_EQ(child<QLineEdit>(w, "txt_CR")->text(), QStringLiteral("0"));
    EXPECT_EQ(child<QLineEdit>(w, "txt_Blank")->text(), QStringLiteral("1"));
    EXPECT_EQ(child<QLineEdit>(w, "txt_Length")->text(), QStringLiteral("300"));
    EXPECT_EQ(child<QCheckBox>(w, "opt_Stay")->checkState(), Qt::Checked);
    // Centring across: (15360 - 6720) / 2 = 4320 twips, which is 288 pixels at 15 twips each;
    // down: 8835 / 2 = 4417.5 twips, which is 294.5 pixels, truncated to 294 by the int conversion
    // in the window.
    EXPECT_EQ(w->x() * 15, (15360 - 6720) / 2);
    EXPECT_EQ(w->y(), int((11520 - 2685) / 2.0 / 15));
    // Index 1 holds the French texts and index 2 the English ones.
    EXPECT_EQ(w->passFields().Project_Names[1], QStringLiteral("Projet1"));
    EXPECT_EQ(w->passFields().Project_Names[2], QStringLiteral("Project1"));
    EXPECT_EQ(w->passFields().Run_Tags[1], QStringLiteral("[Exécution]"));
    EXPECT_EQ(w->passFields().Run_Tags[2], QStringLiteral("[Run]"));
}

TEST_F(CommentsWindow, StoredPositions) {
    struct Case {
        const char* left;
        const char* top;
        int x, y; // pixels at 15 twips each
    };
    // limits: 15360 - 6720 = 8640 across, 11520 - 2685 = 8835 down
    const Case cases[] = {
        {"1200", "300", 80, 20}, {"-300", "abc", 0, 0},
        {"8641", "8836", 0, 0},  {"8640", "", 576, int(8835 / 2.0 / 15)},
        {"", "0", 288, 0},
    };
    // Worked: 1200 and 300 twips become 80 and 20 pixels; the limit 8640 itself is accepted as 576
    // pixels; an empty left centres at 4320 / 15 = 288.
    for (const Case& c : cases) {
        store("Left", QString::fromLatin1(c.left));
        store("Top", QString::fromLatin1(c.top));
        auto* w = new frm_Selection;
        EXPECT_EQ(w->x(), c.x) << c.left;
        EXPECT_EQ(w->y(), c.y) << c.top;
        // Deleting directly also takes the window off the open list, through the destructor.
        delete w;
    }
}

TEST_F(CommentsWindow, SettingsRoundTrip) {
    auto* w = new frm_Selection;
    child<QLineEdit>(w, "txt_CR")->setText(QStringLiteral("2"));
    child<QLineEdit>(w, "txt_Blank")->setText(QStringLiteral("abc"));
    child<QLineEdit>(w, "txt_Length")->setText(QString());
    child<QCheckBox>(w, "opt_Stay")->setCheckState(Qt::Unchecked);
    w->move(80, 20);
    // Close runs the close event, which saves and leaves the open list at once, before the
    // deferred delete.
    child<QPushButton>(w, "cd_Command(1)")->click();
    EXPECT_TRUE(frm_Selection::openWindows().isEmpty());
    flushDeletes();

    EXPECT_EQ(setting("Carriage Return"), QStringLiteral("2"));
    EXPECT_EQ(setting("Blank Lines"), QStringLiteral("abc"));
    EXPECT_EQ(setting("Length"), QString());
    EXPECT_EQ(setting("Stay On Line"), QStringLiteral("0"));
    // The position is saved in twips: pixel 80 times 15 is 1200, and pixel 20 times 15 is 300.
    EXPECT_EQ(setting("Left"), QStringLiteral("1200"));
    EXPECT_EQ(setting("Top"), QStringLiteral("300"));

    auto* again = new frm_Selection;
    EXPECT_EQ(child<QLineEdit>(again, "txt_CR")->text(), QStringLiteral("2"));
    EXPECT_EQ(child<QLineEdit>(again, "txt_Blank")->text(), QStringLiteral("abc"));
    EXPECT_EQ(child<QLineEdit>(again, "txt_Length")->text(), QString());
    EXPECT_EQ(again->stayValue(), 0);
    EXPECT_EQ(again->pos(), QPoint(80, 20));

    // A greyed check box is kept as 2; a value a check box cannot take leaves the window's own.
    again->setStayValue(2);
    again->close();
    flushDeletes();
    EXPECT_EQ(setting("Stay On Line"), QStringLiteral("2"));
    auto* greyed = new frm_Selection;
    EXPECT_EQ(greyed->stayValue(), 2);
    delete greyed;
    // 7 is outside 0 to 2, so the new window keeps its unchecked box, which is 0.
    store("Stay On Line", QStringLiteral("7"));
    auto* odd = new frm_Selection;
    EXPECT_EQ(odd->stayValue(), 0);
    delete odd;
}

TEST_F(CommentsWindow, EnterMovesOnAndInsertsNothing) {
    auto* w = new frm_Selection;
    auto* comment = child<QPlainTextEdit>(w, "txt_Comment");
    auto* length = child<QLineEdit>(w, "txt_Length");
    comment->setPlainText(QStringLiteral("abc"));
    QTest::keyClick(comment, Qt::Key_Return);
    QTest::keyClick(comment, Qt::Key_Enter, Qt::ShiftModifier);
    QTest::keyClick(length, Qt::Key_Return);
    // Return and Shift+keypad Enter in the comment box, and Return in a line field, each send one
    // {TAB} without waiting; the key is swallowed, so no text changes.
    EXPECT_EQ(ports.keys.sent, QStringList({"{TAB}", "{TAB}", "{TAB}"}));
    EXPECT_EQ(ports.keys.waited, QList<bool>({false, false, false}));
    EXPECT_EQ(comment->toPlainText(), QStringLiteral("abc"));
    EXPECT_EQ(length->text(), QStringLiteral("300"));

    // Ctrl+Enter types a line break in the comment box, which the block then splits at.
    QTextCursor end = comment->textCursor();
    end.movePosition(QTextCursor::End);
    comment->setTextCursor(end);
    QTest::keyClick(comment, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(comment, QStringLiteral("d"));
    // Ctrl+Return inserts a bare line feed, which commentText turns into CR LF; it sends no {TAB},
    // so the count stays at 3.
    EXPECT_EQ(w->commentText(), QStringLiteral("abc\r\nd"));
    EXPECT_EQ(ports.keys.sent.size(), 3);
}

TEST_F(CommentsWindow, FocusSelectsAndLeavingFormats) {
    auto* w = new frm_Selection;
    auto* length = child<QLineEdit>(w, "txt_Length");
    auto* comment = child<QPlainTextEdit>(w, "txt_Comment");
    struct Case {
        const char* typed;
        const char* after;
    };
    const Case cases[] = {{"012.6", "13"}, {"abc", "abc"}, {"", ""},
                          {"2.5", "3"},    {"-1.5", "-2"}, {" 7 ", "7"}};
    // Leaving with Tab formats the text as a whole number. Halves round away from zero (2.5 to 3,
    // -1.5 to -2), and spaces and leading zeros are dropped; text that is not a number is left
    // alone.
    for (const Case& c : cases) {
        length->setText(QString::fromLatin1(c.typed));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(length, &out);
        EXPECT_EQ(length->text(), QString::fromLatin1(c.after)) << c.typed;
    }
    // Switching to another program is not leaving the field.
    length->setText(QStringLiteral("4.4"));
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(length, &away);
    EXPECT_EQ(length->text(), QStringLiteral("4.4"));

    // Entering a line field selects all of its text.
    length->setText(QStringLiteral("123"));
    length->deselect();
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(length, &in);
    EXPECT_EQ(length->selectedText(), QStringLiteral("123"));

    comment->setPlainText(QStringLiteral("one\ntwo"));
    QApplication::sendEvent(comment, &in);
    EXPECT_EQ(comment->textCursor().selectionStart(), 0);
    // characterCount counts a final paragraph separator, so the window subtracts one: one, a line
    // break and two make 7 characters.
    EXPECT_EQ(comment->textCursor().selectionEnd(), 7);
}

// A host with a saved project whose Form1 code window is open.
struct HostWithCode {
    host::SimulatedHost host;
    host::WindowHandle code = 0;
    HostWithCode() {
        host.openProject(QStringLiteral("/work/Billing.vbp"));
        host.addComponent(QStringLiteral("Form1"), host::ComponentKind::Form);
        code = host.openCodeWindow(QStringLiteral("Form1"));
        // Setup actions are cleared so that later checks see only what the window did.
        host.clearRecords();
    }
};

TEST_F(CommentsWindow, PassToVb) {
    HostWithCode h;
    auto* w = new frm_Selection;
    w->Chargement(&h.host);
    EXPECT_TRUE(w->isVisible());
    child<QLineEdit>(w, "txt_Length")->setText(QStringLiteral("6"));
    child<QLineEdit>(w, "txt_Blank")->setText(QStringLiteral("0"));
    child<QPlainTextEdit>(w, "txt_Comment")->setPlainText(QStringLiteral("Hi\nyou"));
    child<QPushButton>(w, "cd_Command(2)")->click();

    // With length 6, each line is padded to 6 characters between apostrophes. 0 feed lines add
    // nothing before the block, 0 blank lines add none, and a checked stay box adds no line break
    // after it.
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("'Hi    '\r\n'you   '"));
    ASSERT_EQ(h.host.keystrokes().size(), 2);
    // The block is pasted with Shift+Insert into the Form1 code window, and then {Home} is sent.
    EXPECT_EQ(h.host.keystrokes()[0].keys, QStringLiteral("+{INSERT}"));
    EXPECT_EQ(h.host.keystrokes()[0].activeWindow, h.code);
    EXPECT_EQ(h.host.keystrokes()[1].keys, QStringLiteral("{Home}"));
    EXPECT_TRUE(w->isVisible()) << "the window stays open";
    EXPECT_EQ(w->Pass_Possible(), h.code);

    // With the code window closed: beep and message, the block on the clipboard all the same.
    h.host.closeCodeWindow(QStringLiteral("Form1"));
    h.host.clearRecords();
    child<QCheckBox>(w, "opt_Stay")->setCheckState(Qt::Unchecked);
    child<QPushButton>(w, "cd_Command(2)")->click();
    // Copy runs before the pass is tried, so the block still reaches the clipboard; with the stay
    // box cleared, it now ends in CR LF.
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("'Hi    '\r\n'you   '\r\n"));
    EXPECT_TRUE(h.host.keystrokes().isEmpty());
    EXPECT_EQ(ports.system.beeps, 1);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].title, QStringLiteral("Error selection"));
}

TEST_F(CommentsWindow, ClipboardFailureIsReportedAndNothingIsPasted) {
    HostWithCode h;
    auto* w = new frm_Selection;
    w->Chargement(&h.host);
    ports.clipboard.contents = QStringLiteral("before");
    // The clipboard refuses one open: Copy reports it, the old contents stay, and Pass_Comment is
    // not reached, so no keys are sent.
    ports.clipboard.failOpen = 1;
    child<QPushButton>(w, "cd_Command(2)")->click();
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.shown[0].text.startsWith(QStringLiteral("The comment could not be copied")));
    EXPECT_EQ(ports.messageBox.shown[0].icon(), int(vb::vbExclamation));
    EXPECT_TRUE(h.host.keystrokes().isEmpty());
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("before"));
    // Still usable: the next attempt goes through.
    child<QPushButton>(w, "cd_Command(2)")->click();
    EXPECT_EQ(h.host.keystrokes().size(), 2);
}

TEST_F(CommentsWindow, ConnectorOpensWindowsAndDisconnectionClosesThem) {
    HostWithCode h;
    tallowick::Connector connector;
    h.host.connectAddIn(connector);
    // Connecting adds one menu item and one file-event connection.
    EXPECT_EQ(h.host.menuDump(), QStringLiteral("&Tallowick...\n"));
    EXPECT_EQ(h.host.fileEventConnectionCount(), 1);

    // Two clicks, two independent windows.
    ASSERT_TRUE(h.host.click(QStringList{QStringLiteral("&Tallowick...")}));
    ASSERT_TRUE(h.host.click(QStringList{QStringLiteral("&Tallowick...")}));
    const QList<frm_Selection*> open = frm_Selection::openWindows();
    ASSERT_EQ(open.size(), 2);
    EXPECT_NE(open[0], open[1]);
    EXPECT_TRUE(open[0]->isVisible());
    EXPECT_TRUE(open[1]->isVisible());
    child<QLineEdit>(open[0], "txt_CR")->setText(QStringLiteral("4"));
    child<QLineEdit>(open[1], "txt_CR")->setText(QStringLiteral("5"));
    EXPECT_EQ(child<QLineEdit>(open[0], "txt_CR")->text(), QStringLiteral("4"));
    // Adding a file to the project leaves the open windows as they are.
    h.host.addFile(QStringLiteral("/work/Other.frm")); // nothing happens
    EXPECT_EQ(frm_Selection::openWindows().size(), 2);

    // Both pass into the host on their own.
    child<QPushButton>(open[1], "cd_Command(2)")->click();
    // The second window's pass sends the same two keystrokes as in PassToVb.
    EXPECT_EQ(h.host.keystrokes().size(), 2);

    // Disconnection closes every window and removes the menu item and the file-event connection;
    // afterwards the menu item can no longer be clicked.
    h.host.disconnectAddIn(connector, host::vbext_dm_UserShutdown);
    EXPECT_TRUE(frm_Selection::openWindows().isEmpty());
    flushDeletes();
    EXPECT_EQ(h.host.menuDump(), QString());
    EXPECT_EQ(h.host.fileEventConnectionCount(), 0);
    // Each window saved as it closed; the last one closed decides.
    EXPECT_EQ(setting("Carriage Return"), QStringLiteral("5"));
    EXPECT_FALSE(h.host.click(QStringList{QStringLiteral("&Tallowick...")}));
}

TEST_F(CommentsWindow, DisconnectionClosesEveryOneOfManyWindows) {
    // Closing a window takes it off the list of open ones while they are being closed.
    HostWithCode h;
    tallowick::Connector connector;
    h.host.connectAddIn(connector);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(h.host.click(QStringList{QStringLiteral("&Tallowick...")}));
    const QList<frm_Selection*> open = frm_Selection::openWindows();
    ASSERT_EQ(open.size(), 4);
    for (int i = 0; i < 4; ++i)
        child<QLineEdit>(open[i], "txt_CR")->setText(QString::number(i + 1));

    // Host shutdown closes all four windows; the list is walked from a copy because each close
    // takes a window off it.
    h.host.disconnectAddIn(connector, host::vbext_dm_HostShutdown);
    EXPECT_TRUE(frm_Selection::openWindows().isEmpty());
    for (frm_Selection* w : open)
        EXPECT_FALSE(w->isVisible());
    // Closed in the order they were opened, each saving: the last one's text stays.
    EXPECT_EQ(setting("Carriage Return"), QStringLiteral("4"));
    flushDeletes();
}

} // namespace

/*
 * Drives the browser window and the add-in class through the scripted ports, the scripted modal
 * runner and a simulated host, then checks what the user would see. Each window test builds a
 * fresh `Browser`, opens fixture files through the scripted file dialog, and reads back the list,
 * the pane, the captions and what the ports recorded: message boxes, clipboard writes, beeps and
 * dialogs. Layout checks divide the designed twips by 15, the ratio of the 1024 x 768 pixel screen
 * the ports report. The add-in tests connect `FernClass` to a simulated host, and to a host that
 * fails, and check the menu line, the single browser window and the error reporting.
 */
#include "fern32/addin/FernClass.h"
#include "fern32/windows/frmAbout.h"
#include "fern32/windows/frmFern.h"

#include "fern32/tests/test_support.h"
#include "platform/core/vberror.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"
#include "shared/testing/simulated_host.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using fern::frmFern;
using fern::testing::dataPath;
using fern::testing::Scratch;

namespace {

// `findChild` matches on object name and type, so this returns null when no child has that name or
// the child is of another type.
template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

// Collects the item texts in row order, so a whole list can be compared in one expectation.
QStringList listItems(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// A browser window with scripted ports, deleted at the end of the test.
struct Browser {
    // Members are built in declaration order and destroyed in reverse, so the ports and the modal
    // runner exist before the form is built and outlive it.
    vb::testing::ScriptedPorts ports;
    vb::testing::ScriptedModal modal;
    std::unique_ptr<frmFern> form = std::make_unique<frmFern>();
    // These lookups run after `form` is built because they are declared after it; each is null if
    // the form has no child of that name.
    QListWidget* List1 = child<QListWidget>(form.get(), "List1");
    QPlainTextEdit* Text1 = child<QPlainTextEdit>(form.get(), "Text1");
    QLabel* Label1 = child<QLabel>(form.get(), "Label1");
    QPushButton* AllowEdit = child<QPushButton>(form.get(), "AllowEdit");
    QAction* AM = form->findChild<QAction*>(QStringLiteral("AM"));

    // Queues `path` as the file dialog's answer before the click, so the `Brows` handler receives
    // it instead of waiting for a user.
    void open(const QString& path) {
        ports.fileDialog.choose(path);
        child<QPushButton>(form.get(), "Brows")->click();
    }
    void select(const QString& entry) {
        const auto found = List1->findItems(entry, Qt::MatchExactly);
        // A fatal assertion inside a void helper returns only from the helper; the calling test
        // carries on.
        ASSERT_FALSE(found.isEmpty()) << entry.toStdString();
        List1->setCurrentItem(found.first());
    }
};

// Checks each control's place and caption against the designed twips, the menus' order and
// captions, and the window's centring.
TEST(FernWindow, ControlsMenusAndPlacesAsDesigned) {
    Browser b;
    QWidget* f = b.form.get();
    EXPECT_EQ(f->windowTitle(), "Ferngate");
    EXPECT_FALSE(f->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
    struct Place {
        const char* name;
        QRect twips; // left, top, width, height
        const char* caption;
    };
    const Place places[] = {
        {"List1", {120, 240, 6855, 840}, nullptr},           {"Text1", {120, 1560, 7935, 3735}, nullptr},
        {"Brows", {7200, 120, 855, 255}, "&Open"},           {"Copy", {7200, 480, 855, 255}, "&Copy"},
        {"AllowEdit", {7200, 840, 855, 255}, "&Allow Edit"}, {"Done", {7200, 1200, 855, 255}, "&Exit"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        QWidget* w = child<QWidget>(f, p.name);
        ASSERT_NE(w, nullptr);
        // Twips become pixels by integer division by 15; for List1, (120, 240, 6855, 840) becomes
        // (8, 16, 457, 56).
        EXPECT_EQ(w->geometry(),
                  QRect(p.twips.x() / 15, p.twips.y() / 15, p.twips.width() / 15, p.twips.height() / 15));
        if (p.caption) {
            EXPECT_EQ(qobject_cast<QPushButton*>(w)->text(), p.caption);
        }
    }
    EXPECT_EQ(b.Label1->pos(), QPoint(120 / 15, 1200 / 15));
    EXPECT_TRUE(b.Label1->text().isEmpty());
    EXPECT_TRUE(b.Text1->isReadOnly());
    EXPECT_EQ(b.Text1->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(b.List1->count(), 0);
    // The client area is 8175 x 5370 twips, which is 545 x 358 pixels.
    EXPECT_EQ(f->findChild<QWidget*>("client")->size(), QSize(8175 / 15, 5370 / 15));

    struct MenuEntry {
        const char* menu;
        const char* menuCaption;
        QStringList entries; // object names, in order
        QStringList captions;
    };
    // The Edit menu's separator has no object name, so it shows up as the empty string in both
    // lists; the File menu's separator is named S1.
    const MenuEntry menus[] = {
        {"FM", "&File", {"OM", "S1", "EXM"}, {"&Open", "", "&Exit"}},
        {"EM", "&Edit", {"CM", "AM", "", "AKM"}, {"&Copy", "&Allow Edit", "", "All &Kinds of Procedures"}},
        {"HM", "&Help", {"HAM"}, {"&About"}},
    };
    const QList<QAction*> bar = b.form->menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(menus[m].menu);
        QMenu* menu = bar[m]->menu();
        EXPECT_EQ(menu->objectName(), menus[m].menu);
        EXPECT_EQ(menu->title(), menus[m].menuCaption);
        QStringList names, captions;
        for (QAction* a : menu->actions()) {
            // Stand-alone, the Go to Code entry exists but is hidden; skipping hidden actions
            // keeps the expected lists free of it.
            if (!a->isVisible())
                continue; // Go to Code, stand-alone
            names.append(a->objectName());
            captions.append(a->text());
            EXPECT_TRUE(a->shortcut().isEmpty());
        }
        EXPECT_EQ(names, menus[m].entries);
        EXPECT_EQ(captions, menus[m].captions);
    }
    QAction* akm = b.form->findChild<QAction*>("AKM");
    EXPECT_TRUE(akm->isCheckable());
    EXPECT_FALSE(akm->isChecked()) << "off by default";

    // Centred on the screen the ports report (1024 x 768 pixels).
    const QSize size = f->size();
    // 15360 x 11520 twips is the 1024 x 768 screen at 15 twips per pixel; for a width of 545
    // pixels, (15360 - 8175) / 2 = 3592 twips, and 3592 / 15 = 239 pixels.
    EXPECT_EQ(f->pos(), QPoint((15360 - size.width() * 15) / 2 / 15, (11520 - size.height() * 15) / 2 / 15));
}

// Opening lists the file's entries in the parser's order with no selection; selecting an entry
// fills the pane, and an entry whose text ends early shows what it read and reports the error.
TEST(FernWindow, OpenListsSortedEntriesAndSelectionShowsThePane) {
    Browser b;
    b.open(dataPath("module1.bas"));
    EXPECT_EQ(listItems(b.List1),
              (QStringList{"Declarations", "FUNCTION F() As Integer", "Function Unfinished()",
                           "Private Function Twice(x As Integer) As Integer", "Sub Dup()", "SUB DUP()",
                           "sub main()", "SubExit:"}));
    EXPECT_TRUE(b.List1->selectedItems().isEmpty()) << "no entry is selected after opening";
    EXPECT_TRUE(b.Text1->toPlainText().isEmpty());
    // `value(0)` yields a default request when no dialog was shown, so the title check fails
    // instead of crashing.
    const vb::FileDialogRequest& r = b.ports.fileDialog.shown.value(0);
    EXPECT_EQ(r.title, "Open VB file");

    b.select("SubExit:");
    // `paneText` reports CR LF line ends even though the edit control holds LF.
    EXPECT_EQ(b.form->paneText(), "SubExit:\r\n    Exit Sub\r\nEnd Sub\r\n");
    // The keyboard moves the selection too.
    b.List1->setFocus();
    // Home moves the current row to the first entry; the selection change reaches the same handler
    // as a mouse click.
    QTest::keyClick(b.List1, Qt::Key_Home);
    EXPECT_EQ(b.List1->currentItem()->text(), "Declarations");
    EXPECT_EQ(
        b.form->paneText(),
        "Option Explicit\r\n' Sub Commented()\r\nPublic Sub Foo()\r\n    MsgBox \"public\"\r\nEnd Sub\r\n");
    // A view that stops on an error keeps what it appended, and says why.
    b.select("Function Unfinished()");
    EXPECT_EQ(b.form->paneText(), "Function Unfinished()\r\n    Unfinished = 0\r\n");
    // The error produces one beep and one message box carrying the input-past-end description.
    EXPECT_EQ(b.ports.system.beeps, 1);
    ASSERT_EQ(b.ports.messageBox.shown.size(), 1);
    EXPECT_EQ(b.ports.messageBox.shown[0].text, vb::errorDescription(vb::errInputPastEnd));
}

// The steps alternate between button and menu and check that both reach the same toggle and end up
// with identical captions.
TEST(FernWindow, AllowEditTogglesLockCaptionsAndWarning) {
    Browser b;
    struct Step {
        bool viaMenu;
        bool unlocked;
        const char* caption;
        const char* warning;
    };
    const Step steps[] = {
        {false, true, "&No Edit", "Changes made to the code will not be saved."},
        {false, false, "&Allow Edit", ""},
        {true, true, "&No Edit", "Changes made to the code will not be saved."},
        {true, false, "&Allow Edit", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.viaMenu ? "menu " : "button ") + s.caption);
        if (s.viaMenu)
            b.AM->trigger();
        else
            b.AllowEdit->click();
        EXPECT_EQ(!b.Text1->isReadOnly(), s.unlocked);
        EXPECT_EQ(b.AllowEdit->text(), s.caption);
        EXPECT_EQ(b.AM->text(), s.caption);
        EXPECT_EQ(b.Label1->text(), s.warning);
    }
    // The warning's text colour is dark red, (0x80, 0, 0).
    EXPECT_EQ(b.Label1->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
}

// Copy sends the pane's current text, including unsaved edits, to the clipboard and confirms with
// a message box; the file itself is left unchanged.
TEST(FernWindow, CopyTakesThePaneAsItStandsEditsIncluded) {
    Browser b;
    QPushButton* copy = child<QPushButton>(b.form.get(), "Copy");
    // An empty pane is copied as the empty text, with the message all the same.
    copy->click();
    // The history holds one entry, the empty string, which shows the copy still took place.
    EXPECT_EQ(b.ports.clipboard.history, QStringList{QString()});
    ASSERT_EQ(b.ports.messageBox.shown.size(), 1);
    EXPECT_EQ(b.ports.messageBox.shown[0].style, vb::vbOKOnly | vb::vbInformation | vb::vbSystemModal);

    Scratch scratch;
    const QByteArray original = "Sub A()\r\n    x = 1\r\nEnd Sub\r\n";
    const QString path = scratch.write("a.bas", original);
    b.open(path);
    b.select("Sub A()");
    b.AllowEdit->click();
    b.Text1->setFocus();
    // The cursor goes to the very end, after the last CR LF, so the typed text ends up as a new
    // final line with no line end.
    b.Text1->moveCursor(QTextCursor::End);
    QTest::keyClicks(b.Text1, "' added");
    b.form->findChild<QAction*>("CM")->trigger();
    EXPECT_EQ(b.ports.clipboard.contents, "Sub A()\r\n    x = 1\r\nEnd Sub\r\n' added");
    EXPECT_EQ(b.ports.messageBox.shown.size(), 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original) << "the file on disk is never written";
    // Typing is refused while the pane is locked.
    b.AllowEdit->click();
    QTest::keyClicks(b.Text1, "zzz");
    EXPECT_FALSE(b.form->paneText().contains("zzz"));
}

// A cancelled dialog leaves both list and pane as they were and shows nothing; a later open or
// selection keeps whatever lock state the pane already had.
TEST(FernWindow, CancelledOpenKeepsListAndPaneAndOpeningKeepsTheLock) {
    Browser b;
    b.open(dataPath("form1.frm"));
    b.select("Declarations");
    const QStringList items = listItems(b.List1);
    const QString pane = b.form->paneText();
    // The next dialog is scripted to cancel; the menu's Open shares the button's handler.
    b.ports.fileDialog.cancel();
    b.form->findChild<QAction*>("OM")->trigger();
    EXPECT_EQ(listItems(b.List1), items);
    EXPECT_EQ(b.form->paneText(), pane);
    EXPECT_TRUE(b.ports.messageBox.shown.isEmpty());

    // Opening another file while editing is allowed keeps the pane unlocked.
    b.AllowEdit->click();
    b.open(dataPath("noattr.bas"));
    EXPECT_FALSE(b.Text1->isReadOnly());
    EXPECT_EQ(b.AllowEdit->text(), "&No Edit");
    EXPECT_EQ(listItems(b.List1), (QStringList{"Declarations", "Sub One()"}));
    // Opening leaves no entry selected, so the pane starts out empty.
    EXPECT_TRUE(b.form->paneText().isEmpty());
    // So does selecting another entry.
    b.select("Sub One()");
    EXPECT_FALSE(b.Text1->isReadOnly());

    // A file that cannot be read leaves "Declarations" alone in the list.
    b.open(dataPath("missing.bas"));
    EXPECT_EQ(listItems(b.List1), QStringList{"Declarations"});
    EXPECT_EQ(b.ports.messageBox.shown.size(), 1);
}

// Triggering the checkable action flips its state, and the handler then re-reads the open file
// under the new option: two entries become five, and a second trigger brings back two.
TEST(FernWindow, AllKindsOptionReadsTheFileAgain) {
    Browser b;
    b.open(dataPath("class1.cls"));
    EXPECT_EQ(b.List1->count(), 2);
    b.form->findChild<QAction*>("AKM")->trigger();
    EXPECT_EQ(
        listItems(b.List1),
        (QStringList{"Declarations", "Friend Function Shown() As String", "Private Sub Class_Initialize()",
                     "Public Property Get Name() As String", "Public Property Let Name(ByVal v As String)"}));
    b.form->findChild<QAction*>("AKM")->trigger();
    EXPECT_EQ(b.List1->count(), 2);
}

TEST(FernWindow, AboutBoxIsModal) {
    Browser b;
    QString title, label, button;
    bool isDefault = false;
    // The callback runs while the About box is shown modally; what it returns is recorded as the
    // dialog's result.
    b.modal.then([&](QDialog* d) {
        title = d->windowTitle();
        label = d->findChild<QLabel*>("Label1")->text();
        button = d->findChild<QPushButton*>("Command1")->text();
        isDefault = d->findChild<QPushButton*>("Command1")->isDefault();
        EXPECT_NE(d->findChild<QLabel*>("Image1"), nullptr);
        EXPECT_TRUE(d->findChild<QLabel*>("Label2")->text().isEmpty());
        // Esc presses OK's part.
        QTest::keyClick(d, Qt::Key_Escape);
        return d->result();
    });
    b.form->findChild<QAction*>("HAM")->trigger();
    ASSERT_EQ(b.modal.classNames, QStringList{"fern::frmAbout"});
    EXPECT_EQ(title, "About");
    EXPECT_EQ(label, "Ferngate Version 1.0");
    EXPECT_EQ(button, "OK");
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(b.modal.results, QList<int>{QDialog::Rejected});
}

// Hosted, the browser asks the host to show the selected procedure in its code window; stand-alone
// it has no Go to Code.
TEST(FernWindow, GoToCodeShowsTheSelectedProcedureInTheHostsCodeWindow) {
    Browser b;
    auto* GoToCode = child<QPushButton>(b.form.get(), "GoToCode");
    QAction* GM = b.form->findChild<QAction*>(QStringLiteral("GM"));
    ASSERT_TRUE(GoToCode && GM);
    EXPECT_TRUE(GoToCode->isHidden());
    EXPECT_FALSE(GM->isVisible());

    host::SimulatedHost vbHost;
    // The sample project is found under the directory that `VBSUITE_SOURCE_DIR` names.
    const QString sample = qEnvironmentVariable("VBSUITE_SOURCE_DIR") + QStringLiteral("/samples/Sample");
    vbHost.loadProject(sample + QStringLiteral("/Sample.vbp"));
    b.form->setHost(&vbHost);
    EXPECT_FALSE(GoToCode->isHidden());
    EXPECT_TRUE(GM->isVisible());
    EXPECT_EQ(GM->text(), "&Go to Code");
    EXPECT_EQ(GoToCode->text(), "&Go to Code");
    // After Copy, the column closer so that it ends above the pane.
    int top = 120;
    for (const char* name : {"Brows", "Copy", "GoToCode", "AllowEdit", "Done"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(child<QWidget>(b.form.get(), name)->geometry(), QRect(7200 / 15, top / 15, 855 / 15, 255 / 15));
        top += 285;
    }
    // The last button ends at 1260 + 255 = 1515 twips, above the pane's top at 1560.
    EXPECT_LT(top - 285 + 255, 1560);

    b.open(sample + QStringLiteral("/modUtil.bas"));
    const QString header = QStringLiteral("Function FormatCount(ByVal n As Long) As String");
    b.select(header);
    GoToCode->click();
    EXPECT_NE(vbHost.codeWindow(QStringLiteral("modUtil")), 0u);
    EXPECT_EQ(vbHost.activeWindow(), vbHost.codeWindow(QStringLiteral("modUtil")));
    const int line = vbHost.caretLine(QStringLiteral("modUtil"));
    // The caret sits on the line of the component's code whose text is exactly the selected
    // header.
    EXPECT_EQ(vbHost.component(QStringLiteral("modUtil"))->code().split(QStringLiteral("\r\n")).value(line), header);
    EXPECT_TRUE(b.ports.messageBox.shown.isEmpty());

    // A file of no component of the project: the host's answer is shown, nothing else happens.
    b.open(dataPath("module1.bas"));
    ASSERT_GE(b.List1->count(), 2);
    // Row 1 is chosen because row 0 is "Declarations", which Go to Code ignores.
    b.List1->setCurrentRow(1);
    GM->trigger();
    ASSERT_EQ(b.ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(b.ports.messageBox.shown[0].text.contains(QStringLiteral("belongs to no component")))
        << b.ports.messageBox.shown[0].text.toStdString();
    EXPECT_EQ(b.ports.messageBox.shown[0].title, "Ferngate");
    // The error leaves the host's active window where the previous Go to Code put it.
    EXPECT_EQ(vbHost.activeWindow(), vbHost.codeWindow(QStringLiteral("modUtil")));

    // Detaching the host hides Go to Code and returns the buttons to the 360-twip stand-alone
    // spacing, which puts Done at 1200 again.
    b.form->setHost(nullptr);
    EXPECT_TRUE(GoToCode->isHidden());
    EXPECT_EQ(child<QWidget>(b.form.get(), "Done")->geometry(), QRect(7200 / 15, 1200 / 15, 855 / 15, 255 / 15));
}

// ---- The add-in class ----------------------------------------------------------------------

TEST(FernAddIn, MenuLineOpensTheBrowserAndDisconnectionLeavesItOpen) {
    // Connecting adds one "Ferngate..." menu line handled by the add-in under its connection id;
    // no window exists until the line is clicked.
    vb::testing::ScriptedPorts ports;
    host::SimulatedHost vbHost;
    fern::FernClass addIn;
    vbHost.connectAddIn(addIn);
    EXPECT_EQ(vbHost.menuDump(), "Ferngate...\n");
    host::SimulatedMenuLine* line = vbHost.findLine({"Ferngate..."});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->handlers(), QList<host::EventHandler*>{&addIn});
    EXPECT_EQ(line->connectionIds(), QList<long>{addIn.connectionId()});
    EXPECT_EQ(frmFern::loaded(), nullptr);

    ASSERT_TRUE(vbHost.click({"Ferngate..."}));
    QPointer<frmFern> first = frmFern::loaded();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // The window deletes itself on close, which is why later checks go through a `QPointer`.
    EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
    vbHost.click({"Ferngate..."});
    EXPECT_EQ(frmFern::loaded(), first) << "one browser window at a time";

    // Exit unloads the window and closes its file; the next click loads a new, empty one.
    ports.fileDialog.choose(dataPath("form1.frm"));
    // The handler is called directly; the scripted dialog answer is queued just before it.
    first->Brows_Click();
    EXPECT_TRUE(first->parser().isOpen());
    child<QPushButton>(first, "Done")->click();
    // Closing only schedules deletion; flushing deferred deletes destroys the window, which nulls
    // `first`, so the next click has to create a new window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    vbHost.click({"Ferngate..."});
    QPointer<frmFern> second = frmFern::loaded();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(child<QListWidget>(second, "List1")->count(), 0);
    EXPECT_FALSE(second->parser().isOpen());

    // Disconnecting removes the menu line and its connection but leaves the open window alone.
    vbHost.disconnectAddIn(addIn, host::vbext_dm_UserShutdown);
    EXPECT_TRUE(line->isRemoved());
    EXPECT_EQ(line->connectionCount(), 0);
    EXPECT_EQ(vbHost.menuDump(), "");
    EXPECT_TRUE(second->isVisible()) << "the browser window stays open";
    second->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

// A host whose Add-Ins menu cannot be reached.
class BrokenHost final : public host::HostInstance {
public:
    // Every call for the Add-Ins menu throws error 440; the other accessors return null.
    host::HostSubMenu* AddInMenu() override {
        throw host::HostError(440, QStringLiteral("Automation error"));
    }
    host::HostProject* ActiveProject() override { return nullptr; }
    host::HostFileEvents* FileEventSource() override { return nullptr; }
    host::HostWindows* Windows() override { return nullptr; }
    host::IdeHelper* Ide() override { return nullptr; }
    host::FormHelper* Forms() override { return nullptr; }
    host::PathHelper* Paths() override { return nullptr; }
};

// When connecting throws, the error's text is shown with OK only under the add-in's title, no menu
// line is kept, and a later disconnect throws `VbError`.
TEST(FernAddIn, ConnectionFailureIsShownAndDisconnectReportsIt) {
    vb::testing::ScriptedPorts ports;
    BrokenHost broken;
    fern::FernClass addIn;
    addIn.ConnectAddIn(&broken);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, "Automation error");
    EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbOKOnly);
    EXPECT_EQ(ports.messageBox.shown[0].title, "Ferngate");
    EXPECT_EQ(addIn.menuLine(), nullptr);
    EXPECT_THROW(addIn.DisconnectAddIn(host::vbext_dm_HostShutdown), vb::VbError);
}

} // namespace

// The scripted doubles that command tests rely on: they record, answer from their queues and put
// back the ports in force when they go.
#include "platform/core/vberror.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"

#include <QDialog>
#include <gtest/gtest.h>

using namespace vb;
using namespace vb::testing;

namespace {

// Gives the VbError number thrown by f, or 0 when f returns normally.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

// Each ScriptedPorts installs all its doubles when built and puts back the set it replaced when
// destroyed, so nested ones stack. After inner goes, s's clipboard is back, and after s goes every
// slot equals before.
TEST(ScriptedPorts, InstallForTheirLifetimeAndRestore) {
    const Ports before = ports();
    {
        ScriptedPorts s;
        EXPECT_EQ(ports().messageBox, &s.messageBox);
        EXPECT_EQ(ports().system, &s.system);
        {
            ScriptedPorts inner;
            EXPECT_EQ(ports().clipboard, &inner.clipboard);
        }
        EXPECT_EQ(ports().clipboard, &s.clipboard);
    }
    EXPECT_EQ(ports().messageBox, before.messageBox);
    EXPECT_EQ(ports().fileDialog, before.fileDialog);
    EXPECT_EQ(ports().clipboard, before.clipboard);
    EXPECT_EQ(ports().help, before.help);
    EXPECT_EQ(ports().keys, before.keys);
    EXPECT_EQ(ports().system, before.system);
}

// Queued answers are used first, one per box. With the queue empty, each box answers with its
// default button, so vbAbortRetryIgnore | vbDefaultButton2 gives vbRetry.
TEST(ScriptedPorts, MessageBoxAnswersFromTheQueueThenTheDefaultButton) {
    ScriptedPorts s;
    s.messageBox.answer(vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Delete?"), vbYesNo | vbQuestion, QStringLiteral("T")), vbNo);
    struct Case {
        int style;
        int answer;
    } cases[] = {
        {vbOKOnly, vbOK},
        {vbOKCancel, vbOK},
        {vbOKCancel | vbDefaultButton2, vbCancel},
        {vbAbortRetryIgnore, vbAbort},
        {vbAbortRetryIgnore | vbDefaultButton2, vbRetry},
        {vbAbortRetryIgnore | vbDefaultButton3, vbIgnore},
        {vbYesNoCancel | vbDefaultButton3, vbCancel},
        {vbYesNo | vbDefaultButton2 | vbExclamation, vbNo},
        {vbRetryCancel, vbRetry},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MsgBox(QStringLiteral("x"), c.style), c.answer) << c.style;
    // Every box is recorded, the queued one included: 1 plus the 9 table cases makes 10.
    ASSERT_EQ(s.messageBox.shown.size(), 10);
    EXPECT_EQ(s.messageBox.shown[0].text, QStringLiteral("Delete?"));
    EXPECT_EQ(s.messageBox.shown[0].title, QStringLiteral("T"));
    // icon() takes the icon bits out of the recorded style, here vbQuestion.
    EXPECT_EQ(s.messageBox.shown[0].icon(), int(vbQuestion));
}

TEST(ScriptedPorts, FileDialogChoosesOrCancels) {
    ScriptedPorts s;
    FileDialogRequest r;
    r.title = QStringLiteral("Open Library");
    r.flags = cdlOFNFileMustExist;
    // Queues one chosen file with a 1-based filter index; the result's fileTitle is the last path
    // part, and flags echo the request.
    s.fileDialog.choose(QStringLiteral("/tmp/lib/Default.svl"), 2);
    const FileDialogResult got = ports().fileDialog->show(r);
    EXPECT_EQ(got.fileName, QStringLiteral("/tmp/lib/Default.svl"));
    EXPECT_EQ(got.fileTitle, QStringLiteral("Default.svl"));
    EXPECT_EQ(got.filterIndex, 2);
    EXPECT_EQ(got.flags, long(cdlOFNFileMustExist));

    s.fileDialog.cancel();
    EXPECT_EQ(errorOf([&] { ports().fileDialog->show(r); }), 32755);
    EXPECT_EQ(errorOf([&] { ports().fileDialog->show(r); }), 32755); // empty queue: cancelled
    r.cancelError = false;
    EXPECT_TRUE(ports().fileDialog->show(r).fileName.isEmpty());
    // Every show is recorded, cancels included: one choice and three cancels make 4.
    ASSERT_EQ(s.fileDialog.shown.size(), 4);
    EXPECT_EQ(s.fileDialog.shown[0].title, QStringLiteral("Open Library"));
}

TEST(ScriptedPorts, ClipboardFailsOnDemandAndTellsOfChanges) {
    ScriptedPorts s;
    int changes = 0;
    s.clipboard.setChangedCallback([&] { ++changes; });
    // The text is stored as given, and history keeps it that way; only reading converts each LF,
    // CR or CR LF to CR LF.
    ClipboardSetText(QStringLiteral("a\nb\rc\r\nd"));
    EXPECT_EQ(ClipboardGetText(), QStringLiteral("a\r\nb\r\nc\r\nd")); // line breaks made CR LF
    s.clipboard.externalSet(QStringLiteral("other"));
    // Both the port's own set and externalSet count as changes, but only the port's set enters
    // history.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(s.clipboard.history, QStringList{QStringLiteral("a\nb\rc\r\nd")});

    // failOpen counts down by one per call of any kind: the read and the write each use one and
    // raise 521, and the next call succeeds.
    s.clipboard.failOpen = 2;
    EXPECT_EQ(errorOf([] { ClipboardGetText(); }), 521);
    EXPECT_EQ(errorOf([] { ClipboardSetText(QStringLiteral("x")); }), 521);
    EXPECT_EQ(ClipboardGetText(), QStringLiteral("other")); // the failures are used up
    // failEmpty makes the next clear raise 520 without touching the contents; clears counts only
    // the clear that succeeded.
    s.clipboard.failEmpty = 1;
    EXPECT_EQ(errorOf([] { ClipboardClear(); }), 520);
    EXPECT_EQ(s.clipboard.contents, QStringLiteral("other")); // a failed clear keeps the text
    ClipboardClear();
    EXPECT_TRUE(s.clipboard.contents.isEmpty());
    EXPECT_EQ(s.clipboard.clears, 1);
}

// Each double only records: help calls with owner and command, keys with their wait flag, beeps,
// and pointer values, with the hourglass as 11 and the default as 0. EndProgram throws
// ProgramEnded, and the system double notes the end and its code.
TEST(ScriptedPorts, HelpKeysAndSystemRecord) {
    ScriptedPorts s;
    ports().help->winHelp(HelpRequest{7, QStringLiteral("SCRIV1.HLP"), HELP_QUIT, 0, {}});
    ports().keys->sendKeys(QStringLiteral("+{INSERT}"), false);
    Beep();
    ports().system->setMousePointer(vbHourglass);
    ports().system->setMousePointer(vbDefault);
    ASSERT_EQ(s.help.calls.size(), 1);
    EXPECT_EQ(s.help.calls[0].command, unsigned(HELP_QUIT));
    EXPECT_EQ(s.help.calls[0].owner, 7u);
    EXPECT_EQ(s.keys.sent, QStringList{QStringLiteral("+{INSERT}")});
    EXPECT_EQ(s.keys.waited, QList<bool>{false});
    EXPECT_EQ(s.system.beeps, 1);
    EXPECT_EQ(s.system.pointerHistory, (QList<int>{11, 0}));
    EXPECT_THROW(EndProgram(3), ProgramEnded);
    EXPECT_TRUE(s.system.ended);
    EXPECT_EQ(s.system.endCode, 3);
}

// Scripts queued with then run one per dialog, in order. Once they are used up the fallback runs,
// and with neither the dialog is rejected. The dialog is visible while its script runs and is
// hidden afterwards. A nested ScriptedModal replaces the runner and restores the outer one when it
// goes.
TEST(ScriptedModal, RunsScriptsInOrderThenTheFallbackAndRestores) {
    ModalPort* before = modalPort();
    {
        ScriptedModal modal;
        modal.then([](QDialog* d) {
            d->accept();
            return d->result();
        });
        modal.then([](QDialog*) { return 42; });
        QDialog a;
        a.setWindowTitle(QStringLiteral("First"));
        QDialog b;
        QDialog c;
        bool visibleDuringScript = false;
        EXPECT_EQ(execModal(&a), QDialog::Accepted);
        EXPECT_EQ(execModal(&b), 42);
        modal.setFallback([&](QDialog* d) {
            visibleDuringScript = d->isVisible();
            return 7;
        });
        EXPECT_EQ(execModal(&c), 7);
        EXPECT_TRUE(visibleDuringScript);
        EXPECT_FALSE(c.isVisible()); // hidden again afterwards
        EXPECT_EQ(modal.titles.first(), QStringLiteral("First"));
        EXPECT_EQ(modal.results, (QList<int>{QDialog::Accepted, 42, 7}));
        EXPECT_EQ(modal.shown.size(), 3);
        EXPECT_EQ(modal.classNames.first(), QStringLiteral("QDialog"));
        {
            ScriptedModal inner; // no script: the dialog is rejected
            EXPECT_EQ(execModal(&a), QDialog::Rejected);
        }
        EXPECT_EQ(modalPort(), &modal);
    }
    EXPECT_EQ(modalPort(), before);
}

} // namespace

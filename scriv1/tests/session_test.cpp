// The commands of the fragment library, run with scripted dialogs and a recording stand-in for
// the windows.
#include "platform/core/paths.h"
#include "platform/core/vberror.h"
#include "platform/testing/scripted_ports.h"
#include "scriv1/library/session.h"
#include "scriv1/library/settings.h"
#include "scriv1/shell/report.h"
#include "test_util.h"

#include <QFileInfo>
#include <functional>

using namespace scriv1;
using namespace scriv1::testing;

namespace {

// Tests the Session commands end to end against a real library file in a temporary folder.
// ScriptedPorts supplies queued answers and file choices for message boxes and file dialogs, holds
// the clipboard, and records what was shown and whether the program ended. RecordingUi records
// each window call by name. Each test selects titles by name and runs commands in the order a user
// would. It then checks the file bytes, the listed titles, the status text, the messages and the
// window calls.
class RecordingUi : public Ui {
public:
    void titlesChanged() override { calls << "titles"; }
    void statusChanged() override { calls << "status"; }
    void showMain() override { calls << "main"; }
    void showStore() override {
        calls << "store";
        if (onStore)
            onStore();
    }
    void hideStore() override { calls << "hideStore"; }
    void unloadStore() override { calls << "unloadStore"; }
    void showPreview() override { calls << "preview"; }
    void showClipboard() override { calls << "clipboard"; }
    QStringList calls;
    std::function<void()> onStore;
};

// A current library in a temporary folder, with the scripted ports and a session over it.
class Commands : public ::testing::Test {
protected:
    // The settings keys must exist before the current library is set. The file holds Sort first
    // and Empty second. Sort's first code line ends in three spaces, so tests can tell trimmed
    // code from raw code. Empty has an empty description and one empty code line.
    void SetUp() override {
        createSettingsKeys();
        lib = dir.path("code.svl");
        writeBytes(lib, kHeader + "Start=Sort\r\nsorts\r\nTime=1/1/96\r\nline 1   \r\nline 2\r\nEnd=Sort\r\n"
                                  "Start=Empty\r\n\r\nTime=1/2/96\r\n\r\nEnd=Empty\r\n");
        setCurrentLibrary(lib);
        session.setUi(&ui);
        session.FillList();
        // The calls made by the first FillList are dropped, so each test sees only the calls its
        // own commands make.
        ui.calls.clear();
    }
    // Selects by list position; a title that is not listed gives index -1.
    void select(const QString& title) { session.select(int(session.titles().indexOf(title))); }
    QStringList texts() const {
        QStringList t;
        // Texts of every message box shown so far, in order.
        for (const auto& m : ports.messageBox.shown)
            t << m.text;
        return t;
    }

    // Members are built in this order and destroyed in reverse, so the ui whose address the
    // session receives outlives the session.
    TempFolder dir;
    vb::testing::ScriptedPorts ports;
    RecordingUi ui;
    Session session;
    QString lib;
};

// The file holds Sort before Empty, so the list order comes from sorting. A second FillList drops
// the selection and clears listText.
TEST_F(Commands, FillListSortsAndLeavesNothingSelected) {
    EXPECT_EQ(session.titles(), (QStringList{"Empty", "Sort"}));
    select("Sort");
    session.FillList();
    EXPECT_EQ(session.selectedIndex(), -1);
    EXPECT_EQ(session.listText(), "");
}

// A missing library is reported as an error raised inside FillList: one critical box whose text
// wraps the file-not-found description, after which the program ends.
TEST_F(Commands, FillListOfAMissingFileShowsTheReport) {
    QFile::remove(lib);
    EXPECT_THROW(session.FillList(), vb::ProgramEnded);
    EXPECT_EQ(texts(),
              QStringList{QStringLiteral("Sub FillList has returned the following error message: ") +
                          vb::errorDescription(vb::errFileNotFound) +
                          QStringLiteral(". Please record this error message along with what you were "
                                         "doing when it happened and report it.")});
    EXPECT_EQ(ports.messageBox.shown[0].icon(), vb::vbCritical);
}

// With no current library, neither answer opens the store window. Each round queues one answer and
// checks the question that was asked.
TEST_F(Commands, StoreWithoutLibraryAsksAndNeverOpensTheWindow) {
    setCurrentLibrary(QString());
    for (int answer : {vb::vbNo, vb::vbYes}) {
        ports.messageBox.answer(answer);
        session.Store();
        EXPECT_EQ(ports.messageBox.shown.last().text,
                  "There is no file open, would you like to create a new file?");
        EXPECT_EQ(ports.messageBox.shown.last().style, vb::vbYesNo | vb::vbQuestion);
        EXPECT_FALSE(ui.calls.contains("store"));
    }
    ASSERT_EQ(ports.fileDialog.shown.size(), 1); // Yes led to the new-library dialog (cancelled)
    EXPECT_EQ(ports.fileDialog.shown[0].title, "New Code Library");
}

// The clipboard text loses its leading spaces and its trailing blank tail but keeps its last line
// end, so "   x = 1\r\n   " becomes "x = 1\r\n". The title typed earlier is cleared.
TEST_F(Commands, StoreTakesTheClipboardOrAsks) {
    ports.clipboard.contents = QStringLiteral("   x = 1\r\n   ");
    session.store.title = "old";
    session.Store();
    EXPECT_EQ(session.store.code, "x = 1\r\n");
    EXPECT_EQ(session.store.title, "");
    EXPECT_EQ(session.store.helpTopic, 50);
    EXPECT_EQ(session.store.caption, kStoreCaption);
    EXPECT_EQ(ui.calls, QStringList{"store"});

    // A clipboard holding only spaces counts as empty. No then shows nothing, and Yes opens the
    // window with empty code.
    ports.clipboard.contents = QStringLiteral("     ");
    ports.messageBox.answer(vb::vbNo);
    ui.calls.clear();
    session.Store();
    EXPECT_EQ(texts().last(), "There is no text on the clipboard. Do you want to enter the code yourself?");
    EXPECT_TRUE(ui.calls.isEmpty());
    ports.messageBox.answer(vb::vbYes);
    session.Store();
    EXPECT_EQ(session.store.code, "");
    EXPECT_EQ(ui.calls, QStringList{"store"});
}

TEST_F(Commands, OkChecksTheTitle) {
    // Titles are trimmed before they are checked and stored, and they are compared with letter
    // case, so "  Sort  " clashes with Sort but "sort" does not.
    struct Case {
        const char* typed;
        const char* message; // empty: stored
        const char* stored;
    } cases[] = {
        {"   ", "You must enter a title", ""},
        {"", "You must enter a title", ""},
        {"Sort", "'Sort' has already been used. Try another title.", ""},
        {"  Sort  ", "'Sort' has already been used. Try another title.", ""},
        {"  New one ", "", "New one"},
        {"sort", "", "sort"}, // letter case makes another title
    };
    for (const Case& c : cases) {
        // Read again each round, because every accepted case appends a block.
        const QByteArray before = readBytes(lib);
        // The fields are reset so nothing from an earlier case carries over.
        session.store = StoreFields{};
        session.store.title = QString::fromUtf8(c.typed);
        session.store.code = "code";
        ui.calls.clear();
        // Counted so that a refusal can be shown to add exactly one message.
        const int shownBefore = int(ports.messageBox.shown.size());
        const bool ok = session.cmdOK();
        EXPECT_EQ(ok, *c.message == 0) << c.typed;
        if (*c.message) {
            ASSERT_EQ(ports.messageBox.shown.size(), shownBefore + 1);
            EXPECT_EQ(texts().last(), QString::fromUtf8(c.message));
            EXPECT_EQ(readBytes(lib), before);
            EXPECT_TRUE(ui.calls.isEmpty()) << "the window stays open";
        } else {
            // On success the store window closes, the main window shows and the list refreshes, in
            // that order. The new block is appended at the end of the file under the trimmed
            // title.
            EXPECT_EQ(ui.calls, (QStringList{"hideStore", "main", "titles"}));
            EXPECT_TRUE(session.titles().contains(QString::fromUtf8(c.stored)));
            EXPECT_TRUE(readBytes(lib).endsWith("\r\ncode\r\nEnd=" + QByteArray(c.stored) + "\r\n"));
        }
    }
}

// Edit loads the block with trailing spaces cut from its code lines, the edit caption and help
// topic 70. Accepting it unchanged removes the old block and appends a new one at the end with a
// fresh time line. Empty then comes first, the title is not doubled, and the caption and status
// return to their defaults.
TEST_F(Commands, EditingUnchangedReplacesTheBlockWithoutGrowing) {
    select("Sort");
    session.Edit();
    EXPECT_EQ(session.store.caption, kEditCaption);
    EXPECT_EQ(session.store.helpTopic, 70);
    EXPECT_EQ(session.store.title, "Sort");
    EXPECT_EQ(session.store.code, "line 1\r\nline 2\r\n");
    EXPECT_EQ(session.store.description, "sorts");
    ASSERT_TRUE(session.cmdOK());
    EXPECT_EQ(session.store.caption, kStoreCaption);
    EXPECT_EQ(session.titles(), (QStringList{"Empty", "Sort"}));
    EXPECT_EQ(session.statusText, kTitle);
    const QByteArray after = readBytes(lib);
    EXPECT_TRUE(after.startsWith(kHeader + "Start=Empty\r\n")) << "moved to the end";
    EXPECT_TRUE(after.endsWith("\r\nline 1\r\nline 2\r\nEnd=Sort\r\n")) << after.constData();
    EXPECT_FALSE(after.contains("Time=1/1/96")) << "a new time line";
}

// A clash with another block's title and a blank title are both refused, in that order. Cancel
// then unloads the window, restores the store caption and leaves the file untouched.
TEST_F(Commands, EditingToATitleOfAnotherFragmentIsRefusedAndCancelLosesNothing) {
    const QByteArray before = readBytes(lib);
    select("Sort");
    session.Edit();
    session.store.title = "Empty";
    EXPECT_FALSE(session.cmdOK());
    session.store.title = "  ";
    EXPECT_FALSE(session.cmdOK());
    session.cmdCancel();
    EXPECT_EQ(readBytes(lib), before);
    EXPECT_EQ(session.store.caption, kStoreCaption);
    EXPECT_TRUE(ui.calls.contains("unloadStore"));
    EXPECT_EQ(texts(),
              (QStringList{"'Empty' has already been used. Try another title.", "You must enter a title"}));
}

TEST_F(Commands, OkRefusesTextOutsideTheCodePageAndTheWindowStaysOpen) {
    const QByteArray before = readBytes(lib);
    // Each case puts a character the code page cannot hold into one field. The refusal must name
    // it (for the two-character title, the first one), and the window must stay open.
    const struct {
        bool editing;
        QString title, description, code;
        QString named;
    } cases[] = {
        {false, QStringLiteral("\u65e5\u672c"), {}, "x", QStringLiteral("\u65e5")},
        {false, "T", QStringLiteral("\u2192"), "x", QStringLiteral("\u2192")},
        {true, "Sort", {}, QStringLiteral("line \u4e2d"), QStringLiteral("\u4e2d")},
    };
    for (const auto& c : cases) {
        select("Sort");
        if (c.editing)
            session.Edit();
        session.store.title = c.title;
        session.store.description = c.description;
        session.store.code = c.code;
        ui.calls.clear();
        EXPECT_FALSE(session.cmdOK());
        ASSERT_FALSE(texts().isEmpty());
        EXPECT_TRUE(texts().last().contains(c.named)) << texts().last().toStdString();
        EXPECT_TRUE(ui.calls.isEmpty()) << "the window stays open";
        session.cmdCancel();
    }
    // No refused case may have written anything to the file.
    EXPECT_EQ(readBytes(lib), before);
}

// Renaming replaces the old block: only the new title is listed, and it holds the new code.
TEST_F(Commands, EditingUnderANewTitleRenames) {
    select("Sort");
    session.Edit();
    session.store.title = "Sorting";
    session.store.code = "new\r\n";
    ASSERT_TRUE(session.cmdOK());
    EXPECT_EQ(session.titles(), (QStringList{"Empty", "Sorting"}));
    EXPECT_EQ(findFragment(lib, "Sorting").fragment.code, "new\r\n");
}

// With nothing selected, each command says so in an OK-only information box and opens no dialog.
// Both forms of Copy share one message.
TEST_F(Commands, EditAndRetrieveMessages) {
    session.Edit();
    session.Retrieve();
    session.Preview();
    session.Copy(false);
    session.Copy(true);
    EXPECT_EQ(texts(),
              (QStringList{"You must select an item to edit.", "You must select an item to retrieve.",
                           "You must select an item to preview.", "You must select an item to copy.",
                           "You must select an item to copy."}));
    EXPECT_TRUE(ports.fileDialog.shown.isEmpty());
    for (const auto& m : ports.messageBox.shown) {
        EXPECT_EQ(m.style, vb::vbOKOnly | vb::vbInformation);
        EXPECT_EQ(m.title, "Scrivane 1.0");
    }
}

// Retrieve gives the code with trailing spaces cut and CR LF endings. Empty's single empty code
// line still yields "\r\n".
TEST_F(Commands, RetrievePutsTrimmedCodeOnTheClipboard) {
    const struct {
        const char* title;
        const char* code;
    } cases[] = {{"Sort", "line 1\r\nline 2\r\n"}, {"Empty", "\r\n"}};
    for (const auto& c : cases) {
        select(c.title);
        session.Retrieve();
        EXPECT_EQ(ports.clipboard.contents, QString::fromUtf8(c.code));
        EXPECT_EQ(texts().last(), QString::fromUtf8(c.title) + " is on the clipboard ready to paste.");
    }
}

// The title is selected first, then the file is cut back to its header. The double period comes
// from the description ending in a period before the report adds its own.
TEST_F(Commands, RetrieveOfATitleNoLongerInTheFileEndsTheProgram) {
    select("Sort");
    writeBytes(lib, kHeader);
    EXPECT_THROW(session.Retrieve(), vb::ProgramEnded);
    EXPECT_EQ(texts(),
              QStringList{"Sub Retrieve has returned the following error message: Can't find selected code.. "
                          "Please record this error message along with what you were doing when it "
                          "happened and report it."});
    EXPECT_TRUE(ports.system.ended);
}

// Unlike Edit and Retrieve, Preview keeps the code lines as they stand, trailing spaces included,
// and it takes the date from the time line.
TEST_F(Commands, PreviewShowsTheBlockAsItStands) {
    select("Sort");
    session.Preview();
    EXPECT_EQ(ui.calls, QStringList{"preview"});
    EXPECT_EQ(session.preview.title, "Sort");
    EXPECT_EQ(session.preview.description, "sorts");
    EXPECT_EQ(session.preview.date, "1/1/96");
    EXPECT_EQ(session.preview.code, "line 1   \r\nline 2\r\n");
}

TEST_F(Commands, PreviewFailures) {
    // A header-only file fails while the title is being searched for. A block without its end line
    // fails by reading past the file's end inside Preview.
    const struct {
        QByteArray file;
        QString where;
        QString text;
    } cases[] = {
        {kHeader, "While finding the code Scrivane", "End of file reached."},
        {kHeader + "Start=Sort\r\nd\r\nTime=t\r\ncode\r\n", "Sub Preview",
         vb::errorDescription(vb::errInputPastEnd)},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh ScriptedPorts, which is expected to receive exactly one report.
        vb::testing::ScriptedPorts local;
        // Sort is selected from the list loaded in SetUp before the file is replaced.
        select("Sort");
        writeBytes(lib, c.file);
        EXPECT_THROW(session.Preview(), vb::ProgramEnded);
        ASSERT_EQ(local.messageBox.shown.size(), 1);
        EXPECT_EQ(local.messageBox.shown[0].text, errorReportText(c.where, c.text));
    }
}

TEST_F(Commands, DeleteRemovesTheSelectedBlockAndResetsTheStatus) {
    // A click shows the title in the status. Delete puts the status back and refreshes the list,
    // and deleting the last block leaves only the header.
    session.lstTitlesClick(int(session.titles().indexOf("Sort")));
    EXPECT_EQ(session.statusText, "Sort");
    session.Delete();
    EXPECT_EQ(session.titles(), QStringList{"Empty"});
    EXPECT_EQ(session.statusText, kTitle);
    select("Empty");
    session.Delete();
    EXPECT_EQ(readBytes(lib), kHeader);
    EXPECT_TRUE(session.titles().isEmpty());
}

// Delete with no selection writes nothing and keeps both titles.
TEST_F(Commands, DeleteWithNothingSelectedChangesNothing) {
    const QByteArray before = readBytes(lib);
    session.Delete();
    EXPECT_EQ(readBytes(lib), before);
    EXPECT_EQ(session.titles().size(), 2);
}

// Sort's block has no end line. Delete removes it up to the next Start= line without any message,
// and Empty is left whole.
TEST_F(Commands, DeleteRemovesABlockWithoutItsEndUpToTheNextTitle) {
    select("Sort");
    writeBytes(
        lib, kHeader + "Start=Sort\r\nd\r\nTime=t\r\ncode\r\nStart=Empty\r\n\r\nTime=u\r\n\r\nEnd=Empty\r\n");
    session.Delete();
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(readBytes(lib), kHeader + "Start=Empty\r\n\r\nTime=u\r\n\r\nEnd=Empty\r\n");
    EXPECT_EQ(session.titles(), QStringList{"Empty"});
}

// Adds a header-only library to copy into and a text file that is not a library.
class CopyCommand : public Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        other = dir.path("other.svl");
        writeBytes(other, kHeader);
        notLib = dir.path("notes.txt");
        writeBytes(notLib, "just notes\r\n");
    }
    QString other, notLib;
};

// New, Open and Copy To start where the user keeps libraries: beside the current one, else in
// scriv1's data folder; never in the program's folder.
TEST_F(CopyCommand, LibraryDialogsStartBesideTheCurrentLibraryElseInTheDataFolder) {
    const QString here = QFileInfo(lib).absolutePath();
    const QString data = vb::dataFolder(QStringLiteral("scriv1"));
    const struct {
        const char* name;
        QString current;
        QString folder;
    } cases[] = {
        {"the current library's folder", lib, here},
        {"no current library", QString(), data},
        {"a current library whose folder is gone", dir.path("gone/old.svl"), data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder in the "gone" case is never created.
        setCurrentLibrary(c.current);
        ports.fileDialog.shown.clear();
        select("Sort");
        session.Copy(false); // cancelled: the queue is empty
        session.OpenLib();
        session.NewLib();
        ASSERT_EQ(ports.fileDialog.shown.size(), 3);
        for (const auto& r : ports.fileDialog.shown)
            EXPECT_EQ(r.initDir, c.folder) << r.title.toStdString();
        EXPECT_TRUE(QFileInfo(c.folder).isDir());
        EXPECT_NE(c.folder, vb::programFolder());
    }
}

// Copying writes the block to the target with its original time line and its code trimmed of
// trailing spaces, adding nothing else. The current library and the list stay as they were, and
// nothing is said.
TEST_F(CopyCommand, CopyKeepsTheTimeLineAndDoesNotGrow) {
    select("Sort");
    ports.fileDialog.choose(other);
    session.Copy(false);
    ASSERT_EQ(ports.fileDialog.shown.size(), 1);
    const auto& r = ports.fileDialog.shown[0];
    EXPECT_EQ(r.title, "Scrivane Library");
    EXPECT_EQ(r.flags, 38924);
    EXPECT_EQ(r.filter, "Scrivane Libraries (*.svl)|*.svl|");
    EXPECT_TRUE(r.cancelError);
    EXPECT_EQ(readBytes(other),
              kHeader + "Start=Sort\r\nsorts\r\nTime=1/1/96\r\nline 1\r\nline 2\r\nEnd=Sort\r\n");
    EXPECT_EQ(session.titles(), (QStringList{"Empty", "Sort"}));
    EXPECT_TRUE(texts().isEmpty());
}

// Each move removes the block from the current library, so after both moves only the header
// remains.
TEST_F(CopyCommand, MoveRemovesFromTheCurrentLibrary) {
    select("Empty");
    ports.fileDialog.choose(other);
    session.Copy(true);
    EXPECT_EQ(readTitles(other), QStringList{"Empty"});
    EXPECT_EQ(session.titles(), QStringList{"Sort"});
    select("Sort");
    ports.fileDialog.choose(other);
    session.Copy(true);
    EXPECT_EQ(readBytes(lib), kHeader);
    EXPECT_TRUE(session.titles().isEmpty());
}

// Each non-library choice gives a message and reopens the dialog. Cancel then ends the copy
// quietly without ending the program. The second half shows that a good choice after a bad one
// still copies.
TEST_F(CopyCommand, NotALibraryAsksAgainUntilCancelled) {
    select("Sort");
    const QByteArray before = readBytes(lib);
    ports.fileDialog.choose(notLib);
    ports.fileDialog.choose(notLib);
    ports.fileDialog.cancel();
    session.Copy(true);
    EXPECT_EQ(ports.fileDialog.shown.size(), 3);
    EXPECT_EQ(texts(), (QStringList{"This file isn't a Scrivane library. Select another flie.",
                                    "This file isn't a Scrivane library. Select another flie."}));
    EXPECT_EQ(readBytes(lib), before);
    EXPECT_FALSE(ports.system.ended);

    ports.fileDialog.choose(notLib);
    ports.fileDialog.choose(other);
    session.Copy(false);
    EXPECT_EQ(readTitles(other), QStringList{"Sort"});
}

// Three copies are refused, each leaving the bytes of both files as they were: into the current
// library itself, into a library that already holds the title, and of a title missing from the
// current library.
TEST_F(CopyCommand, RefusalsChangeNothing) {
    const struct {
        const char* title;
        QString target;
        const char* message;
    } cases[] = {
        {"Sort", QString(), "The code already exists in this file."}, // the current library itself
        {"Sort", QStringLiteral("other"), "The code already exists in this file."},
        {"Gone", QStringLiteral("other"), "Can't find selected code."},
    };
    // other already holds a Sort block, so copying Sort there clashes.
    writeBytes(other, kHeader + "Start=Sort\r\n\r\nTime=t\r\n\r\nEnd=Sort\r\n");
    for (const auto& c : cases) {
        session.selectTitle(QString::fromUtf8(c.title));
        const QByteArray before = readBytes(lib), otherBefore = readBytes(other);
        // A null target means the current library.
        ports.fileDialog.choose(c.target.isNull() ? lib : other);
        session.Copy(true);
        EXPECT_EQ(texts().last(), QString::fromUtf8(c.message));
        EXPECT_EQ(readBytes(lib), before);
        EXPECT_EQ(readBytes(other), otherBefore);
    }
}

// The start line carries trailing spaces that the list drops. Moving the block into its own
// library is refused, and the block must survive with its code.
TEST_F(CopyCommand, MovingAHandMadeTitleWithinItsOwnLibraryLosesNothing) {
    writeBytes(lib, kHeader + "Start=Pad   \r\nd\r\nTime=t\r\ncode\r\nEnd=Pad\r\n");
    session.FillList();
    select("Pad");
    ports.fileDialog.choose(lib);
    session.Copy(true);
    EXPECT_EQ(texts().last(), "The code already exists in this file.");
    EXPECT_EQ(findFragment(lib, "Pad").fragment.code, "code\r\n");
}

// A new path gets only the header and becomes the current library. The status names it by file
// name alone.
TEST_F(Commands, NewLibCreatesOrOpens) {
    const QString fresh = dir.path("Fresh.svl");
    ports.fileDialog.choose(fresh);
    session.NewLib();
    ASSERT_EQ(ports.fileDialog.shown.size(), 1);
    EXPECT_EQ(ports.fileDialog.shown[0].title, "New Code Library");
    EXPECT_EQ(ports.fileDialog.shown[0].flags, 43012);
    EXPECT_EQ(ports.fileDialog.shown[0].fileName, "Default.svl");
    EXPECT_EQ(readBytes(fresh), kHeader);
    EXPECT_EQ(Code(), fresh);
    EXPECT_EQ(session.statusText, "Created Fresh.svl.");
    EXPECT_TRUE(session.titles().isEmpty());
}

TEST_F(Commands, NewLibOnAnExistingFileAsks) {
    // The current library is Fresh.svl, and the dialog then picks code.svl, which exists. Yes
    // opens it, Cancel keeps Fresh.svl, and No reopens the dialog, where the second pick is
    // cancelled. The existing file is never rewritten.
    writeBytes(dir.path("Fresh.svl"), kHeader);
    struct Case {
        QList<int> answers;
        int dialogs;
        QString status;
    } cases[] = {
        {{vb::vbYes}, 1, "Opened code.svl."},
        {{vb::vbCancel}, 1, kTitle},
        {{vb::vbNo, vb::vbCancel}, 2, kTitle}, // No shows the dialog again
    };
    for (const Case& c : cases) {
        // Each case gets its own ScriptedPorts and resets the status and the current library.
        vb::testing::ScriptedPorts local;
        session.statusText = kTitle;
        setCurrentLibrary(dir.path("Fresh.svl"));
        for (int i = 0; i < c.dialogs; ++i)
            local.fileDialog.choose(lib);
        for (int a : c.answers)
            local.messageBox.answer(a);
        const QByteArray before = readBytes(lib);
        session.NewLib();
        EXPECT_EQ(local.fileDialog.shown.size(), c.dialogs);
        for (const auto& r : local.fileDialog.shown)
            EXPECT_EQ(r.fileName, "Default.svl");
        EXPECT_EQ(local.messageBox.shown[0].text, "This file already exists. Do you want to open it?");
        EXPECT_EQ(local.messageBox.shown[0].style, vb::vbYesNoCancel | vb::vbQuestion);
        EXPECT_EQ(readBytes(lib), before);
        // Only Yes changes the current library.
        EXPECT_EQ(Code(), c.answers[0] == vb::vbYes ? lib : dir.path("Fresh.svl"));
        EXPECT_EQ(session.statusText, c.status);
    }
}

TEST_F(Commands, OpenLibTestsTheFile) {
    // A .svl name is not enough, because the file's content is tested. A refusal leaves the
    // current library as it was.
    const QString notes = dir.path("notes.svl");
    writeBytes(notes, "not a library\r\n");
    ports.fileDialog.choose(notes);
    session.OpenLib();
    EXPECT_EQ(texts(), QStringList{"This is not a Scrivane Library"});
    EXPECT_EQ(Code(), lib);
    EXPECT_EQ(ports.fileDialog.shown[0].title, "Open Library");
    EXPECT_EQ(ports.fileDialog.shown[0].flags, 38924);

    const QString other = dir.path("Other.svl");
    writeBytes(other, kHeader + "Start=X\r\n\r\nTime=t\r\n\r\nEnd=X\r\n");
    ports.fileDialog.choose(other);
    session.OpenLib();
    EXPECT_EQ(Code(), other);
    EXPECT_EQ(session.statusText, "Opened Other.svl.");
    EXPECT_EQ(session.titles(), QStringList{"X"});

    session.OpenLib(); // cancelled: nothing changes, nothing said
    EXPECT_EQ(Code(), other);
    EXPECT_EQ(texts().size(), 1);
}

// mainLoad runs the given callback and lists titles only when the current library exists. When the
// library is gone the list stays empty and, unlike FillList, nothing is reported.
TEST_F(Commands, MainLoadListsOnlyAnExistingLibrary) {
    Session fresh;
    bool placed = false;
    fresh.mainLoad([&] { placed = true; });
    EXPECT_TRUE(placed);
    EXPECT_EQ(fresh.titles().size(), 2);
    QFile::remove(lib);
    Session gone;
    gone.mainLoad([] {});
    EXPECT_TRUE(gone.titles().isEmpty());
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

TEST_F(Commands, ClipboardViewer) {
    const struct {
        QString clip;
        bool shown;
    } cases[] = {{QString(), false}, {QStringLiteral("   "), true}, {QStringLiteral("a\nb"), true}};
    for (const auto& c : cases) {
        ui.calls.clear();
        ports.clipboard.contents = c.clip;
        session.ClipboardContents(QStringLiteral("Sub mnuView_ClipboardContents_Click"));
        EXPECT_EQ(ui.calls.contains("clipboard"), c.shown);
        if (c.shown)
            EXPECT_EQ(session.clipboard.text, vb::toCrLf(c.clip));
        else
            EXPECT_EQ(texts().last(), "There is no text on the clipboard.");
    }
}

} // namespace

// The main window, the watcher, the picker and the about box, with scripted ports and a scripted
// modal runner.
#include "platform/testing/qt_test_app.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"
#include "sorrelbin/core/programfolder.h"
#include "sorrelbin/windows/form1.h"
#include "sorrelbin/windows/form2.h"
#include "sorrelbin/windows/form3.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace sorrelbin;

namespace {

VBSUITE_QT_TEST_APPLICATION("sorrelbin_windows_tests");

// Gives back a marker instead of empty bytes when the file can't be opened, so a missing file
// fails a comparison against any expected content, empty content included, and the failure shows
// why.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncate makes a rewrite replace the whole file. A failed open records a fatal failure and
// returns from this helper only, so the calling test keeps running.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Each test gets a fresh temporary program folder, its own scripted ports and modal runner, and a
// started main window; form is declared last, so it is built after the other members and destroyed
// before them.
class WindowTest : public ::testing::Test {
protected:
    // The files must exist and the clipboard must hold text before Start, because Start lists the
    // folder and reads the clipboard; the first test checks both results.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path();
        SeedProgramFolder(folder);
        // Snippet file layout as the window reads it: name line, description line, blank line,
        // then the code. Here the name is "loops", the description "For loops", and Get Code puts
        // only "For i = 1 To 3\r\nNext\r\n" on the clipboard.
        writeBytes(path("loops.txt"), "loops\r\nFor loops\r\n\r\nFor i = 1 To 3\r\nNext\r\n");
        // Sits beside the seeded help.txt, and the picker lists both names with Help.txt first, so
        // the names differ by case only. The Help menu shows other text, not this file's.
        writeBytes(path("Help.txt"), "Help\r\nnot the program's\r\n\r\nx\r\n");
        // Outside the default "*.txt" filter, so it shows in the picker only once the type box
        // switches to every file.
        writeBytes(path("notes.doc"), "doc\r\n");
        // Set before Start so the pane starts as "on the clipboard" and the caption as "(full)".
        ports.clipboard.contents = QStringLiteral("on the clipboard");
        form = std::make_unique<Form1>(s);
        form->Start(folder);
    }
    // The window goes first, while the ports, modal runner and snippets are still alive.
    void TearDown() override { form.reset(); }

    // Names with a slash, such as "more/deep.txt", reach into sub-folders.
    QString path(const QString& name) const { return folder + u'/' + name; }
    // Null once the program has quit.
    Form2* picker() const { return form->picker(); }
    // Another program puts text on the clipboard; the window hears of it through the change signal.
    void otherProgramCopies(const QString& text) {
        ports.clipboard.externalSet(text);
        // Delivers the change notification before the caller checks the pane.
        QCoreApplication::processEvents();
    }
    // Null when the dialog is not a picker, such as the about box.
    static Form2* asPicker(QDialog* d) { return qobject_cast<Form2*>(d); }
    static void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    // Focus moves only inside the active window.
    static void activate(QWidget* w) {
        w->activateWindow();
        QCoreApplication::processEvents();
        // activateWindow only asks the window system; setting the active window directly lets the
        // focus and key steps run even where that request is not granted.
        QApplication::setActiveWindow(w);
        EXPECT_EQ(QApplication::activeWindow(), w);
    }

    // Removed with everything in it when the fixture ends.
    QTemporaryDir dir;
    QString folder;
    // The scripted clipboard, message box, keys and system; tests set failures and answers on it
    // and read back what was shown or sent.
    vb::testing::ScriptedPorts ports;
    // Each then() queues one action for the next modal dialog; results and shown record what ran,
    // in order.
    vb::testing::ScriptedModal modal;
    // Shared state the windows fill in, such as the folders, the loaded snippet and the last file
    // error; declared before form so it outlives the window built with it.
    Snippets s;
    std::unique_ptr<Form1> form;
};

// The two lists differ: Quick Open shows Help.txt and loops.txt, while the hidden picker shows
// exactly four text files, help.txt and readme.txt included. PickerFolder carries a trailing slash
// that ProgramFolder lacks.
TEST_F(WindowTest, StartShowsTheClipboardAndListsTheProgramFolder) {
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sorrelbin (full)"));
    EXPECT_EQ(form->paneText(), QStringLiteral("on the clipboard"));
    EXPECT_EQ(form->RichTextBox1->toPlainText(), QStringLiteral("on the clipboard"));
    EXPECT_EQ(form->quickOpenEntries(),
              (QStringList{QStringLiteral("Help.txt"), QStringLiteral("loops.txt")}));
    ASSERT_NE(picker(), nullptr);
    EXPECT_FALSE(picker()->isVisible());
    EXPECT_EQ(s.ProgramFolder, folder);
    EXPECT_EQ(s.PickerFolder, folder + u'/');
    EXPECT_EQ(picker()->Label1->text(), folder);
    EXPECT_EQ(picker()->Text1->text(), QStringLiteral("*.txt"));
    EXPECT_EQ(picker()->fileNames(),
              (QStringList{QStringLiteral("Help.txt"), QStringLiteral("help.txt"),
                           QStringLiteral("loops.txt"), QStringLiteral("readme.txt")}));
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 1000);
    // Each control and menu is found by object name, and the name is printed with any failure.
    for (const char* name :
         {"RichTextBox1", "List1", "Command1", "Command2", "Command3", "Label3", "Label4", "StatusBar1",
          "mnuFile", "mnuExit", "mnuClear", "mnuHelp", "mnuContents", "mnuAbout"})
        EXPECT_NE(form->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(WindowTest, TheWatcherFollowsTheClipboard) {
    otherProgramCopies(QStringLiteral("Dim x As Integer\r\n"));
    EXPECT_EQ(form->paneText(), QStringLiteral("Dim x As Integer\r\n"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sorrelbin (full)"));

    // A picture, not text: no text on the clipboard.
    otherProgramCopies(QString());
    EXPECT_EQ(form->paneText(), QString());
    // With no text the pane is emptied and the caption switches to "(empty)".
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sorrelbin (empty)"));

    // Text typed into the pane goes at the next tick when the clipboard holds other text.
    otherProgramCopies(QStringLiteral("clip"));
    // Typing changes the pane at once; only the tick compares it with the clipboard and puts
    // "clip" back.
    form->RichTextBox1->setPlainText(QStringLiteral("typed"));
    EXPECT_EQ(form->paneText(), QStringLiteral("typed"));
    form->Timer1_Timer();
    EXPECT_EQ(form->paneText(), QStringLiteral("clip"));
    EXPECT_EQ(form->RichTextBox1->toPlainText(), QStringLiteral("clip"));

    // Enter is discarded in the pane.
    QTest::keyClick(form->RichTextBox1, Qt::Key_Return);
    EXPECT_EQ(form->RichTextBox1->toPlainText(), QStringLiteral("clip"));
}

// A desktop that never signals a change is still followed at the next tick.
TEST_F(WindowTest, TheWatcherFollowsADesktopThatNeverSignals) {
    // Removing the change hook leaves Timer1_Timer to find each new text.
    ports.clipboard.changed = nullptr;
    const struct {
        const char* clipboard;
        const char* caption;
    } cases[] = {
        {"Copied in silence\r\n", "Sorrelbin (full)"}, {"", "Sorrelbin (empty)"}, {"x", "Sorrelbin (full)"}};
    for (const auto& c : cases) {
        ports.clipboard.contents = QString::fromUtf8(c.clipboard);
        // No notification arrives here, so the direct tick below is what updates the pane.
        QCoreApplication::processEvents();
        form->Timer1_Timer();
        EXPECT_EQ(form->paneText(), QString::fromUtf8(c.clipboard));
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
    }
}

TEST_F(WindowTest, AClipboardThatCannotBeOpenedIsReportedAndTriedAgain) {
    // The next open fails: the change is reported once and the pane keeps the old text; the
    // following tick opens the clipboard and catches up without a second message.
    ports.clipboard.failOpen = 1;
    otherProgramCopies(QStringLiteral("new text"));
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, QStringLiteral("Can't open clipboard."));
    EXPECT_EQ(ports.messageBox.shown[0].title, QStringLiteral("Error"));
    EXPECT_EQ(form->paneText(), QStringLiteral("on the clipboard"));
    form->Timer1_Timer();
    EXPECT_EQ(form->paneText(), QStringLiteral("new text"));
    EXPECT_EQ(ports.messageBox.shown.size(), 1);
}

TEST_F(WindowTest, GetCodePutsTheOpenedSnippetOnTheClipboard) {
    form->setStatusPanel(1, QStringLiteral("before"));
    // The scripted action runs while Command1_Click shows the picker modally; the value it returns
    // is recorded as that dialog's result.
    modal.then([this](QDialog* d) {
        Form2* p = asPicker(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Open a File"));
        EXPECT_EQ(p->Command3->text(), QStringLiteral("&Open"));
        // The unchanged name "*.txt" names no file: an error, and the picker stays open.
        p->Command3_Click();
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(s.LastFileError, 52);
        // With no extension the name is read as loops.txt.
        p->Text1->setText(QStringLiteral("loops"));
        p->Command3_Click();
        EXPECT_FALSE(p->isVisible());
        return d->result();
    });
    form->Command1_Click();
    // Exactly one message, from the failed "*.txt" attempt.
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, QStringLiteral("That file name is illegal."));
    // Only the code after the blank line, without the name and description lines.
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("For i = 1 To 3\r\nNext\r\n"));
    // The pane follows the clipboard only after the change is delivered.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->paneText(), QStringLiteral("For i = 1 To 3\r\nNext\r\n"));
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("before")) << "Get Code leaves the status bar";
    // A successful open resets the error code to 0.
    EXPECT_EQ(s.LastFileError, 0);
}

TEST_F(WindowTest, EnterInTheFileListOpensOnlyAChosenFile) {
    // The list getting the focus makes its first row current; that row is not chosen.
    modal.then([this](QDialog* d) {
        Form2* p = asPicker(d);
        activate(p);
        p->File1->setFocus();
        // NoUpdate makes row 0 current without selecting it, the state focus leaves behind; Enter
        // there must keep the picker open.
        p->File1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        enter(p->File1);
        EXPECT_TRUE(p->isVisible()) << "Enter opened a file nobody chose";
        // Without NoUpdate the row is also selected, and Enter opens it.
        p->File1->setCurrentRow(p->fileNames().indexOf(QStringLiteral("loops.txt")));
        enter(p->File1);
        EXPECT_FALSE(p->isVisible());
        return d->result();
    });
    form->Command1_Click();
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("For i = 1 To 3\r\nNext\r\n"));
}

TEST_F(WindowTest, CancelAndTheFrameLeaveTheClipboardAlone) {
    // A snippet read earlier must not come back when the picker is left without opening.
    form->List1->setCurrentRow(1);
    form->List1_DblClick();
    ASSERT_EQ(s.SnippetLoaded, 1);
    // The user copies something else after that load, and the picker must not replace it.
    otherProgramCopies(QStringLiteral("the user's text"));

    modal.then([](QDialog* d) {
        asPicker(d)->Text1->setText(QStringLiteral("typed name"));
        asPicker(d)->Text2->setText(QStringLiteral("typed description"));
        // Command2 is Cancel; it clears the loaded flag, name, description and code, so nothing
        // stale goes back on the clipboard.
        asPicker(d)->Command2_Click();
        return d->result();
    });
    form->Command1_Click();
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("the user's text"));
    EXPECT_EQ(s.SnippetLoaded, 0);
    EXPECT_EQ(s.SnippetName, QString());
    EXPECT_EQ(s.SnippetDescription, QString());
    EXPECT_EQ(s.SnippetCode, QString());
    // The boxes keep their text for the next use.
    EXPECT_EQ(picker()->Text1->text(), QStringLiteral("typed name"));
    EXPECT_EQ(picker()->Text2->text(), QStringLiteral("typed description"));

    form->List1_DblClick();
    otherProgramCopies(QStringLiteral("the user's text"));
    // QPointer turns null if the picker is deleted, which is how the frame close is detected.
    QPointer<Form2> first = picker();
    modal.then([](QDialog* d) {
        // Closed through the frame rather than with Cancel.
        d->close();
        return d->result();
    });
    form->Command1_Click();
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("the user's text"));
    EXPECT_TRUE(first.isNull()) << "closed through the frame, the picker unloads";

    // The next use loads it afresh.
    modal.then([this](QDialog* d) {
        EXPECT_EQ(asPicker(d)->Text1->text(), QStringLiteral("*.txt"));
        EXPECT_EQ(asPicker(d)->Text2->text(), QString());
        // The fresh picker starts again in the program folder with the default filter and an empty
        // description.
        EXPECT_EQ(s.PickerFolder, folder + u'/');
        return d->result();
    });
    form->Command1_Click();
    // One result per picker shown in this test: Cancel, the frame close and the fresh one.
    EXPECT_EQ(modal.results.size(), 3);
}

TEST_F(WindowTest, SaveCodeWithTheKeyboardOnly) {
    otherProgramCopies(QStringLiteral("Sub Main()\r\nEnd Sub"));
    modal.then([this](QDialog* d) {
        Form2* p = asPicker(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Save to a File"));
        EXPECT_EQ(p->Command3->text(), QStringLiteral("&Save"));
        activate(d);
        p->Text1->setFocus();
        QTest::keyClicks(p->Text1, QStringLiteral("main"));
        enter(p->Text1);
        // Enter in the name box moves focus to the description box instead of saving.
        EXPECT_EQ(QApplication::focusWidget(), p->Text2);
        QTest::keyClicks(p->Text2, QStringLiteral("The start"));
        enter(p->Text2);
        EXPECT_EQ(QApplication::focusWidget(), p->Command3);
        // Enter on the Save button saves and accepts the picker.
        enter(p->Command3);
        return d->result();
    });
    form->Command2_Click();
    ASSERT_EQ(modal.results.size(), 1);
    EXPECT_EQ(modal.results[0], QDialog::Accepted);
    // Saved as name line, description line, blank line, code; the clipboard text "Sub
    // Main()\r\nEnd Sub" had no line end, so one is added. The name line is "main" as typed, while
    // the file gets ".txt".
    EXPECT_EQ(fileBytes(path("main.txt")), QByteArray("main\r\nThe start\r\n\r\nSub Main()\r\nEnd Sub\r\n"));
    // Panels 1 and 2 take the saved name and description.
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("main"));
    EXPECT_EQ(form->statusPanel(2), QStringLiteral("The start"));
    // Quick Open is listed again after the save.
    EXPECT_TRUE(form->quickOpenEntries().contains(QStringLiteral("main.txt")));
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, QStringLiteral("File 'main.txt' saved successfully"));
}

TEST_F(WindowTest, EnterInTheFileListOpensAndEnterOnCancelCancels) {
    modal.then([](QDialog* d) {
        Form2* p = asPicker(d);
        activate(d);
        p->File1->setFocus();
        p->File1->setCurrentRow(int(p->fileNames().indexOf(QStringLiteral("loops.txt"))));
        enter(p->File1);
        return d->result();
    });
    form->Command1_Click();
    // value() returns a default instead of reading past the end if no dialog ran.
    EXPECT_EQ(modal.results.value(0), QDialog::Accepted);
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("For i = 1 To 3\r\nNext\r\n"));

    modal.then([](QDialog* d) {
        activate(d);
        // Return on the focused Cancel button presses it, which rejects the picker.
        enter(asPicker(d)->Command2);
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    form->Command1_Click();
    EXPECT_EQ(modal.results.value(1), QDialog::Rejected);
    // Cancelling clears the snippet loaded by the first open.
    EXPECT_EQ(s.SnippetLoaded, 0);
}

TEST_F(WindowTest, SaveCodeCancelledEmptiesTheStatusBar) {
    form->setStatusPanel(1, QStringLiteral("old name"));
    form->setStatusPanel(2, QStringLiteral("old description"));
    modal.then([](QDialog* d) {
        asPicker(d)->Command2_Click();
        return d->result();
    });
    form->Command2_Click();
    // Cancel empties both panels rather than keeping the old name and description.
    EXPECT_EQ(form->statusPanel(1), QString());
    EXPECT_EQ(form->statusPanel(2), QString());
}

TEST_F(WindowTest, SaveCodeWithAnEmptyClipboardSaysSoAndStillRefreshesQuickOpen) {
    otherProgramCopies(QString());
    // Written after Start, so it appears in Quick Open only through the refresh that still runs.
    writeBytes(path("added.txt"), "added\r\n");
    form->Command2_Click();
    // With no text the picker is never shown, and the message comes instead.
    EXPECT_TRUE(modal.shown.isEmpty());
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, QStringLiteral("There is nothing in the clipboard!"));
    EXPECT_EQ(ports.messageBox.shown[0].title, QStringLiteral("Clipboard Empty"));
    EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbOKOnly | vb::vbExclamation);
    EXPECT_TRUE(form->quickOpenEntries().contains(QStringLiteral("added.txt")));
}

// In save mode a click on a file fills the boxes; the save then replaces that file with the
// clipboard's text, not with the previewed code.
TEST_F(WindowTest, SavingOverAPreviewedFile) {
    otherProgramCopies(QStringLiteral("new loop code"));
    // Queues the answer to the overwrite question asked during the save.
    ports.messageBox.answer(vb::vbYes);
    modal.then([this](QDialog* d) {
        Form2* p = asPicker(d);
        // In save mode a click fills the name box with the full file name and the description box
        // with the file's description, while the code to save stays the clipboard text.
        p->clickFile(QStringLiteral("loops.txt"));
        EXPECT_EQ(p->Text1->text(), QStringLiteral("loops.txt"));
        EXPECT_EQ(p->Text2->text(), QStringLiteral("For loops"));
        EXPECT_EQ(s.SnippetCode, QStringLiteral("new loop code"));
        p->Command3_Click();
        return d->result();
    });
    form->Command2_Click();
    // The overwrite question comes first, then one more message.
    ASSERT_EQ(ports.messageBox.shown.size(), 2);
    EXPECT_EQ(ports.messageBox.shown[0].title, QStringLiteral("Overwrite Existing File?"));
    // The name line is "loops.txt" as it stood in the name box, and the old code is gone.
    EXPECT_EQ(fileBytes(path("loops.txt")), QByteArray("loops.txt\r\nFor loops\r\n\r\nnew loop code\r\n"));
}

TEST_F(WindowTest, NoToTheOverwriteQuestionKeepsThePickerOpen) {
    otherProgramCopies(QStringLiteral("new"));
    // Queues No for the question that saving over loops.txt asks.
    ports.messageBox.answer(vb::vbNo);
    modal.then([](QDialog* d) {
        Form2* p = asPicker(d);
        activate(d);
        p->Text1->setText(QStringLiteral("loops"));
        p->Command3_Click();
        EXPECT_TRUE(p->isVisible());
        // Focus returns to the name box for another name.
        EXPECT_EQ(QApplication::focusWidget(), p->Text1);
        return d->result();
    });
    form->Command2_Click();
    EXPECT_EQ(fileBytes(path("loops.txt")),
              QByteArray("loops\r\nFor loops\r\n\r\nFor i = 1 To 3\r\nNext\r\n"));
    // The picker never accepted, so its result is still Rejected.
    EXPECT_EQ(modal.results.value(0), QDialog::Rejected);
}

TEST_F(WindowTest, PickerNamesTypesAndEmptyName) {
    otherProgramCopies(QStringLiteral("code"));
    modal.then([this](QDialog* d) {
        Form2* p = asPicker(d);
        const struct {
            const char* typed;
            const char* file;
        } cases[] = {{"notes.TXT", "notes.TXT"}, {"notes", "notes.txt"}, {"notes.doc", "notes.doc.txt"}};
        for (const auto& c : cases) {
            p->Text1->setText(QString::fromLatin1(c.typed));
            p->Command3_Click();
            EXPECT_FALSE(p->isVisible()) << "a successful save hides the picker";
            // Each file begins with its name line as typed, so comparing the first strlen(typed)
            // bytes, 9 for "notes.TXT", shows which file was written.
            EXPECT_EQ(fileBytes(path(QString::fromLatin1(c.file))).left(qsizetype(qstrlen(c.typed))),
                      QByteArray(c.typed));
            // A successful save hides the picker, so it is shown again for the next case.
            p->show();
        }
        // File types: every file, then text files again.
        emit p->Combo1->activated(1);
        EXPECT_EQ(p->Text1->text(), QStringLiteral("*.*"));
        EXPECT_TRUE(p->fileNames().contains(QStringLiteral("notes.doc")));
        emit p->Combo1->activated(0);
        EXPECT_EQ(p->Text1->text(), QStringLiteral("*.txt"));
        EXPECT_FALSE(p->fileNames().contains(QStringLiteral("notes.doc")));
        // The save from the third case is a text file, so it stays listed.
        EXPECT_TRUE(p->fileNames().contains(QStringLiteral("notes.doc.txt")));

        // An empty name has its own message, and the picker stays open.
        p->Text1->clear();
        p->Command3_Click();
        EXPECT_TRUE(p->isVisible());
        // A name never reaches into another folder.
        p->Text1->setText(QStringLiteral("../escape"));
        p->Command3_Click();
        EXPECT_TRUE(p->isVisible());
        // A name with a folder part gets the same error code as an unknown name.
        EXPECT_EQ(s.LastFileError, 52);
        // Cancel ends the modal run so the messages can be read afterwards.
        p->Command2_Click();
        return d->result();
    });
    form->Command2_Click();
    QStringList texts;
    for (const auto& m : ports.messageBox.shown)
        texts.append(m.text);
    EXPECT_TRUE(texts.contains(QStringLiteral("You must provide a filename!")));
    // The empty-name message has its own title and style, checked each time it was shown.
    for (const auto& m : ports.messageBox.shown)
        if (m.text == QStringLiteral("You must provide a filename!")) {
            EXPECT_EQ(m.title, QStringLiteral("File I/O Error"));
            EXPECT_EQ(m.style, vb::vbOKOnly | vb::vbInformation);
        }
    // Nothing was written beside the temporary folder.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/../escape.txt")));
}

TEST_F(WindowTest, ReadingAndSavingFollowTheListedFolder) {
    QDir(folder).mkdir(QStringLiteral("more"));
    writeBytes(path("more/deep.txt"), "deep\r\nin a sub-folder\r\n\r\ndeep code\r\n");
    modal.then([this](QDialog* d) {
        Form2* p = asPicker(d);
        // Moving to a sub-folder updates the label and PickerFolder, with a trailing slash, and
        // lists only that folder's files.
        EXPECT_TRUE(p->chooseFolder(path("more")));
        EXPECT_EQ(p->Label1->text(), path("more"));
        EXPECT_EQ(s.PickerFolder, path("more") + u'/');
        EXPECT_EQ(p->fileNames(), QStringList{QStringLiteral("deep.txt")});
        // A folder that cannot be read: a message, and the picker stays where it was.
        EXPECT_FALSE(p->chooseFolder(path("gone")));
        // chooseFolder reports false, and Dir1 and PickerFolder stay on "more".
        EXPECT_EQ(p->Dir1->path(), path("more"));
        EXPECT_EQ(s.PickerFolder, path("more") + u'/');
        // Double-clicking opens the file from the listed folder, not from the program folder.
        p->doubleClickFile(QStringLiteral("deep.txt"));
        return d->result();
    });
    form->Command1_Click();
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("deep code\r\n"));
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    // The message is the path, a carriage return, then the text.
    EXPECT_EQ(ports.messageBox.shown[0].text, path("gone") + QStringLiteral("\rThat path doesn't exist."));
    // Quick Open keeps listing the program folder.
    EXPECT_FALSE(form->quickOpenEntries().contains(QStringLiteral("deep.txt")));
}

TEST_F(WindowTest, DrivesAndTheirFocus) {
    modal.then([this](QDialog* d) {
        Form2* p = asPicker(d);
        // Index 0 is the root and index 1 the home folder.
        EXPECT_GE(p->Drive1->count(), 2);
        EXPECT_EQ(p->Drive1->itemData(0).toString(), QStringLiteral("/"));
        EXPECT_EQ(p->Drive1->itemData(1).toString(), QDir::homePath());
        // An entry whose path does not exist, added last.
        p->Drive1->addDrive(QStringLiteral("gone"), path("gone"));
        p->chooseDrive(p->Drive1->count() - 1);
        EXPECT_EQ(p->Dir1->path(), folder) << "an unreadable drive keeps the folder";
        p->chooseDrive(0);
        EXPECT_EQ(p->Dir1->path(), QStringLiteral("/"));
        // The root already ends in a slash, so PickerFolder stays "/" rather than gaining a second
        // one.
        EXPECT_EQ(s.PickerFolder, QStringLiteral("/"));
        activate(d);
        // Tab focus on the drive box makes the picker send "%{Down}" through the keys port,
        // checked after the dialog ends.
        p->Drive1->setFocus(Qt::TabFocusReason);
        return d->result();
    });
    form->Command1_Click();
    EXPECT_TRUE(ports.keys.sent.contains(QStringLiteral("%{Down}")));
}

TEST_F(WindowTest, QuickOpenAndHelpFillTheStatusBar) {
    // Nothing selected: nothing changes.
    form->List1->clearSelection();
    // With no row selected the double-click handler changes neither the clipboard nor the
    // messages.
    form->List1_DblClick();
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("on the clipboard"));
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());

    form->List1->setCurrentRow(1);
    // Enter in Quick Open loads the current row like a double-click.
    enter(form->List1);
    QCoreApplication::processEvents();
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("For i = 1 To 3\r\nNext\r\n"));
    EXPECT_EQ(form->paneText(), QStringLiteral("For i = 1 To 3\r\nNext\r\n"));
    // The status bar shows the snippet's name and description lines.
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("loops"));
    EXPECT_EQ(form->statusPanel(2), QStringLiteral("For loops"));

    // Contents puts built-in help text on the clipboard, not the folder's Help.txt, whose text
    // begins "Help".
    form->mnuContents->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("Sorrelbin Help"));
    EXPECT_TRUE(ports.clipboard.contents.startsWith(QStringLiteral("Sorrelbin keeps")));
    // The help text makes the caption "(full)".
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sorrelbin (full)"));
}

TEST_F(WindowTest, ClearClipboard) {
    form->setStatusPanel(1, QStringLiteral("n"));
    // Clearing empties the clipboard, the pane and panel 1, and the caption turns "(empty)".
    form->mnuClear->trigger();
    EXPECT_EQ(ports.clipboard.contents, QString());
    EXPECT_EQ(form->paneText(), QString());
    EXPECT_EQ(form->statusPanel(1), QString());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sorrelbin (empty)"));

    // The next empty fails, so the message shows and the pane keeps "kept".
    ports.clipboard.failEmpty = 1;
    otherProgramCopies(QStringLiteral("kept"));
    form->mnuClear->trigger();
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, QStringLiteral("Can't empty clipboard."));
    EXPECT_EQ(form->paneText(), QStringLiteral("kept"));
}

TEST_F(WindowTest, AboutBox) {
    modal.then([](QDialog* d) {
        auto* about = qobject_cast<Form3*>(d);
        EXPECT_NE(about, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("About Sorrelbin"));
        EXPECT_EQ(about->Label8->text(), QStringLiteral("Sorrelbin"));
        EXPECT_EQ(about->Label1->text(), QStringLiteral("\"The code libriarian for Windows programmers.\""));
        EXPECT_EQ(about->Label2->text(), QStringLiteral("Sorrelbin version 1.0 (32-bit) for Windows 95"));
        // The about box has no close button; Command1 is the way out, and it accepts.
        EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
        about->Command1->click();
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    form->mnuAbout->trigger();
    EXPECT_EQ(modal.results.value(0), QDialog::Accepted);
}

TEST_F(WindowTest, ResizeSpringsBackToTheSmallestSize) {
    // Below the smallest size the window springs back to 485 by 307.
    form->resize(200, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->width(), 485);
    EXPECT_EQ(form->height(), 307);
    form->resize(700, 500);
    QCoreApplication::processEvents();
    // With width 700: (10500 - 2080) / 15 = 561.33, so 561; with height 500: (7500 - 1460) / 15 =
    // 402.67, so 403.
    EXPECT_EQ(form->RichTextBox1->width(), std::lround((700 * 15 - 2080) / 15.0));
    EXPECT_EQ(form->RichTextBox1->height(), std::lround((500 * 15 - 1460) / 15.0));
    // (120 + 10500 - 2080 + 200) / 15 = 582.67, so the right-hand column of controls starts at x
    // 583.
    const int right = int(std::lround((120 + 700 * 15 - 2080 + 200) / 15.0));
    for (QWidget* w : {static_cast<QWidget*>(form->Label3), static_cast<QWidget*>(form->List1),
                       static_cast<QWidget*>(form->Command1), static_cast<QWidget*>(form->Command3)})
        EXPECT_EQ(w->x(), right) << w->objectName().toStdString();
}

TEST_F(WindowTest, EveryWayOutQuits) {
    // Return on Command3 ends the program: the system port records the end, the picker is gone and
    // the window hidden.
    enter(form->Command3);
    EXPECT_TRUE(ports.system.ended);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowTest, ClosingTheFrameQuits) {
    // Closing through the frame ends the program too.
    form->close();
    EXPECT_TRUE(ports.system.ended);
}

} // namespace

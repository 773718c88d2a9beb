// The Qt ports: message boxes, file dialogs, clipboard, keystrokes and the small services.
#include "platform/core/vberror.h"
#include "platform/qt/modal.h"
#include "platform/qt/qt_ports.h"
#include "platform/testing/qt_test_app.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace vb;
using namespace vb::testing;

namespace {

// Runs f and gives the number of the VbError it throws, or 0 when f returns normally; any other
// exception passes through to the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

QStringList buttonTexts(const QMessageBox* box) {
    // The buttons in the order they are laid out, left to right.
    QList<QAbstractButton*> buttons = box->buttons();
    // The x positions mean something only after the box has been shown and its events processed,
    // which the caller does first. The order then follows the platform's button layout, not the
    // order in which the buttons were added.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList out;
    for (QAbstractButton* b : buttons)
        out.append(b->text());
    return out;
}

// The match is exact, mnemonic ampersand included, so callers ask for "&No" rather than "No".
// Gives nullptr when no button matches.
QAbstractButton* buttonWithText(const QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Each style word combines a button set, an icon and a default-button choice, and every case
// checks all three. For example, vbOKCancel | vbCritical | vbDefaultButton2 must give OK and
// Cancel, the Critical icon and Cancel as the default.
TEST(QtMessageBoxPort, StyleGivesButtonsIconDefaultAndTitle) {
    struct Case {
        int style;
        QStringList buttons;
        QMessageBox::Icon icon;
        QString defaultText;
    } cases[] = {
        {vbOKOnly, {"OK"}, QMessageBox::NoIcon, "OK"},
        {vbOKCancel | vbCritical | vbDefaultButton2, {"OK", "Cancel"}, QMessageBox::Critical, "Cancel"},
        {vbAbortRetryIgnore | vbExclamation | vbDefaultButton3,
         {"&Abort", "&Retry", "&Ignore"},
         QMessageBox::Warning,
         "&Ignore"},
        {vbYesNoCancel | vbQuestion, {"&Yes", "&No", "Cancel"}, QMessageBox::Question, "&Yes"},
        {vbYesNo | vbInformation | vbDefaultButton2, {"&Yes", "&No"}, QMessageBox::Information, "&No"},
        {vbRetryCancel | vbDefaultButton3,
         {"&Retry", "Cancel"},
         QMessageBox::NoIcon,
         "&Retry"}, // no third: the first
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMessageBox> box(
            buildMessageBox(MessageRequest{QStringLiteral("Text"), c.style, QStringLiteral("Title")}));
        // Showing the box and processing events lays the buttons out, so that buttonTexts can sort
        // them by position.
        box->show();
        QApplication::processEvents();
        EXPECT_EQ(buttonTexts(box.get()), c.buttons) << c.style;
        EXPECT_EQ(box->icon(), c.icon) << c.style;
        // ASSERT rather than EXPECT, because the next line dereferences the default button.
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), c.defaultText) << c.style;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Title"));
        EXPECT_EQ(box->text(), QStringLiteral("Text"));
        // No style in the table asks for system modality, so every box is application modal and
        // not kept on top; only vbSystemModal, tried after the loop, adds the stays-on-top hint.
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_FALSE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    }
    // This box is never shown: its title and flags are already set when buildMessageBox returns.
    std::unique_ptr<QMessageBox> box(
        buildMessageBox(MessageRequest{QStringLiteral("x"), vbOKOnly | vbSystemModal, QString()}));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("PlatformTests")); // "" is the application's name
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
}

// The port hands the box to the installed modal runner, whose script clicks a button by its text
// or presses Escape and returns the box's result. The port turns that result into the vb answer
// constant, so Escape gives vbCancel on Yes/No/Cancel and vbOK on OK alone.
TEST(QtMessageBoxPort, AnswersTheButtonClickedOrTheEscapeButton) {
    QtMessageBox port;
    struct Case {
        int style;
        const char* click; // null: closed with Esc
        int answer;
    } cases[] = {
        {vbYesNoCancel, "&No", vbNo},
        {vbYesNoCancel, nullptr, vbCancel},
        {vbAbortRetryIgnore, "&Retry", vbRetry},
        {vbAbortRetryIgnore | vbDefaultButton3, nullptr, vbIgnore}, // cannot be escaped: the default
        {vbOKOnly, nullptr, vbOK},
        {vbRetryCancel, "Cancel", vbCancel},
    };
    for (const Case& c : cases) {
        // Built inside the loop so each case gets its own runner, and classNames then holds only
        // this case's dialog.
        ScriptedModal modal([&](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            if (c.click)
                buttonWithText(box, QString::fromLatin1(c.click))->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
            return box->result();
        });
        EXPECT_EQ(port.show(MessageRequest{QStringLiteral("q"), c.style, QStringLiteral("T")}), c.answer)
            << c.style;
        // Exactly one dialog went through the runner, and it was a QMessageBox.
        EXPECT_EQ(modal.classNames, QStringList{QStringLiteral("QMessageBox")});
    }
}

TEST(QtMessageBoxPort, RunsItsOwnLoopWhenNoRunnerIsInstalled) {
    // With no runner installed, the port must run the box's own event loop; a ScriptedModal left
    // in place would bypass that loop, hence this precondition.
    ASSERT_EQ(modalPort(), nullptr);
    QtMessageBox port;
    // The zero timer is queued before show is called, so it fires once the box's loop starts
    // handling events; it then finds the box as the active modal widget and clicks No.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        buttonWithText(box, QStringLiteral("&No"))->click();
    });
    EXPECT_EQ(port.show(MessageRequest{QStringLiteral("Sure?"), vbYesNo, QStringLiteral("T")}), vbNo);
}

// The filter string alternates description and pattern, separated by |. Each pair becomes
// "description (patterns)": every extension letter becomes a two-case class so matching ignores
// case, patterns split by semicolons are joined by a space, and *.* or a missing pattern becomes
// *. A trailing | or an empty string adds nothing, and a description that already names its
// pattern still gets it appended.
TEST(QtFileDialogPort, FilterNotationBecomesNameFilters) {
    struct Case {
        const char* filter;
        QStringList names;
    } cases[] = {
        {"Scrivane Libraries (*.svl)|*.svl|", {"Scrivane Libraries (*.svl) (*.[sS][vV][lL])"}},
        {"Text|*.txt; *.bas|All files|*.*", {"Text (*.[tT][xX][tT] *.[bB][aA][sS])", "All files (*)"}},
        {"Databases|*.MDB", {"Databases (*.[mM][dD][bB])"}},
        {"", {}},
        {"No pattern|", {"No pattern (*)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileDialogNameFilters(QString::fromLatin1(c.filter)), c.names) << c.filter;
}

// Gives each file-dialog test a temporary folder holding one existing file, a request that starts
// in that folder, and the real Qt dialog installed as the file-dialog port.
class QtFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile f(dir.filePath(QStringLiteral("Existing.svl")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // Saved because the dialog moves the current folder unless cdlOFNNoChangeDir is set;
        // TearDown puts it back so later tests start from the same place.
        savedCwd = QDir::currentPath();
        request.title = QStringLiteral("Open Library");
        request.filter = QStringLiteral("Scrivane Libraries (*.svl)|*.svl|All|*.*");
        // Starting in the temporary folder makes a bare typed name resolve there, which is why
        // results are compared with dir.filePath(name).
        request.initDir = dir.path();
    }
    void TearDown() override { QDir::setCurrent(savedCwd); }

    // Runs the dialog with a script that types `name` and presses Open.
    FileDialogResult choose(const QString& name, int filterRow = -1) {
        ScriptedModal modal([&](QDialog* d) {
            auto* fd = qobject_cast<VbFileDialog*>(d);
            EXPECT_NE(fd, nullptr);
            // The title and selected filter are read before filterRow is applied, so shownFilter
            // shows what request.filterIndex chose at first.
            shownTitle = fd->windowTitle();
            shownFilter = fd->selectedNameFilter();
            if (filterRow >= 0)
                fd->selectNameFilter(fd->nameFilters().at(filterRow));
            fd->selectFile(name);
            // When a flag check refuses the name, the dialog is not accepted and the port reports
            // a cancel, as the flag cases show.
            fd->accept();
            return fd->result();
        });
        // Goes through ports() so the call reaches the installed QtFileDialog; the ScriptedModal
        // above lives only for this one call.
        return ports().fileDialog->show(request);
    }

    QTemporaryDir dir;
    QString savedCwd;
    FileDialogRequest request;
    QString shownTitle;
    QString shownFilter;
    // Declared before qtDialog and previous, so its doubles are installed first. previous then
    // installs the Qt dialog in the file-dialog slot alone, while the message boxes and help calls
    // the dialog makes still reach scripted's recorders.
    ScriptedPorts scripted;
    QtFileDialog qtDialog;
    Ports previous = installPorts(Ports{nullptr, &qtDialog, nullptr, nullptr, nullptr, nullptr});
};

TEST_F(QtFileDialogTest, ChoosesAFileAndGivesItsTitleAndFilter) {
    request.flags = cdlOFNFileMustExist | cdlOFNHideReadOnly;
    // filterIndex counts from 1, so 2 is the "All" pair, and picking row 0 later reports 1.
    request.filterIndex = 2;
    const FileDialogResult r = choose(QStringLiteral("Existing.svl"));
    EXPECT_EQ(r.fileName, dir.filePath(QStringLiteral("Existing.svl")));
    EXPECT_EQ(r.fileTitle, QStringLiteral("Existing.svl"));
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(shownTitle, QStringLiteral("Open Library"));
    EXPECT_EQ(shownFilter, QStringLiteral("All")); // filter index 2 selected at first, its patterns hidden
    EXPECT_EQ(choose(QStringLiteral("Existing.svl"), 0).filterIndex, 1); // the user picked the first
    // Without cdlOFNNoChangeDir the current folder follows the chosen file. The canonical path is
    // compared because currentPath resolves any links in the temporary path.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());    // the current folder follows
    EXPECT_TRUE(scripted.messageBox.shown.isEmpty());
}

TEST_F(QtFileDialogTest, CancelRaises32755OrGivesNothing) {
    // A ScriptedModal without a script rejects the dialog, and with cancelError as it starts, that
    // rejection raises 32755.
    ScriptedModal modal; // the user closes the dialog
    EXPECT_EQ(errorOf([&] { ports().fileDialog->show(request); }), 32755);
    request.cancelError = false;
    // With cancelError false, the same rejection returns an empty result instead of raising.
    EXPECT_TRUE(ports().fileDialog->show(request).fileName.isEmpty());
    EXPECT_EQ(QDir::currentPath(), savedCwd);
}

// Each case types a name under one flag. Any question goes to the scripted message box, whose
// queued answer decides, and a refused name ends in the cancel error. For example, CreatePrompt
// with FileMustExist and a Yes answer for New.svl asks once and accepts, so the create question
// takes the place of the not-found refusal.
TEST_F(QtFileDialogTest, FlagsCheckTheNameBeforeAccepting) {
    struct Case {
        long flags;
        FileDialogRequest::Kind kind;
        const char* name;
        std::optional<int> answer; // the scripted answer to the question asked, if any
        const char* question;      // part of the message shown, "" for none
        bool accepted;
    } cases[] = {
        {cdlOFNFileMustExist, FileDialogRequest::Open, "Missing.svl", std::nullopt, "File not found", false},
        {cdlOFNPathMustExist, FileDialogRequest::Open, "no/such/x.svl", std::nullopt, "Path does not exist",
         false},
        {cdlOFNPathMustExist, FileDialogRequest::Open, "New.svl", std::nullopt, "", true},
        {cdlOFNCreatePrompt | cdlOFNFileMustExist, FileDialogRequest::Open, "New.svl", vbYes,
         "Create the file?", true},
        {cdlOFNCreatePrompt, FileDialogRequest::Open, "New.svl", vbNo, "Create the file?", false},
        {cdlOFNCreatePrompt, FileDialogRequest::Open, "Existing.svl", std::nullopt, "", true},
        {cdlOFNOverwritePrompt, FileDialogRequest::Save, "Existing.svl", vbNo, "already exists", false},
        {cdlOFNOverwritePrompt, FileDialogRequest::Save, "Existing.svl", vbYes, "already exists", true},
        {0, FileDialogRequest::Save, "Existing.svl", std::nullopt, "", true},
    };
    for (const Case& c : cases) {
        // cdlOFNNoChangeDir is added to every case so that the folder check at the end of each
        // case holds.
        request.flags = c.flags | cdlOFNNoChangeDir;
        request.kind = c.kind;
        scripted.messageBox.shown.clear();
        // An answer is queued only for cases that ask a yes-or-no question; the not-found and
        // missing-path messages need none.
        if (c.answer)
            scripted.messageBox.answer(*c.answer);
        bool cancelled = false;
        try {
            const FileDialogResult r = choose(QString::fromLatin1(c.name));
            EXPECT_EQ(r.fileName, dir.filePath(QString::fromLatin1(c.name))) << c.name;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), 32755);
            cancelled = true;
        }
        EXPECT_EQ(!cancelled, c.accepted) << c.flags << " " << c.name;
        // Tests only the first character, so an empty question string means no message at all is
        // expected.
        if (*c.question) {
            ASSERT_EQ(scripted.messageBox.shown.size(), 1) << c.flags << " " << c.name;
            EXPECT_TRUE(scripted.messageBox.shown[0].text.contains(QString::fromLatin1(c.question)))
                << scripted.messageBox.shown[0].text.toStdString();
            // The questions carry the file dialog's title, not one of their own.
            EXPECT_EQ(scripted.messageBox.shown[0].title, QStringLiteral("Open Library"));
        } else {
            EXPECT_TRUE(scripted.messageBox.shown.isEmpty()) << c.flags << " " << c.name;
        }
        EXPECT_EQ(QDir::currentPath(), savedCwd); // NoChangeDir
    }
}

// defaultExt is appended only to a name with no extension: "Fresh" becomes "Fresh.svl", while
// "Fresh.txt" keeps its own.
TEST_F(QtFileDialogTest, DefaultExtensionIsAddedToABareName) {
    request.kind = FileDialogRequest::Save;
    request.defaultExt = QStringLiteral("svl");
    request.flags = cdlOFNNoChangeDir;
    EXPECT_EQ(choose(QStringLiteral("Fresh")).fileName, dir.filePath(QStringLiteral("Fresh.svl")));
    EXPECT_EQ(choose(QStringLiteral("Fresh.txt")).fileName, dir.filePath(QStringLiteral("Fresh.txt")));
}

// cdlOFNHelpButton adds a button named helpButton, whose click makes one winHelp call carrying the
// request's help file, command and context. cdlOFNHideReadOnly removes the widget named
// readOnlyBox. Each script rejects the dialog, so each show ends in 32755.
TEST_F(QtFileDialogTest, HelpButtonAsksTheHelpEngineAndReadOnlyBoxFollowsTheFlag) {
    request.flags = cdlOFNHelpButton | cdlOFNHideReadOnly;
    request.helpFile = QStringLiteral("/opt/tool/pendrel10.hlp");
    request.helpCommand = HELP_CONTEXT;
    request.helpContext = 300;
    // Starts true so that the check below fails if the script never ran.
    bool hadReadOnlyBox = true;
    ScriptedModal modal([&](QDialog* d) {
        auto* help = d->findChild<QPushButton*>(QStringLiteral("helpButton"));
        EXPECT_NE(help, nullptr);
        if (help)
            help->click();
        hadReadOnlyBox = d->findChild<QWidget*>(QStringLiteral("readOnlyBox")) != nullptr;
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(errorOf([&] { ports().fileDialog->show(request); }), 32755);
    ASSERT_EQ(scripted.help.calls.size(), 1);
    EXPECT_EQ(scripted.help.calls[0].file, request.helpFile);
    EXPECT_EQ(scripted.help.calls[0].command, unsigned(HELP_CONTEXT));
    EXPECT_EQ(scripted.help.calls[0].data, 300);
    EXPECT_FALSE(hadReadOnlyBox);

    request.flags = 0;
    // The fallback handles the second dialog, where with no flags the read-only box must be
    // present and the help button absent.
    modal.setFallback([&](QDialog* d) {
        hadReadOnlyBox = d->findChild<QWidget*>(QStringLiteral("readOnlyBox")) != nullptr;
        EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("helpButton")), nullptr);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(errorOf([&] { ports().fileDialog->show(request); }), 32755);
    EXPECT_TRUE(hadReadOnlyBox);
}

// The change callback fires both for this port's own writes and for writes made straight to the
// application clipboard; processEvents lets the change signals arrive before each check.
TEST(QtClipboardPort, SetsReadsClearsAndTellsOfChanges) {
    QtClipboard cb;
    int changes = 0;
    cb.setChangedCallback([&] { ++changes; });
    cb.setText(QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(cb.text(), QStringLiteral("line 1\nline 2"));
    EXPECT_TRUE(cb.hasText());
    QApplication::processEvents();
    QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    QApplication::processEvents();
    EXPECT_EQ(cb.text(), QStringLiteral("from elsewhere"));
    cb.clear();
    QApplication::processEvents();
    EXPECT_FALSE(cb.hasText());
    // Set, outside write and clear give three changes; the check allows more than three.
    EXPECT_GE(changes, 3);
}

// A line edit that keeps every key event it gets.
class KeyRecorder : public QLineEdit {
public:
    // One entry per event: "press" or "release" followed by the key and its modifiers in portable
    // text, such as "press Shift+Ins".
    QStringList events;

protected:
    // The event is passed on after recording so the line edit still types and moves its cursor,
    // which the typing test relies on.
    void keyPressEvent(QKeyEvent* e) override {
        events.append(QStringLiteral("press %1").arg(describe(e)));
        QLineEdit::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        events.append(QStringLiteral("release %1").arg(describe(e)));
        QLineEdit::keyReleaseEvent(e);
    }

private:
    static QString describe(const QKeyEvent* e) {
        return QKeySequence(e->keyCombination()).toString(QKeySequence::PortableText);
    }
};

class QtKeySenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        first = new KeyRecorder;
        second = new KeyRecorder;
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        // Keys go to the focused widget, and focus takes effect only in the active window, so
        // setup waits for the window manager before giving focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, vb::testing::kWindowManagerWaitMs));
        first->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), first);
    }
    QWidget window;
    KeyRecorder* first = nullptr;
    KeyRecorder* second = nullptr;
    QtKeySender sender;
};

TEST_F(QtKeySenderTest, DeliversShiftInsertToTheFocusedWidget) {
    // + holds Shift for the next key, and {INSERT} names Insert. Shift arrives as a modifier on
    // Insert's press and release, not as key events of its own.
    sender.sendKeys(QStringLiteral("+{INSERT}"), true);
    EXPECT_EQ(first->events,
              (QStringList{QStringLiteral("press Shift+Ins"), QStringLiteral("release Shift+Ins")}));
}

TEST_F(QtKeySenderTest, KeysFollowTheFocusAndTypeText) {
    // Each key goes to whatever has focus when it is sent. "ab" lands in first, {TAB} moves focus
    // to second, "Cd" is typed there, {HOME} moves the cursor to the start, and "x" goes in before
    // "Cd".
    sender.sendKeys(QStringLiteral("ab{TAB}Cd{HOME}x"), true);
    EXPECT_EQ(first->text(), QStringLiteral("ab"));
    EXPECT_EQ(second->text(), QStringLiteral("xCd")); // Home moved before "Cd"
    EXPECT_EQ(QApplication::focusWidget(), second);
}

TEST_F(QtKeySenderTest, WithoutWaitingKeysArriveWithTheEventLoop) {
    // With wait false the keys are posted rather than delivered, so nothing arrives until the
    // event loop runs.
    sender.sendKeys(QStringLiteral("{Home}"), false);
    EXPECT_TRUE(first->events.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(first->events, (QStringList{QStringLiteral("press Home"), QStringLiteral("release Home")}));
}

TEST_F(QtKeySenderTest, BadNotationSendsNothing) {
    // An unknown brace name raises error 5. The whole string is checked before any key goes out,
    // so even the leading "ab" never arrives.
    EXPECT_EQ(errorOf([&] { sender.sendKeys(QStringLiteral("ab{NOPE}"), true); }), 5);
    QApplication::processEvents();
    EXPECT_TRUE(first->events.isEmpty());
}

// vbHourglass pushes an application override cursor of the wait shape and reads back as 11, and
// vbDefault removes it and reads back as 0. Screen sizes are the primary screen's pixels times 15;
// for example, 1920 pixels wide gives 28800 twips.
TEST(QtSystemPort, HourglassScreenAndBeep) {
    QtSystem sys;
    sys.setMousePointer(vbHourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(sys.mousePointer(), 11);
    sys.setMousePointer(vbHourglass); // again: still one override to undo
    sys.setMousePointer(vbDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(sys.mousePointer(), 0);
    const QSize px = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(sys.screenWidthTwips(), px.width() * 15);
    EXPECT_EQ(sys.screenHeightTwips(), px.height() * 15);
    sys.beep(); // must not fail without a sound device
}

} // namespace

// Snippet files, the Quick Open list, the error table, the program folder, the instance lock and
// the command-line parser.
#include "platform/core/textfile.h"
#include "platform/tests/core_child_process.h"
#include "platform/core/vberror.h"
#include "platform/testing/scripted_ports.h"
#include "sorrelbin/core/commandline.h"
#include "sorrelbin/core/instancelock.h"
#include "sorrelbin/core/programfolder.h"
#include "sorrelbin/core/snippets.h"
#include "sorrelbin/core/watcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorrelbin;

namespace {

// Fixture files lie in the folder named by the VBSUITE_TESTDATA environment variable; when it is
// unset, the path becomes "/" followed by the name, and the fixture reads fail.
QString dataPath(const char* name) {
    return QString::fromLocal8Bit(qgetenv("VBSUITE_TESTDATA")) + u'/' + QLatin1String(name);
}

// A file that cannot be opened yields the marker "<missing>" rather than empty bytes, so a missing
// file never passes for an expected empty one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT_TRUE in a void helper ends only this helper on failure; the calling test goes on, and
    // its later checks then fail on the absent file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Keeps the last text sent to each panel and to the pane; the array has three entries so that
// panels 1 and 2 index it directly, entry 0 staying unused.
struct RecordingView final : SnippetView {
    void setStatusPanel(int panel, const QString& text) override { panels[panel] = text; }
    void setPaneText(const QString& text) override { pane = text; }
    QString panels[3];
    QString pane;
};

class SnippetTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder as both program folder and picker folder, the picker
    // one with its closing separator as Snippets expects; a folder that could not be made stops
    // the test here.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        s.ProgramFolder = dir.path();
        s.PickerFolder = dir.path() + u'/';
        s.view = &view;
    }
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
    // Saves as the picker does: the typed name goes to line 1, the file name follows the rule.
    void save(const QString& typed, const QString& description, const QString& code) {
        // Skips the IsPlainFileName check that PickerAction makes, so a test can hand WriteSnippet
        // any typed name.
        s.SnippetPath = s.PickerFolder + SnippetFileName(typed);
        s.SnippetName = typed;
        s.SnippetDescription = description;
        s.SnippetCode = code;
        s.WriteSnippet();
    }
    void read(const QString& file) {
        // The file name is joined as given, without the .txt rule, so fixtures and damaged files
        // keep their exact names.
        s.SnippetPath = s.PickerFolder + file;
        s.ReadSnippet();
    }

    QTemporaryDir dir;
    vb::testing::ScriptedPorts ports;
    RecordingView view;
    Snippets s;
};

// Traced: "notes.doc" ends in ".doc", not ".TXT" in any case, so ".txt" is added; "txt" has only
// three characters, so its last four never match and it becomes "txt.txt"; ".txt" is kept whole.
TEST(FileNameRule, AddsTxtUnlessTheNameEndsInItInAnyCase) {
    const struct {
        const char* typed;
        const char* file;
    } cases[] = {
        {"loops", "loops.txt"},     {"loops.txt", "loops.txt"},     {"notes.TXT", "notes.TXT"},
        {"notes.Txt", "notes.Txt"}, {"notes.doc", "notes.doc.txt"}, {"txt", "txt.txt"},
        {".txt", ".txt"},           {"a b.tx", "a b.tx.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnippetFileName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.file)) << c.typed;
}

TEST(FileNameRule, PlainNamesOnly) {
    // "." and ".." pass, as they hold no separator, wild card or control character; the file name
    // rule then makes them "..txt" and "...txt".
    for (const char* good : {"loops", "notes.doc", "a b", "Déjà vu", ".", ".."})
        EXPECT_TRUE(IsPlainFileName(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", "*.txt", "a?.txt", "../x", "sub/x", "/etc/passwd"})
        EXPECT_FALSE(IsPlainFileName(QString::fromUtf8(bad))) << bad;
    // The line feed has code 10, below 32, and that control character alone rejects the name.
    EXPECT_FALSE(IsPlainFileName(QStringLiteral("a\nb")));
}

TEST_F(SnippetTest, LoopsAndLoopsTxtShareOneFileWithTheTypedNameOnLineOne) {
    save(QStringLiteral("loops"), QStringLiteral("For loops"), QStringLiteral("For i = 1 To 3\r\nNext\r\n"));
    ASSERT_EQ(s.LastFileError, 0);
    EXPECT_EQ(fileBytes(path("loops.txt")),
              QByteArray("loops\r\nFor loops\r\n\r\nFor i = 1 To 3\r\nNext\r\n"));
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, QStringLiteral("File 'loops.txt' saved successfully"));
    EXPECT_EQ(ports.messageBox.shown[0].title, QStringLiteral("File Saved"));
    EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbOKOnly | vb::vbInformation);

    // The second save finds loops.txt, so the overwrite question is asked, and it is answered Yes
    // here.
    ports.messageBox.answer(vb::vbYes);
    save(QStringLiteral("loops.txt"), QStringLiteral("Again"), QStringLiteral("Do\r\nLoop\r\n"));
    ASSERT_EQ(s.LastFileError, 0);
    EXPECT_EQ(fileBytes(path("loops.txt")), QByteArray("loops.txt\r\nAgain\r\n\r\nDo\r\nLoop\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("loops.txt")});
}

// Saving and reading again keeps the code exactly, however often it is done; a code without a
// final line break gains one CR LF, once.
TEST_F(SnippetTest, RoundTripsKeepTheCode) {
    const struct {
        const char* code;
        const char* readBack;
    } cases[] = {
        {"x = 1", "x = 1\r\n"},
        {"x = 1\r\n", "x = 1\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\r\n\r\n", "a\r\n\r\n"},
        {"\r\n", "\r\n"},
        {"", ""},
        {"  indented\r\n\tTabbed", "  indented\r\n\tTabbed\r\n"},
    };
    for (const auto& c : cases) {
        QString code = QString::fromUtf8(c.code);
        for (int round = 0; round < 3; ++round) {
            // trip.txt exists from the second save on, so each save gets a Yes ready for the
            // overwrite question.
            ports.messageBox.answer(vb::vbYes);
            save(QStringLiteral("trip"), QStringLiteral("d"), code);
            ASSERT_EQ(s.LastFileError, 0);
            // "stale" proves that the read replaced the code rather than leaving what the save put
            // there.
            s.SnippetCode = QStringLiteral("stale");
            read(QStringLiteral("trip.txt"));
            ASSERT_EQ(s.LastFileError, 0);
            EXPECT_EQ(s.SnippetCode, QString::fromUtf8(c.readBack)) << c.code << " round " << round;
            // The next round saves what was read, so a CR LF added twice would show from round 1
            // on.
            code = s.SnippetCode;
        }
    }
}

// The values are set to "previous ..." first, so a fixture with fewer lines shows which fields a
// read leaves as they were; one_line.txt keeps the old description yet empties the code, because
// ReadSnippet always assigns the code.
TEST_F(SnippetTest, ReadsFixtures) {
    const struct {
        const char* file;
        const char* name;
        const char* description;
        const char* code;
    } cases[] = {
        // One line: the name changes, the description stays, the code is empty.
        {"one_line.txt", "Only a name", "previous description", ""},
        {"three_lines.txt", "Name", "Description", ""},
        {"lf_only.txt", "Unix name", "Edited on Linux", "For i = 1 To 10\r\n    Debug.Print i\r\nNext i\r\n"},
        {"cr_only.txt", "Old Mac", "Lone CR line ends", "Line A\r\nLine B\r\n"},
        {"ansi.txt", "Café", "Prix en €", "MsgBox \"Déjà vu\"\r\n"},
    };
    for (const auto& c : cases) {
        s.SnippetName = QStringLiteral("previous name");
        s.SnippetDescription = QStringLiteral("previous description");
        s.SnippetCode = QStringLiteral("previous code");
        s.SnippetLoaded = 0;
        s.SnippetPath = dataPath(c.file);
        s.ReadSnippet();
        EXPECT_EQ(s.LastFileError, 0) << c.file;
        // SnippetLoaded is reset before each read, so the expected 1 comes from this read.
        EXPECT_EQ(s.SnippetLoaded, 1) << c.file;
        EXPECT_EQ(s.SnippetName, QString::fromUtf8(c.name)) << c.file;
        EXPECT_EQ(s.SnippetDescription, QString::fromUtf8(c.description)) << c.file;
        EXPECT_EQ(s.SnippetCode, QString::fromUtf8(c.code)) << c.file;
    }
    // No fixture raises an error, so no box appears at all.
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

// Forty thousand lines follow the three header lines; the expected code is built line by line with
// CR LF, as ReadSnippet appends it.
TEST_F(SnippetTest, ReadsLongFilesWhole) {
    QByteArray bytes = "big\r\nforty thousand lines\r\n\r\n";
    QString expected;
    for (int i = 0; i < 40000; ++i) {
        const QByteArray line = "Debug.Print " + QByteArray::number(i);
        bytes += line + "\r\n";
        expected += QString::fromLatin1(line) + QStringLiteral("\r\n");
    }
    writeBytes(path("big.txt"), bytes);
    read(QStringLiteral("big.txt"));
    EXPECT_EQ(s.LastFileError, 0);
    EXPECT_EQ(s.SnippetLoaded, 1);
    EXPECT_EQ(s.SnippetCode, expected);
}

// Damaged or foreign files read as text, whatever bytes they hold, and never crash.
TEST_F(SnippetTest, ReadsDamagedFilesAsText) {
    const QByteArray longLine(1 << 20, 'x');
    // The NUL case gives its length (23) explicitly, because a QByteArray built from a bare
    // literal stops at the first NUL; its code "co\0de" keeps the NUL, and 5 characters plus CR LF
    // make 7. The eof case keeps both 0x1A bytes: "code" plus two plus CR LF make 8. An empty file
    // has no lines, yet it counts as a successful read with empty code.
    const struct {
        const char* file;
        QByteArray bytes;
        qsizetype codeSize;
    } cases[] = {
        {"nul.txt", QByteArray("na\0me\r\nde\0sc\r\n\r\nco\0de\r\n", 23), 7},
        {"eof.txt", QByteArray("name\r\ndesc\r\n\r\ncode\x1a\x1a"), 8},
        {"long.txt", QByteArray("name\r\ndesc\r\n\r\n") + longLine, longLine.size() + 2},
        {"binary.txt", QByteArray("\xff\xfe\x00\x01\r\r\n\n\x80\x81\x8d\x8f\x90\x9d", 14), 8},
        {"empty.txt", QByteArray(), 0},
    };
    for (const auto& c : cases) {
        writeBytes(path(QString::fromLatin1(c.file)), c.bytes);
        // "before" shows whether a read replaced the code; every case expects the replacement.
        s.SnippetCode = QStringLiteral("before");
        read(QString::fromLatin1(c.file));
        EXPECT_EQ(s.LastFileError, 0) << c.file;
        EXPECT_EQ(s.SnippetLoaded, 1) << c.file;
        EXPECT_EQ(s.SnippetCode.size(), c.codeSize) << c.file;
    }
}

TEST_F(SnippetTest, NoToTheOverwriteQuestionLeavesTheFileAlone) {
    writeBytes(path("keep.txt"), "keep\r\nmine\r\n\r\nold code\r\n");
    // The scripted No makes WriteSnippet return with LastFileError 1, a status outside the error
    // table, so the question stays the only box and nothing is written.
    ports.messageBox.answer(vb::vbNo);
    save(QStringLiteral("keep"), QStringLiteral("new"), QStringLiteral("new code"));
    EXPECT_EQ(s.LastFileError, 1);
    EXPECT_EQ(fileBytes(path("keep.txt")), QByteArray("keep\r\nmine\r\n\r\nold code\r\n"));
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    const vb::MessageRequest& q = ports.messageBox.shown[0];
    EXPECT_EQ(q.text,
              path("keep.txt") + QStringLiteral("\rThis file already exists.\r\rReplace existing file?"));
    EXPECT_EQ(q.title, QStringLiteral("Overwrite Existing File?"));
    EXPECT_EQ(q.style, vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2);

    // The default button is No: a box closed with Enter keeps the file too.
    save(QStringLiteral("keep"), QStringLiteral("new"), QStringLiteral("new code"));
    EXPECT_EQ(s.LastFileError, 1);
    EXPECT_EQ(fileBytes(path("keep.txt")), QByteArray("keep\r\nmine\r\n\r\nold code\r\n"));
}

TEST_F(SnippetTest, LineBreaksInNameOrDescriptionDoNotShiftTheCode) {
    save(QStringLiteral("multi"), QStringLiteral("first\r\nsecond\nthird"), QStringLiteral("code\r\n"));
    ASSERT_EQ(s.LastFileError, 0);
    read(QStringLiteral("multi.txt"));
    EXPECT_EQ(s.SnippetDescription, QStringLiteral("first second third"));
    EXPECT_EQ(s.SnippetCode, QStringLiteral("code\r\n"));
}

// Fresh ports and a fresh Snippets for each case keep every shown list empty at the start. Numbers
// without a message, among them 1 (a refused overwrite) and 75, are still stored in LastFileError
// but show nothing; the style carries only buttons, and 68 alone gets Retry and Cancel.
TEST(FileErrorTable, MessagesButtonsAndSilentNumbers) {
    const struct {
        int number;
        const char* message;
        int buttons;
    } cases[] = {
        {52, "That file name is illegal.", vb::vbOKOnly},
        {64, "That file name is illegal.", vb::vbOKOnly},
        {53, "File name not valid.", vb::vbOKOnly},
        {54, "Can't open your file for that type of access.", vb::vbOKOnly},
        {55, "That file is already open.", vb::vbOKOnly},
        {57, "The disk is full.", vb::vbOKOnly},
        {62,
         "This file has a nonstandard end-of-file marker,or an attempt was made to read beyond the "
         "end-of-file marker.",
         vb::vbOKOnly},
        {68, "That device appears to be unavailable.", vb::vbRetryCancel},
        {71, "The disk is not ready.", vb::vbOKOnly},
        {76, "That path doesn't exist.", vb::vbOKOnly},
        {520, "Can't empty clipboard.", vb::vbOKOnly},
        {521, "Can't open clipboard.", vb::vbOKOnly},
        {70, nullptr, 0},
        {75, nullptr, 0},
        {61, nullptr, 0},
        {6, nullptr, 0},
        {1, nullptr, 0},
    };
    for (const auto& c : cases) {
        vb::testing::ScriptedPorts ports;
        Snippets s;
        s.ReportFileError(c.number);
        EXPECT_EQ(s.LastFileError, c.number);
        if (!c.message) {
            EXPECT_TRUE(ports.messageBox.shown.isEmpty()) << c.number;
            continue;
        }
        ASSERT_EQ(ports.messageBox.shown.size(), 1) << c.number;
        EXPECT_EQ(ports.messageBox.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(ports.messageBox.shown[0].style, c.buttons) << "no icon, only the buttons";
        EXPECT_EQ(ports.messageBox.shown[0].title, QStringLiteral("Error"));
    }
}

// A read that fails reports its number and changes neither the code, the loaded flag, the
// clipboard nor the view.
TEST_F(SnippetTest, FailedReadsChangeNothingTheUserSees) {
    // Reading a folder named folder.txt fails with 75, a number the table leaves silent.
    QDir(dir.path()).mkdir(QStringLiteral("folder.txt"));
    // Expected numbers: a missing file gives 53, a missing folder 76, and a wild-card name 52 from
    // refuseWildCards before any open; a path ending in the separator names the folder itself, as
    // QuickOpen builds it with nothing selected; an empty path gives 52.
    const struct {
        QString path;
        int number;
        const char* message;
    } cases[] = {
        {path("missing.txt"), 53, "File name not valid."},
        {path("nowhere/missing.txt"), 76, "That path doesn't exist."},
        {path("*.txt"), 52, "That file name is illegal."},
        {path("folder.txt"), 75, nullptr},
        {dir.path() + u'/', 75, nullptr}, // Quick Open with nothing selected
        {QString(), 52, "That file name is illegal."},
    };
    for (const auto& c : cases) {
        ports.messageBox.shown.clear();
        // Clipboard, pane and panel 1 are set before each read, so any change to what the user
        // sees would show; ReadSnippet itself only sets fields.
        ports.clipboard.contents = QStringLiteral("on the clipboard");
        view.pane = QStringLiteral("pane");
        view.panels[1] = QStringLiteral("p1");
        s.SnippetLoaded = 0;
        s.SnippetCode = QStringLiteral("code before");
        s.SnippetPath = c.path;
        s.ReadSnippet();
        EXPECT_EQ(s.LastFileError, c.number) << c.path.toStdString();
        EXPECT_EQ(s.SnippetLoaded, 0);
        EXPECT_EQ(s.SnippetCode, QStringLiteral("code before"));
        EXPECT_EQ(ports.clipboard.contents, QStringLiteral("on the clipboard"));
        EXPECT_EQ(view.pane, QStringLiteral("pane"));
        EXPECT_EQ(view.panels[1], QStringLiteral("p1"));
        if (c.message) {
            ASSERT_EQ(ports.messageBox.shown.size(), 1) << c.path.toStdString();
            EXPECT_EQ(ports.messageBox.shown[0].text, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(ports.messageBox.shown.isEmpty()) << c.path.toStdString();
        }
    }
}

TEST_F(SnippetTest, FailedSavesSayWhyAndKeepWhatWasThere) {
    // afile is a plain file that a case below uses as if it were a folder.
    QDir(dir.path()).mkdir(QStringLiteral("folder.txt"));
    writeBytes(path("afile"), "not a folder");
    // A path through a file gives 76 and a wild card 52, both shown by ReportFileError; a folder
    // gives 75, which ReportFileError leaves silent, so WriteSnippet's extra box with the
    // run-time's description is the last one shown.
    const struct {
        QString path;
        int number;
        QString message;
    } cases[] = {
        {path("afile/x.txt"), 76, QStringLiteral("That path doesn't exist.")},
        {path("*.txt"), 52, QStringLiteral("That file name is illegal.")},
        // Not in the table, but a save that failed must not pass in silence.
        {path("folder.txt"), 75, QStringLiteral("Path/File access error: not a regular file (a folder)")},
    };
    for (const auto& c : cases) {
        ports.messageBox.shown.clear();
        s.SnippetPath = c.path;
        s.SnippetName = QStringLiteral("n");
        s.SnippetCode = QStringLiteral("code");
        s.WriteSnippet();
        EXPECT_EQ(s.LastFileError, c.number) << c.path.toStdString();
        ASSERT_FALSE(ports.messageBox.shown.isEmpty());
        EXPECT_EQ(ports.messageBox.shown.last().text, c.message);
        EXPECT_NE(ports.messageBox.shown.last().title, QStringLiteral("File Saved"));
    }
    // Afterwards the folder and the file are as they were: nothing was renamed over either of
    // them.
    EXPECT_TRUE(QFileInfo(path("folder.txt")).isDir());
    EXPECT_EQ(fileBytes(path("afile")), QByteArray("not a folder"));
}

// Eight saves of one new name at once, as eight "sorrelbin --save New" would run: without leave
// to replace, exactly one is saved and the others are refused; with it, all succeed and the file
// is whole, one of theirs. No temporary file is left either way.
TEST_F(SnippetTest, SavesOfOneNewNameAtOnceNeverBothCreateIt) {
    // Without leave to replace, a save that finds New.txt already made gets no Yes and returns 1;
    // only the one save that created the file may end with 0.
    constexpr int kSaves = 8;
    for (const bool replace : {false, true}) {
        QFile::remove(path("New.txt"));
        // statuses[i] is the LastFileError of the i-th save.
        const std::vector<int> statuses = vbtest::runTogether(kSaves, [&](int i) {
            for (int k = 0; replace && k < 4; ++k)
                ports.messageBox.answer(vb::vbYes);
            // Save i writes 20000 copies of the letter 'a' + i, so the file tells whose save it
            // holds.
            save(QStringLiteral("New"), QStringLiteral("saver %1").arg(i), QString(20000, QChar(u'a' + i)));
            return int(s.LastFileError);
        });
        const QByteArray saved = fileBytes(path("New.txt"));
        // The code ends with that letter and CR LF, so the third byte from the end is the winner's
        // letter: 'c' gives 2. The size check turns "<missing>" (9 bytes) or a short file into -1.
        const int winner = saved.size() > 30 ? saved.at(saved.size() - 3) - 'a' : -1;
        ASSERT_TRUE(winner >= 0 && winner < kSaves) << saved.left(40).toStdString();
        EXPECT_EQ(saved, "New\r\nsaver " + QByteArray::number(winner) + "\r\n\r\n" +
                             QByteArray(20000, char('a' + winner)) + "\r\n");
        if (replace) {
            EXPECT_EQ(statuses, std::vector<int>(kSaves, 0));
        } else {
            EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 0), 1);
            EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 1), kSaves - 1);
            EXPECT_EQ(statuses[size_t(winner)], 0);
        }
        // QDir::Hidden is included, so a leftover file whose name starts with a dot would be
        // listed too.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("New.txt")});
    }
}

TEST_F(SnippetTest, AReadOnlySnippetIsNotReplacedEvenWhenAgreed) {
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777); // another user may write the folder
    // The folder was opened to everyone just before, so an unprivileged child can create files in
    // it; only the file's own read-only mode can stop the replace.
    writeBytes(path("mine.txt"), "mine\r\n\r\n\r\nold\r\n");
    ::chmod(QFile::encodeName(path("mine.txt")).constData(), 0444);
    // Root ignores file mode bits, so a child running as root first takes another user id; 99
    // marks a failed switch.
    const int status = vbtest::runInChild([&] {
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            return 99;
        ports.messageBox.answer(vb::vbYes);
        save(QStringLiteral("mine"), QString(), QStringLiteral("new"));
        return int(s.LastFileError);
    });
    // Even with Yes given, the save ends with errPermissionDenied, and neither the old content nor
    // the file list changes.
    EXPECT_EQ(status, vb::errPermissionDenied);
    EXPECT_EQ(fileBytes(path("mine.txt")), QByteArray("mine\r\n\r\n\r\nold\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("mine.txt")});
}

TEST_F(SnippetTest, TextOutsideTheCodePageIsRefusedBeforeAnythingIsWritten) {
    // In the third case U+00E9 is held and U+4E2D is named: the description names the first
    // character the code page cannot hold, not the first one outside ASCII.
    const struct {
        QString name, description, code, named;
    } cases[] = {
        {QString::fromUtf8("\u65e5\u672c"), QString(), QStringLiteral("x"), QString::fromUtf8("'\u65e5' (U+65E5)")},
        {QStringLiteral("d"), QString::fromUtf8("\u2190 back"), QStringLiteral("x"), QString::fromUtf8("'\u2190' (U+2190)")},
        {QStringLiteral("c"), QString(), QString::fromUtf8("s = \"caf\u00e9 \u4e2d\""), QString::fromUtf8("'\u4e2d' (U+4E2D)")},
    };
    for (const auto& c : cases) {
        ports.messageBox.shown.clear();
        s.SnippetPath = path("text.txt");
        s.SnippetName = c.name;
        s.SnippetDescription = c.description;
        s.SnippetCode = c.code;
        s.WriteSnippet();
        // errInvalidCall is outside the error table, so ReportFileError shows nothing, and the one
        // box is the one WriteSnippet adds with the description.
        EXPECT_EQ(s.LastFileError, vb::errInvalidCall);
        const QString description =
            QStringLiteral("Text contains a character that the code page cannot hold: ") + c.named;
        EXPECT_EQ(s.LastErrorDescription, description);
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        EXPECT_EQ(ports.messageBox.shown[0].text, description);
        // Encoding happens before the question and the lock, so no file is created.
        EXPECT_FALSE(QFile::exists(path("text.txt")));
    }
}

TEST_F(SnippetTest, AFifoIsNeitherReadNorReplaced) {
    // A named pipe carries the snippet's file name; both a read and a save must end with
    // errPathFileAccess.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.txt")).constData(), 0600), 0);
    for (const bool saving : {false, true}) {
        // The status is the attempt's LastFileError, returned from the child.
        const int status = vbtest::runInChild([&] {
            ports.messageBox.answer(vb::vbYes);
            if (saving)
                save(QStringLiteral("pipe"), QString(), QStringLiteral("code"));
            else
                read(QStringLiteral("pipe.txt"));
            return int(s.LastFileError);
        });
        EXPECT_EQ(status, vb::errPathFileAccess) << saving;
    }
    struct stat st {};
    // The pipe is still a pipe afterwards, so the save did not rename a new file over it.
    ASSERT_EQ(::stat(QFile::encodeName(path("pipe.txt")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SnippetTest, ASnippetLargerThanMemoryIsOutOfMemory) {
    {
        QFile f(path("huge.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("huge\r\n\r\n\r\n");
        ASSERT_TRUE(f.resize(qint64(2) << 30)); // sparse: code of 2 GB
    }
    const int status = vbtest::runInChild([&] {
        // Room for some 64 MB more than the process holds already.
        QFile self(QStringLiteral("/proc/self/status"));
        if (!self.open(QIODevice::ReadOnly))
            return 99;
        const QByteArray info = self.readAll();
        const qsizetype at = info.indexOf("VmSize:");
        // The VmSize figure, in kB, is the text after "VmSize:" up to the line end, trimmed, first
        // word.
        const rlim_t kb = info.mid(at + 7, info.indexOf('\n', at) - at - 7).trimmed().split(' ').value(0).toULongLong();
        // kb << 10 turns kB into bytes and 64 << 20 adds 64 MB; the soft and hard limits are
        // equal, so the child cannot raise them.
        const rlimit limit{(kb << 10) + (rlim_t(64) << 20), (kb << 10) + (rlim_t(64) << 20)};
        if (at < 0 || kb == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            return 99;
        s.SnippetCode = QStringLiteral("before");
        read(QStringLiteral("huge.txt"));
        // Returns 0 only when all four hold: the out-of-memory number, nothing loaded, the code as
        // before and the run-time's description; any other outcome returns 1.
        return s.LastFileError == vb::errOutOfMemory && s.SnippetLoaded == 0 &&
                       s.SnippetCode == QStringLiteral("before") && s.LastErrorDescription == "Out of memory"
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0);
}

TEST(QuickOpenList, LeavesOutTheReservedNamesExactly) {
    // The comparison is exact: "Help.txt", "README.TXT" and "help.txt " with its trailing space
    // stay; only "help.txt" and "readme.txt" go, and the order is kept.
    const QStringList names{QStringLiteral("alpha.txt"),  QStringLiteral("Help.txt"),
                            QStringLiteral("help.txt"),   QStringLiteral("README.TXT"),
                            QStringLiteral("readme.txt"), QStringLiteral("zeta.TXT"),
                            QStringLiteral("help.txt ")};
    EXPECT_EQ(FillQuickOpen(names), (QStringList{QStringLiteral("alpha.txt"), QStringLiteral("Help.txt"),
                                                 QStringLiteral("README.TXT"), QStringLiteral("zeta.TXT"),
                                                 QStringLiteral("help.txt ")}));
}

TEST_F(SnippetTest, ListsFilesByPatternSortedByName) {
    // ".hidden.txt" is left out as a hidden file, the folder sub.txt as not a file, and
    // "a.txt.bak" under "*.txt" for its ending.
    for (const char* name : {"b.txt", "A.txt", "README.TXT", "c.doc", "noext", ".hidden.txt", "a.txt.bak"})
        writeBytes(path(QString::fromUtf8(name)), "x");
    QDir(dir.path()).mkdir(QStringLiteral("sub.txt"));
    EXPECT_EQ(ListFiles(dir.path(), QStringLiteral("*.txt")),
              (QStringList{QStringLiteral("A.txt"), QStringLiteral("b.txt"), QStringLiteral("README.TXT")}));
    // "*.*" takes every file, "noext" too. Sorting ignores case first, so "A.txt" comes before
    // "a.txt.bak" as its shorter prefix, and "README.TXT" comes after "noext".
    EXPECT_EQ(ListFiles(dir.path(), QStringLiteral("*.*")),
              (QStringList{QStringLiteral("A.txt"), QStringLiteral("a.txt.bak"), QStringLiteral("b.txt"),
                           QStringLiteral("c.doc"), QStringLiteral("noext"), QStringLiteral("README.TXT")}));
    try {
        // CheckFolder raises before any listing: 76 for a folder that does not exist.
        ListFiles(path("missing"), QStringLiteral("*.txt"));
        FAIL() << "a missing folder lists nothing";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), 76);
    }
}

TEST_F(SnippetTest, QuickOpenShowsTheSnippet) {
    writeBytes(path("loops.txt"), "loops\r\nFor loops\r\n\r\nFor i = 1 To 3\r\nNext\r\n");
    ports.clipboard.contents = QStringLiteral("old");
    s.QuickOpen(QStringLiteral("loops.txt"));
    EXPECT_EQ(s.LastFileError, 0);
    // PutCodeOnClipboard empties the clipboard once before it sets the code.
    EXPECT_EQ(ports.clipboard.clears, 1);
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("For i = 1 To 3\r\nNext\r\n"));
    EXPECT_EQ(view.panels[1], QStringLiteral("loops"));
    EXPECT_EQ(view.panels[2], QStringLiteral("For loops"));
    EXPECT_EQ(view.pane, QStringLiteral("For i = 1 To 3\r\nNext\r\n"));

    // Nothing selected: the folder itself is read, which fails without a word.
    ports.clipboard.contents = QStringLiteral("kept");
    // An empty entry makes SnippetPath the folder with its separator, which reads as a silent 75;
    // succeeded() is then false, so ShowSnippet is skipped and the clipboard and panels keep their
    // values.
    s.QuickOpen(QString());
    EXPECT_EQ(s.LastFileError, 75);
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("kept"));
    EXPECT_EQ(view.panels[1], QStringLiteral("loops"));
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

TEST_F(SnippetTest, AClipboardThatCannotBeEmptiedIsReported) {
    s.SnippetName = QStringLiteral("n");
    s.SnippetCode = QStringLiteral("code");
    ports.clipboard.contents = QStringLiteral("old");
    // ClipboardClear fails with 520; PutCodeOnClipboard reports it and returns false, so
    // ShowSnippet never reaches the view and the old clipboard text stays.
    ports.clipboard.failEmpty = 1;
    s.ShowSnippet();
    EXPECT_EQ(s.LastFileError, 520);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, QStringLiteral("Can't empty clipboard."));
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("old"));
    EXPECT_TRUE(view.pane.isEmpty());
}

// The watcher reads at the start, at once after a change signal, and on the tick besides (for a
// desktop that never signals), except right after a signalled read and for a while after a slow
// read; a read that failed is tried again at the next tick.
TEST(ClipboardWatchTest, ReadsOnSignalsAndOnTicks) {
    vb::testing::ScriptedPorts ports;
    ClipboardWatch w;
    ports.clipboard.contents = QStringLiteral("at the start");
    // pending_ starts true, so the first tick reads.
    EXPECT_TRUE(w.look(true));
    EXPECT_EQ(w.text(), QStringLiteral("at the start"));
    // A look for a signal returns pending_, which the read cleared, so with no changed() nothing
    // is read.
    EXPECT_FALSE(w.look(false)) << "no change signalled";

    // Another program copies and nothing is signalled: the next tick sees it.
    ports.clipboard.contents = QStringLiteral("copied in silence");
    // The tick finds nothing pending and no signalled read since the last tick, so with no ticks
    // left to skip it reads.
    EXPECT_TRUE(w.look(true));
    EXPECT_EQ(w.text(), QStringLiteral("copied in silence"));

    // A signalled read stands for the tick after it; the tick after that reads again.
    ports.clipboard.externalSet(QStringLiteral("signalled"));
    w.changed();
    EXPECT_TRUE(w.look(false));
    EXPECT_EQ(w.text(), QStringLiteral("signalled"));
    // The signalled read set readSinceTick_, so this tick counts that read as its own and clears
    // the flag; the tick after it reads.
    EXPECT_FALSE(w.look(true));
    EXPECT_TRUE(w.look(true));

    // A failed read reports its number and is tried again at the next tick.
    ports.clipboard.failOpen = 1;
    ports.clipboard.contents = QStringLiteral("after the failure");
    try {
        // The failure leaves look after readDone has set pending_, which makes the next tick read
        // at once.
        w.look(true);
        FAIL() << "the read failed";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), 521);
    }
    EXPECT_TRUE(w.look(true));
    EXPECT_EQ(w.text(), QStringLiteral("after the failure"));
}

TEST(ClipboardWatchTest, ASlowReadMakesTheTickWait) {
    // Traced: a read of 10 ms or more skips elapsed / 2 ticks, capped at 600: 10 ms gives 5, 25 ms
    // gives 12 by integer division, and 5000 ms gives 2500, capped to 600; 9 ms and a negative
    // time skip none.
    const struct {
        qint64 elapsedMs;
        int ticksLeftOut;
    } cases[] = {{0, 0}, {1, 0}, {9, 0}, {10, 5}, {25, 12}, {5000, 600}, {-3, 0}};
    for (const auto& c : cases) {
        ClipboardWatch w;
        ASSERT_TRUE(w.shouldRead(true));
        w.readDone(true, true, c.elapsedMs);
        int left = 0;
        // Counts the ticks refused before one reads again; the bound ends the loop even when the
        // skip never runs out.
        while (!w.shouldRead(true) && left <= ClipboardWatch::kMaxSkippedTicks)
            ++left;
        EXPECT_EQ(left, c.ticksLeftOut) << c.elapsedMs << " ms";
    }
    // A change signal reads at once whatever the tick waits for, and a failed read is tried
    // again at the next tick.
    ClipboardWatch w;
    // A 1000 ms read leaves 500 ticks to skip, yet a look for a signal reads, as it only asks
    // pending_; the failed read then sets pending_, which a tick checks before any skip.
    w.readDone(true, true, 1000);
    w.changed();
    EXPECT_TRUE(w.shouldRead(false));
    w.readDone(false, false, 1000);
    EXPECT_TRUE(w.shouldRead(true));
}

TEST(ProgramFolder, CreatedAndSeededOnceWithoutReplacingTexts) {
    QTemporaryDir home;
    // VBSUITE_HOME moves the data folder into a fresh temporary home, where it becomes
    // data/sorrelbin.
    qputenv("VBSUITE_HOME", home.path().toLocal8Bit());
    const QString folder = PrepareProgramFolder();
    EXPECT_EQ(folder, home.path() + QStringLiteral("/data/sorrelbin"));
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/help.txt")), HelpText());
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/readme.txt")), ReadmeText());

    // help.txt is itself a snippet.
    vb::testing::ScriptedPorts ports;
    Snippets s;
    s.SnippetPath = folder + QStringLiteral("/help.txt");
    s.ReadSnippet();
    EXPECT_EQ(s.LastFileError, 0);
    EXPECT_EQ(s.SnippetName, QStringLiteral("Sorrelbin Help"));
    EXPECT_TRUE(s.SnippetCode.startsWith(QStringLiteral("Sorrelbin keeps")));

    // The user's edit to help.txt must survive the second call, while the removed readme.txt is
    // written again.
    writeBytes(folder + QStringLiteral("/help.txt"), "edited by the user");
    QFile::remove(folder + QStringLiteral("/readme.txt"));
    EXPECT_EQ(PrepareProgramFolder(), folder);
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/help.txt")), QByteArray("edited by the user"));
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/readme.txt")), ReadmeText());
    // The only files are the two reserved ones, so Quick Open lists nothing.
    EXPECT_TRUE(FillQuickOpen(ListFiles(folder, QStringLiteral("*.txt"))).isEmpty());
}

TEST(ProgramFolder, ProgramsStartingTogetherOnAFreshHomeAllSucceed) {
    QTemporaryDir home;
    qputenv("VBSUITE_HOME", home.path().toLocal8Bit());
    // Eight programs prepare the same fresh folder at once, and each must find exactly the two
    // texts listed.
    const std::vector<int> statuses = vbtest::runTogether(8, [](int) {
        const QString folder = PrepareProgramFolder();
        return ListFiles(folder, QStringLiteral("*.txt")).size() == 2 ? 0 : 1;
    });
    EXPECT_EQ(statuses, std::vector<int>(8, 0));
    const QString folder = home.path() + QStringLiteral("/data/sorrelbin");
    // QDir::Hidden is included, so a dot-file left by any of the concurrent seeds would show.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("help.txt"), QStringLiteral("readme.txt")}));
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/help.txt")), HelpText());
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/readme.txt")), ReadmeText());
}

TEST(InstanceLockTest, OnlyOneHolderAtATime) {
    QTemporaryDir run;
    const QString lockPath = run.path() + QStringLiteral("/sorrelbin.lock");
    {
        // A second lock on the same path fails while the first is held; leaving the block releases
        // it, so the new lock after it succeeds.
        InstanceLock first(lockPath);
        EXPECT_TRUE(first.acquired());
        InstanceLock second(lockPath);
        EXPECT_FALSE(second.acquired());
    }
    InstanceLock again(lockPath);
    EXPECT_TRUE(again.acquired());

    // defaultPath places the lock file, sorrelbin.lock, in XDG_RUNTIME_DIR.
    qputenv("XDG_RUNTIME_DIR", run.path().toLocal8Bit());
    EXPECT_EQ(InstanceLock::defaultPath(), lockPath);
    // A runtime folder that cannot hold the lock never keeps the program from starting.
    InstanceLock nowhere(run.path() + QStringLiteral("/missing/sorrelbin.lock"));
    EXPECT_TRUE(nowhere.acquired());
}

TEST(CommandLineParse, ActionsAndMistakes) {
    using A = CommandLine::Action;
    // The mistakes are two actions, an option missing its value, --replace or --description
    // without --save, an empty folder, a non-numeric --quit-after, and --quit-after with a
    // command; the action is checked only for the lists that parse.
    const struct {
        QStringList args;
        A action;
        bool ok;
    } cases[] = {
        {{}, A::Window, true},
        {{"--quit-after", "500"}, A::Window, true},
        {{"--folder", "/x", "--list"}, A::List, true},
        {{"--read", "loops"}, A::Read, true},
        {{"--save", "loops", "--description", "d", "--replace"}, A::Save, true},
        {{"--list", "--read", "x"}, A::Read, false},
        {{"--read"}, A::Read, false},
        {{"--list", "--replace"}, A::List, false},
        {{"--list", "--description", "d"}, A::List, false},
        {{"--folder"}, A::Window, false},
        {{"--folder", "", "--list"}, A::List, false},
        {{"--quit-after", "soon"}, A::Window, false},
        {{"--list", "--quit-after", "5"}, A::List, false},
        {{"--bogus"}, A::Window, false},
    };
    for (const auto& c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.error.isEmpty(), c.ok) << c.args.join(u' ').toStdString();
        if (c.ok) {
            EXPECT_EQ(cl.action, c.action) << c.args.join(u' ').toStdString();
        }
    }
    // "d e" arrives as one argument and stays whole; without --replace the flag stays false.
    const CommandLine save = ParseCommandLine({"--folder", "/f", "--save", "n", "--description", "d e"});
    EXPECT_EQ(save.folder, QStringLiteral("/f"));
    EXPECT_EQ(save.name, QStringLiteral("n"));
    EXPECT_EQ(save.description, QStringLiteral("d e"));
    EXPECT_FALSE(save.replace);
}

} // namespace

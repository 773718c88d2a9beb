/*
 * Tests the INI profile functions: bare file names resolve into the folder named by
 * VBSUITE_WINDIR, which the fixture points at a fresh temporary folder, while full paths are used
 * as given. Reads match sections and keys regardless of case and fall back to the caller's
 * default; writes rewrite the file keeping every untouched line, ending each with CR LF, and a
 * null key or value deletes. Further cases cover the buffer form, old code-page files, refused
 * names and unwritable targets, concurrent writers, a FIFO, and how parseIni classifies lines.
 */
#include "core_child_process.h"

#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vb;

namespace {
// Gives an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so the file holds exactly these bytes; a failed open ends only this helper
// through ASSERT_TRUE's return, not the calling test.
void spit(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Points the Windows folder at a fresh temporary folder for one test.
class ProfileTest : public ::testing::Test {
protected:
    // The saved value is put back in TearDown; the WINDOWS folder itself is not created here, so
    // the first write through a bare name has to make it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        oldWindir = qgetenv("VBSUITE_WINDIR");
        windir = dir.filePath(QStringLiteral("WINDOWS"));
        qputenv("VBSUITE_WINDIR", windir.toLocal8Bit());
    }
    void TearDown() override { qputenv("VBSUITE_WINDIR", oldWindir); }
    // Paths directly in the temporary folder, outside WINDOWS, for tests that pass a full path.
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QString windir;
    QByteArray oldWindir;
};
} // namespace

// Before any write neither the folder nor VB.INI exists, so the read must give the default.
TEST_F(ProfileTest, BareNameIsCreatedInTheWindowsFolderWithItsSection) {
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Add-Ins32"), QStringLiteral("Scrivane.Connect"),
                                      QStringLiteral("NotFound"), QStringLiteral("VB.INI")),
              QStringLiteral("NotFound"));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("Add-Ins32"), QStringLiteral("Scrivane.Connect"),
                                          QStringLiteral("1"), QStringLiteral("VB.INI")));
    EXPECT_EQ(profilePath(QStringLiteral("VB.INI")), windir + QStringLiteral("/VB.INI"));
    EXPECT_EQ(slurp(windir + QStringLiteral("/VB.INI")), QByteArray("[Add-Ins32]\r\nScrivane.Connect=1\r\n"));
    // Section and key are asked for in a different case from how they were written.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("add-ins32"), QStringLiteral("SCRIVANE.CONNECT"),
                                      QStringLiteral("NotFound"), QStringLiteral("VB.INI")),
              QStringLiteral("1"));
}

TEST_F(ProfileTest, WriteKeepsEveryOtherLineAsItWas) {
    // Mixed line ends on input; comments, blanks, unknown lines and order survive; CR LF on output.
    const QString path = file("keep.ini");
    // The lone CR after the odd line ends it, and the CR LF that follows is a blank line of its
    // own, which the expected output keeps; the last line, A=1, has no line end and gains one.
    spit(path, "; top comment\n[Visual Basic]\r\nProjectTemplate = x.mak\r\n  odd line without equals\r"
               "\r\n[add-ins32]\nOld.Thing=0\n\n; between\n[Other]\nA=1");
    struct Step {
        const char* section;
        const char* key;
        const char* value;
    } steps[] = {
        {"Add-Ins32", "Scrivane.Connect", "1"}, // appended after the section's last entry
        {"ADD-INS32", "old.thing", "1"},        // replaced in place, name kept as written
        {"New", "K", "v"},                      // new section at the end
    };
    // Traced against the expected text: Scrivane.Connect lands after Old.Thing but before the
    // blank line and comment that close the section, the header stays [add-ins32], and [New]
    // follows a blank line after A=1.
    for (const Step& s : steps)
        ASSERT_TRUE(WritePrivateProfileString(QString::fromLatin1(s.section), QString::fromLatin1(s.key),
                                              QString::fromLatin1(s.value), path));
    EXPECT_EQ(slurp(path), QByteArray("; top comment\r\n[Visual Basic]\r\nProjectTemplate = x.mak\r\n"
                                      "  odd line without equals\r\n\r\n[add-ins32]\r\nOld.Thing=1\r\n"
                                      "Scrivane.Connect=1\r\n\r\n; between\r\n[Other]\r\nA=1\r\n\r\n[New]\r\nK=v\r\n"));
}

TEST_F(ProfileTest, ReadsValuesAsTheFileHoldsThem) {
    const QString path = file("read.ini");
    // Key One is padded with spaces around both name and value, a second section [s] differs from
    // [S] only in case, and X holds the single byte E9.
    spit(path, "[S]\r\n  Key One  =  spaced value  \r\nEq=a=b=c\r\nQuoted=\"  q  \"\r\nEmpty=\r\n"
               "[s]\r\nKey One=second section ignored\r\n[T]\r\nX=\xe9t\xe9\r\n");
    struct Case {
        const char* section;
        const char* key;
        QString expected;
    } cases[] = {
        {"S", "key one", QStringLiteral("spaced value")},
        {"s", "EQ", QStringLiteral("a=b=c")},
        {"S", "Quoted", QStringLiteral("  q  ")},
        {"S", "Empty", QString()},
        {"S", "Missing", QStringLiteral("NotFound")},
        {"Nope", "Key One", QStringLiteral("NotFound")},
        {"T", "X", QStringLiteral("\u00e9t\u00e9")},
    };
    // Traced: name and value are trimmed, the value runs from the first '=' to the end, quotes
    // stay with their inner spaces, an empty value is returned as empty rather than as the
    // default, the first of the two same-named sections is the one read, and E9 reads as é.
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileString(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                          QStringLiteral("NotFound"), path),
                  c.expected)
            << c.section << "/" << c.key;
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("dflt"),
                                      file("no-such.ini")),
              QStringLiteral("dflt"));
}

TEST_F(ProfileTest, ValueWithEqualsSignIsWrittenAndReadWhole) {
    const QString path = file("eq.ini");
    // Only the first '=' separates name from value, and a ';' inside the value is not taken as a
    // comment.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("Cmd"), QStringLiteral("a=b ; c"), path));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("Cmd"), {}, path), QStringLiteral("a=b ; c"));
}

// The files are ours: any text is written whole in UTF-8, and a file in the code page written
// before keeps its letters when another line is written into it.
TEST_F(ProfileTest, AnyTextIsKeptWholeAndAnOldFileInTheCodePageStillReads) {
    const QString path = file("VB.INI");
    // The E9 bytes stand for é in the code page; after the writes the whole file, these old lines
    // included, must be UTF-8.
    spit(path, "; r\xe9glages\r\n[Add-Ins32]\r\nCaf\xe9.Connect=1\r\n");
    const QString japanese = QString::fromUtf8("/x/\u65e5\u672c/fern32");
    // The emoji lies outside the 16-bit range, so QString holds it as a surrogate pair that must
    // survive whole.
    const QString cyrillic = QString::fromUtf8("\u0416\u0443\u0440\u043d\u0430\u043b \U0001F600");
    const QString greek = QString::fromUtf8("\u03a4\u03bc\u03ae\u03bc\u03b1");
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("Add-Ins32"), japanese, cyrillic, path));
    ASSERT_TRUE(WritePrivateProfileString(greek, QStringLiteral("k"), japanese, path));
    const QString expected = QString::fromUtf8("; r\u00e9glages\r\n[Add-Ins32]\r\nCaf\u00e9.Connect=1\r\n") +
                             japanese + u'=' + cyrillic + QStringLiteral("\r\n\r\n[") + greek +
                             QStringLiteral("]\r\nk=") + japanese + QStringLiteral("\r\n");
    EXPECT_EQ(slurp(path), expected.toUtf8());
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("add-ins32"), QString::fromUtf8("caf\u00e9.connect"), {},
                                      path),
              QStringLiteral("1"));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Add-Ins32"), japanese, {}, path), cyrillic);
    // greek.toLower() shows that section matching ignores case beyond ASCII too.
    EXPECT_EQ(GetPrivateProfileString(greek.toLower(), QStringLiteral("K"), {}, path), japanese);
}

TEST_F(ProfileTest, BufferFormCutsAndCounts) {
    const QString path = file("buf.ini");
    spit(path, "[S]\r\nK=abcdef\r\n");
    struct Case {
        qsizetype size;
        const char* key;
        qsizetype count;
        QString text;
    } cases[] = {
        {255, "K", 6, QStringLiteral("abcdef")},
        {4, "K", 3, QStringLiteral("abc")},
        {1, "K", 0, QString()},
        {255, "Missing", 8, QStringLiteral("NotFound")},
        {5, "Missing", 4, QStringLiteral("NotF")},
    };
    // size counts the terminator: with size 4, three characters and a NUL fit, so n is 3; with
    // size 1 only the NUL fits; a missing key copies the default under the same rule, giving NotF
    // from size 5.
    for (const Case& c : cases) {
        // Four guard cells past size, all '#', catch any write beyond the buffer.
        QList<QChar> buffer(c.size + 4, QChar(u'#'));
        const qsizetype n = GetPrivateProfileString(QStringLiteral("S"), QString::fromLatin1(c.key),
                                                    QStringLiteral("NotFound"), buffer.data(), c.size, path);
        EXPECT_EQ(n, c.count) << c.size;
        EXPECT_EQ(QString(buffer.constData(), n), c.text);
        EXPECT_EQ(buffer[n], QChar(0)) << "terminated";
        EXPECT_EQ(buffer[c.size], QChar(u'#')) << "nothing written past the buffer";
    }
    QChar one[1] = {QChar(u'#')};
    // With size 0 nothing is written, not even a terminator, and the count is 0.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), {}, one, 0, path), 0);
    EXPECT_EQ(one[0], QChar(u'#'));
}

TEST_F(ProfileTest, NullKeyDeletesSectionAndNullValueDeletesKey) {
    const QString path = file("del.ini");
    spit(path, "[A]\r\nx=1\r\ny=2\r\n; keep\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("a"), QStringLiteral("X"), QString(), path));
    EXPECT_EQ(slurp(path), QByteArray("[A]\r\ny=2\r\n; keep\r\n[B]\r\nz=3\r\n"));
    // Deleting a section removes every line up to the next header, the comment ; keep included.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("A"), QString(), QString(), path));
    EXPECT_EQ(slurp(path), QByteArray("[B]\r\nz=3\r\n"));
    // An empty (not null) value is a value.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("B"), QStringLiteral("z"), QStringLiteral(""), path));
    EXPECT_EQ(slurp(path), QByteArray("[B]\r\nz=\r\n"));
}

TEST_F(ProfileTest, BadNamesAndUnwritableFilesFailWithoutTouchingTheFile) {
    const QString path = file("bad.ini");
    spit(path, "[S]\r\nK=1\r\n");
    // Both writes are refused: a key holding '=' and a value holding CR LF followed by a [X]
    // header; the file stays byte for byte the same.
    EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("a=b"), QStringLiteral("1"), path));
    EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1\r\n[X]"), path));
    EXPECT_EQ(slurp(path), QByteArray("[S]\r\nK=1\r\n"));
    try {
        // The target's folder does not exist, so the raising form throws VbError with
        // errPathNotFound instead of returning false.
        writePrivateProfileOrRaise(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"),
                                   file("missing-folder/x.ini"));
        FAIL() << "no error raised";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), errPathNotFound);
    }
    // Root ignores permission bits, so this part runs only for other users; only the folder loses
    // write permission while the file keeps its own, yet the write still fails, and 0700 is given
    // back before the check so the temporary folder can be removed.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0500), 0);
        EXPECT_FALSE(WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"), path));
        ::chmod(dir.path().toLocal8Bit().constData(), 0700);
        EXPECT_EQ(slurp(path), QByteArray("[S]\r\nK=1\r\n"));
    }
}

TEST_F(ProfileTest, ProgramsWritingTogetherKeepEachOthersLines) {
    // The Windows folder and VB.INI do not exist yet: eight programs start at once and each writes
    // its own keys.
    constexpr int kPrograms = 8;
    // Eight runs of five keys give forty distinct names, each of which must read back afterwards
    // with its own number.
    const std::vector<int> statuses = vbtest::runTogether(kPrograms, [&](int i) {
        for (int k = 0; k < 5; ++k)
            writePrivateProfileOrRaise(QStringLiteral("Add-Ins32"), QStringLiteral("Tool%1.Key%2").arg(i).arg(k),
                                       QStringLiteral("%1").arg(k), QStringLiteral("VB.INI"));
        return 0;
    });
    EXPECT_EQ(statuses, std::vector<int>(kPrograms, 0));
    for (int i = 0; i < kPrograms; ++i)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(GetPrivateProfileString(QStringLiteral("Add-Ins32"), QStringLiteral("Tool%1.Key%2").arg(i).arg(k),
                                              QStringLiteral("lost"), QStringLiteral("VB.INI")),
                      QString::number(k));
    // Hidden files are listed too, so no temporary or lock file may be left beside VB.INI.
    EXPECT_EQ(QDir(windir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("VB.INI")});
}

TEST_F(ProfileTest, AFifoIsNeitherReadNorWritten) {
    const QString path = file("fifo.ini");
    ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    // The lambda's own returns, 1 for a read that did not give the default and 2 for a write that
    // returned, both differ from the expected errPathFileAccess.
    EXPECT_EQ(vbtest::runInChild([&] {
                  if (GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d"), path) != "d")
                      return 1;
                  writePrivateProfileOrRaise(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), path);
                  return 2;
              }),
              errPathFileAccess);
}

TEST(ParseIni, ClassifiesLines) {
    // Separators are CR LF, LF, a lone CR and LF, giving five lines. Traced: the header name is
    // trimmed and text after ']' dropped, ';c=1' stays Other despite its '=', the entry's name is
    // trimmed but its value keeps its spaces, and a header missing ']' still counts as a section.
    const QList<IniLine> lines =
        parseIni(QStringLiteral(" [ Sec ] trailing\r\n;c=1\nk = v=w \rnoequals\n[unclosed"));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].kind, IniLine::Section);
    EXPECT_EQ(lines[0].name, QStringLiteral("Sec"));
    EXPECT_EQ(lines[1].kind, IniLine::Other);
    EXPECT_EQ(lines[2].kind, IniLine::Entry);
    EXPECT_EQ(lines[2].name, QStringLiteral("k"));
    EXPECT_EQ(lines[2].value, QStringLiteral(" v=w "));
    EXPECT_EQ(lines[3].kind, IniLine::Other);
    EXPECT_EQ(lines[4].kind, IniLine::Section);
    EXPECT_EQ(lines[4].name, QStringLiteral("unclosed"));
}

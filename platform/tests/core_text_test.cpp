/*
 * Checks the text file layer: LineReader, which splits a file into lines and reports where each
 * begins, LineWriter, the whole-file helpers and the conversions between QString and the ANSI code
 * page. Each test writes its bytes into a temporary folder and reads them back through the code
 * under test. Line ends may be CR LF, a lone CR or a lone LF, offsets are byte positions, errors
 * carry run-time error numbers, and text the code page cannot hold is refused by the writer. The
 * last test runs in a child process with a capped address space, so running out of memory there
 * leaves the test runner alive.
 */
#include "core_child_process.h"

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace vb;

namespace {
// The default name means every call of one test overwrites the same file; EXPECT rather than
// ASSERT is used because ASSERT cannot return from a function with a value.
QString writeBytes(const QTemporaryDir& dir, const QByteArray& bytes, const char* name = "f.txt") {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

struct Read {
    QStringList lines;
    QList<qint64> offsets;
};

// lineOffset is read after readLine and gives the byte offset at which the line just read began.
Read readAll(const QString& path) {
    LineReader r(path);
    Read out;
    while (!r.atEnd()) {
        out.lines << r.readLine();
        out.offsets << r.lineOffset();
    }
    return out;
}
} // namespace

// A CR followed by an LF is one line end, while an LF followed by a CR is two, as the "\n\r" case
// shows. A last line with no end is still returned, a final line end adds no empty line, and an
// empty file gives no lines at all.
TEST(LineReader, EndsLinesAtCrLfLoneCrAndLoneLf) {
    struct Case {
        QByteArray bytes;
        QStringList lines;
        QList<qint64> offsets;
    };
    const Case cases[] = {
        {"a\r\nbb\r\n", {"a", "bb"}, {0, 3}},
        {"a\rbb\r", {"a", "bb"}, {0, 2}},
        {"a\nbb\n", {"a", "bb"}, {0, 2}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, {0, 3, 5, 7}},
        {"\r\n\r\n", {"", ""}, {0, 2}},
        {"\n\r", {"", ""}, {0, 1}},
        {"last", {"last"}, {0}},
        {"", {}, {}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const Read got = readAll(writeBytes(dir, c.bytes));
        EXPECT_EQ(got.lines, c.lines) << c.bytes.toStdString();
        EXPECT_EQ(got.offsets, c.offsets) << c.bytes.toStdString();
    }
}

TEST(LineReader, CrLfSplitAcrossTheBufferStaysOneLineEnd) {
    QTemporaryDir dir;
    // 262143 bytes of x put the CR at offset 262143 and the LF at 262144, on either side of a 256
    // KiB boundary, so "next" begins at 262145, which is 256 * 1024 + 1.
    QByteArray big(256 * 1024 - 1, 'x');
    big += "\r\nnext\r\n";
    const Read got = readAll(writeBytes(dir, big));
    ASSERT_EQ(got.lines.size(), 2);
    EXPECT_EQ(got.lines[1], "next");
    EXPECT_EQ(got.offsets[1], 256 * 1024 + 1);
}

TEST(LineReader, SeekReadsFromAByteOffsetAndPastEndRaises62) {
    QTemporaryDir dir;
    LineReader r(writeBytes(dir, "one\r\ntwo\rthree\n"));
    r.readLine();
    r.readLine();
    // After "one\r\n" (5 bytes) and "two\r" (4 bytes), pos() is 9, the start of "three".
    const qint64 third = r.pos();
    EXPECT_EQ(r.readLine(), "three");
    // Offset 5 is the start of "two", right after the first CR LF.
    r.seek(5);
    EXPECT_EQ(r.readLine(), "two");
    r.seek(third);
    EXPECT_EQ(r.readLine(), "three");
    EXPECT_TRUE(r.atEnd());
    // Reading once atEnd is true must raise error 62 with this exact description.
    try {
        r.readLine();
        FAIL() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 62);
        EXPECT_EQ(e.description(), "Input past end of file");
    }
}

TEST(LineReader, DecodesTheAnsiCodePage) {
    QTemporaryDir dir;
    // The bytes E9, 80 and 96 are taken as the code page's é, € and –, not as UTF-8.
    const Read got = readAll(writeBytes(dir, "caf\xe9 \x80\x96\r\n"));
    EXPECT_EQ(got.lines.value(0), QString::fromUtf8("café €–"));
}

TEST(TextFiles, OpenErrorsCarryTheRunTimeNumbers) {
    QTemporaryDir dir;
    const QString dirOnly = dir.path();
    struct Case {
        QString path;
        int number;
    };
    const Case cases[] = {
        {dir.filePath("missing.txt"), 53},
        {dir.filePath("nofolder/missing.txt"), 76},
        {dirOnly, 75},
        {QString(), 52},
    };
    // Every path in the table must fail already in the constructor, each with its own number.
    for (const Case& c : cases) {
        try {
            LineReader r(c.path);
            FAIL() << c.path.toStdString();
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), c.number) << c.path.toStdString();
        }
    }
    // Root can read a file whose owner has only write permission, so this check runs only for
    // other users.
    if (::geteuid() != 0) {
        const QString locked = writeBytes(dir, "x", "locked.txt");
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        EXPECT_THROW(LineReader r(locked), VbError);
    }
}

TEST(TextFiles, WriterEndsLinesWithCrLfAndEncodes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    {
        LineWriter w(path);
        // writeLine ends its line with CR LF, while write adds nothing, so "raw" and the appended
        // "more" join into one line.
        w.writeLine(QString::fromUtf8("é€"));
        w.write("raw");
        w.close();
    }
    {
        // Append mode keeps the earlier content; this writer is closed by its destructor, since
        // close is never called.
        LineWriter w(path, LineWriter::Mode::Append);
        w.writeLine("more");
    }
    EXPECT_EQ(readWholeFile(path), QByteArray("\xe9\x80\r\nrawmore\r\n"));
    // toAnsi puts "?" in place of a character the page lacks, whereas the writer refuses such
    // text.
    EXPECT_EQ(toAnsi(QString::fromUtf8("日")), QByteArray("?"));
}

TEST(TextFiles, AtomicWriteReplacesWholeAndKillRemoves) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writeFileAtomically(path, "first");
    writeFileAtomically(path, "second");
    EXPECT_EQ(readWholeFile(path), "second");
    // A second atomic write must leave no file with the suffix ".new" next to the target.
    EXPECT_FALSE(QFile::exists(path + ".new"));
    killFile(path);
    EXPECT_FALSE(QFile::exists(path));
    // Removing a file that no longer exists is an error.
    EXPECT_THROW(killFile(path), VbError);
}

TEST(TextFiles, TextOutsideTheCodePageIsRefusedNamingItsFirstCharacter) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    struct Case {
        QString text;
        QString named; // empty: the page holds it
    };
    // The first case holds a real question mark, so a literal "?" must pass and be written as text
    // rather than be taken for a refusal.
    const Case cases[] = {
        {QString::fromUtf8("caf\u00e9 \u00ab\u00bb \u20ac ?"), {}},
        {QString::fromUtf8("Start=\u65e5\u672c"), QString::fromUtf8("'\u65e5' (U+65E5)")},
        {QString::fromUtf8("a\u00e9\u0100"), QString::fromUtf8("'\u0100' (U+0100)")},
        {QString::fromUtf8("smile \U0001F600"), QString::fromUtf8("'\U0001F600' (U+1F600)")},
    };
    for (const Case& c : cases) {
        // A new writer for each case truncates the file, so each successful case compares only its
        // own text.
        LineWriter w(path);
        try {
            w.writeLine(c.text);
            w.close();
            EXPECT_TRUE(c.named.isEmpty()) << c.text.toStdString();
            EXPECT_EQ(fromAnsi(readWholeFile(path)), c.text + "\r\n");
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), errInvalidCall);
            EXPECT_EQ(e.description(),
                      QStringLiteral("Text contains a character that the code page cannot hold: ") + c.named)
                << c.text.toStdString();
        }
    }
}

// Bytes that are valid UTF-8 are decoded as UTF-8; any invalid sequence sends the whole text to
// the code page, and empty input gives a null string.
TEST(TextFiles, OutsideTextIsUtf8WhenItIsValidElseAnsi) {
    EXPECT_EQ(fromUtf8OrAnsi("caf\xc3\xa9 \xe2\x82\xac"), QString::fromUtf8("caf\u00e9 \u20ac"));
    EXPECT_EQ(fromUtf8OrAnsi("caf\xe9 \xab\xbb \x80"), QString::fromUtf8("caf\u00e9 \u00ab\u00bb \u20ac"));
    EXPECT_EQ(fromUtf8OrAnsi(""), QString());
}

TEST(TextFiles, ALineLargerThanMemoryIsOutOfMemoryNotAnAbort) {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A single 4 GiB line of zero bytes without any line end, which no read can hold in the
        // memory allowed below.
        ASSERT_TRUE(f.resize(qint64(4) << 30)); // sparse: one line of 4 GB, no disk used
    }
    // The child returns 3 when the limit cannot be set, 1 when a read succeeds and 2 when it fails
    // with another error; only 0 passes.
    const int status = vbtest::runInChild([&] {
        // Room for some 64 MB more than the process holds already.
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 3;
        const QByteArray info = status.readAll();
        const qsizetype at = info.indexOf("VmSize:");
        // VmSize is given in kB; the first number after the label is shifted left by 10 to turn it
        // into bytes.
        const rlim_t kb = info.mid(at + 7, info.indexOf('\n', at) - at - 7).trimmed().split(' ').value(0).toULongLong();
        const rlimit limit{(kb << 10) + (rlim_t(64) << 20), (kb << 10) + (rlim_t(64) << 20)};
        if (at < 0 || kb == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            return 3;
        // Both the whole-file read and a single raw line must fail with errOutOfMemory, in that
        // order.
        for (const bool whole : {false, true}) {
            try {
                if (whole) {
                    readWholeFile(path);
                } else {
                    LineReader r(path);
                    QByteArrayView line;
                    r.readRawLine(line);
                }
                return 1;
            } catch (const VbError& e) {
                if (e.number() != errOutOfMemory)
                    return 2;
            }
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
}

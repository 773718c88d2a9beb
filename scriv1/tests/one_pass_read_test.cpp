// The command line's one-pass reads (header check and fragment from one opening of the file)
// against the separate reads the windows use, on libraries made to trip a scanner up, each read
// whole and in tiny pieces.
#include "platform/core/vberror.h"
#include "scriv1/library/library_file.h"
#include "scriv1/library/line_scanner.h"
#include "test_util.h"

#include <limits>
#include <vector>

using namespace scriv1;
using namespace scriv1::testing;

namespace {

// What a read gave, as one comparable text: the error number, or every field.
QString outcome(const auto& read) {
    // Either outcome becomes one text, so a single EXPECT_EQ can compare two reads, errors
    // included.
    try {
        return read();
    } catch (const vb::VbError& e) {
        return QStringLiteral("error %1").arg(e.number());
    }
}

// The command line's test before its separate reads: a file with no line is no library either.
bool isLibrary(const QString& path) {
    // Only errInputPastEnd, as an empty file gives, is turned into "not a library". Other errors,
    // such as a missing file, are thrown on for outcome to report.
    try {
        return isLibraryFile(path);
    } catch (const vb::VbError& e) {
        if (e.number() == vb::errInputPastEnd)
            return false;
        throw;
    }
}

// The windows' path opens the file twice, once for the header check and once for the fragment. The
// found flag and every field are joined with '|', so any difference shows.
QString separateFind(const QString& path, const QString& title) {
    return outcome([&] {
        if (!isLibrary(path))
            return QStringLiteral("no library");
        const FindResult r = findFragment(path, title);
        const Fragment& f = r.fragment;
        return QStringList{QString::number(r.found), f.title, f.description, f.timeLine, f.code}.join(u'|');
    });
}

// One call both checks the header and finds the fragment, reporting a non-library through
// isLibrary instead of an error.
QString onePassFind(const QString& path, const QString& title) {
    return outcome([&] {
        const LibraryFind read = findFragmentInLibrary(path, title);
        if (!read.isLibrary)
            return QStringLiteral("no library");
        const Fragment& f = read.result.fragment;
        return QStringList{QString::number(read.result.found), f.title, f.description, f.timeLine, f.code}
            .join(u'|');
    });
}

QString separatePreview(const QString& path, const QString& title) {
    return outcome([&] {
        if (!isLibrary(path))
            return QStringLiteral("no library");
        const PreviewBlock b = readPreview(path, title);
        return QStringList{QString::number(b.found), b.title, b.description, b.date, b.code}.join(u'|');
    });
}

QString onePassPreview(const QString& path, const QString& title) {
    return outcome([&] {
        const LibraryPreview read = readPreviewInLibrary(path, title);
        if (!read.isLibrary)
            return QStringLiteral("no library");
        const PreviewBlock& b = read.block;
        return QStringList{QString::number(b.found), b.title, b.description, b.date, b.code}.join(u'|');
    });
}

// Each library comes with titles to look up, including titles it lacks.
struct Case {
    const char* name;
    QByteArray bytes;
    QStringList titles;
};

// Each library targets one way a scanner can go wrong. Examples are "Fragment 1" against "Fragment
// 10" for prefix matches, Start and End lines inside code or padded with blanks, a block cut
// short, bytes above 0x7F, and near-miss titles that differ by one character.
std::vector<Case> trickyLibraries() {
    return {
        {"LF line ends", "Scrivane Library\nStart=A\nd\nTime=t\nx  \nEnd=A\n", {"A", "B"}},
        {"CR LF, lone CR and LF mixed",
         "Scrivane Library\r\nStart=A\rd\nTime=t\r\nx\r\ry\nEnd=A  \r\n",
         {"A"}},
        {"a title that begins another",
         "Scrivane Library\r\nStart=Fragment 10\r\nd10\r\nTime=t\r\nten\r\nEnd=Fragment 10\r\n"
         "Start=Fragment 1\r\nd1\r\nTime=t\r\none\r\nEnd=Fragment 1\r\n",
         {"Fragment 1", "Fragment 10", "Fragment"}},
        {"a block without its end line",
         "Scrivane "
         "Library\r\nStart=Good\r\nd\r\nTime=t\r\ng\r\nEnd=Good\r\nStart=Broken\r\nd\r\nTime=t\r\nb\r\n",
         {"Good", "Broken"}},
        {"start and end lines inside code",
         "Scrivane Library\r\nStart=Outer\r\nStart=Outer\r\nTime=t\r\n  Start=Outer\r\nEnd=Outerx\r\n"
         " End=Outer\r\nEnd=Outer   \r\nStart=Outer  "
         "\r\nsecond\r\nTime=u\r\nEnd=Outer\r\nmore\r\nEnd=Outer\r\n",
         {"Outer", "Outerx"}},
        {"ANSI bytes",
         "Scrivane Library\r\nStart=Caf\xe9\r\nd\xe9j\xe0\r\nTime=t\r\nMsgBox "
         "\"\xa3\xe9\"\r\nEnd=Caf\xe9\r\n",
         {QString::fromUtf8("Café"), QStringLiteral("Caf"), QString::fromUtf8("Caf€"),
          QString::fromUtf8("Caf☃")}},
        {"padded header, nothing more", "  Scrivane Library  \r\n", {"A"}},
        {"no library", "Scrivane library\r\nStart=A\r\nd\r\nTime=t\r\nx\r\nEnd=A\r\n", {"A"}},
        {"a start line as the header", "Start=A\r\nd\r\nTime=t\r\nx\r\nEnd=A\r\n", {"A"}},
        {"empty file", "", {"A"}},
    };
}

TEST(OnePassRead, AgreesWithTheSeparateReadsOnTrickyLibraries) {
    const std::vector<Case> cases = trickyLibraries();
    TempFolder dir;
    const QString path = dir.path("l.svl");
    // Read sizes of 1 and 3 bytes make every line end, CR LF included, straddle reads. The default
    // size keeps whole lines within one read.
    for (const qsizetype readSize : {qsizetype(1), qsizetype(3), LineScanner::kDefaultReadSize}) {
        LineScanner::setReadSize(readSize);
        for (const auto& c : cases) {
            writeBytes(path, c.bytes);
            for (const QString& title : c.titles) {
                const std::string where =
                    std::string(c.name) + " / " + title.toStdString() + " / " + std::to_string(readSize);
                EXPECT_EQ(onePassFind(path, title), separateFind(path, title)) << where;
                EXPECT_EQ(onePassPreview(path, title), separatePreview(path, title)) << where;
            }
        }
    }
    // The read size is static scanner state, so it is reset for later tests. The EXPECT checks
    // above do not leave the loop early, so the reset always runs.
    LineScanner::setReadSize(LineScanner::kDefaultReadSize);
}

// A large library is searched by two threads, one half each: wherever the middle falls (lines of
// filler at the end move it through the blocks), every read finds what one reading finds.
TEST(OnePassRead, SearchInTwoHalvesAgreesWithOneReading) {
    TempFolder dir;
    const QString path = dir.path("l.svl");
    const auto all = [&](const QString& title) {
        return QStringList{onePassFind(path, title), onePassPreview(path, title), separateFind(path, title),
                           separatePreview(path, title)};
    };
    for (const qsizetype readSize : {qsizetype(1), qsizetype(5), LineScanner::kDefaultReadSize}) {
        LineScanner::setReadSize(readSize);
        for (const Case& c : trickyLibraries()) {
            // The step grows with filler, giving 0, 1, 2, 3, 4, 6, 8, 11, 14, 18 and 23 filler
            // lines. These move the middle of the file through different blocks.
            for (int filler = 0; filler < 24; filler += 1 + filler / 4) {
                writeBytes(path, c.bytes + QByteArray("'filler\r\n").repeated(filler));
                for (const QString& title : c.titles) {
                    // With the largest limit the reads take one reading to produce the expected
                    // texts. With zero, the same reads take the split path.
                    LineScanner::setSplitSearchSize(std::numeric_limits<qint64>::max());
                    const QStringList expected = all(title);
                    LineScanner::setSplitSearchSize(0);
                    EXPECT_EQ(all(title), expected)
                        << c.name << " / " << title.toStdString() << " / " << filler << " / " << readSize;
                }
            }
        }
    }
    LineScanner::setReadSize(LineScanner::kDefaultReadSize);
    // Both static settings go back to their defaults so other tests see the normal scanner.
    LineScanner::setSplitSearchSize(LineScanner::kDefaultSplitSearch);
}

// A missing file and a folder must raise the same error both ways. The "error " prefix proves it
// is an error and not a "no library" result.
TEST(OnePassRead, MissingFilesAndFoldersAreRaisedAsBefore) {
    TempFolder dir;
    for (const QString& path : {dir.path("missing.svl"), dir.path(".")}) {
        EXPECT_EQ(onePassFind(path, QStringLiteral("A")), separateFind(path, QStringLiteral("A")));
        EXPECT_EQ(onePassPreview(path, QStringLiteral("A")), separatePreview(path, QStringLiteral("A")));
        EXPECT_TRUE(onePassFind(path, QStringLiteral("A")).startsWith(u"error ")) << path.toStdString();
    }
}

} // namespace

// The library file: recognising it, reading titles and fragments, appending, removing safely.
#include "platform/core/codec.h"
#include "platform/core/vberror.h"
#include "platform/testing/scripted_ports.h"
#include "scriv1/library/library_file.h"
#include "scriv1/library/line_scanner.h"
#include "scriv1/shell/report.h"
#include "test_util.h"

#include <algorithm>
#include <sys/stat.h>

using namespace scriv1;
using namespace scriv1::testing;

namespace {

const QString kTime = QStringLiteral("Time=2/7/96 11:38:05 PM");

// Only the first line decides, and the match is exact and case-sensitive. Spaces around the text
// are allowed, but a tab is not, and the line may end in CR LF, LF or nothing. What follows the
// first line is not examined, so damaged blocks after a good header still make a library, while an
// empty first line does not.
TEST(SeeIfSVL, HeaderLineDecides) {
    struct Case {
        const char* bytes;
        bool library;
    } cases[] = {
        {"Scrivane Library\r\n", true},
        {"   Scrivane Library   \r\nStart=broken\r\n", true}, // blanks around, damaged blocks after
        {"Scrivane Library", true},                           // no line end at all
        {"Scrivane Library\n", true},                         // edited on this platform
        {"scrivane library\r\n", false},
        {"Scrivane Library.\r\n", false},
        {"\tScrivane Library\r\n", false}, // a tab is not a blank
        {"\r\nScrivane Library\r\n", false},
    };
    // One folder serves every case, and each case overwrites the same file before checking it.
    TempFolder dir;
    for (const Case& c : cases) {
        writeBytes(dir.path("l.svl"), c.bytes);
        EXPECT_EQ(isLibraryFile(dir.path("l.svl")), c.library) << c.bytes;
    }
}

// SeeIfSVL does not return an error; it shows a message box and ends the program by throwing
// vb::ProgramEnded. A missing file gives errFileNotFound and an empty file gives errInputPastEnd.
// The message names the sub.
TEST(SeeIfSVL, FailuresGoToTheReportAndEndTheProgram) {
    TempFolder dir;
    writeBytes(dir.path("empty.svl"), "");
    const struct {
        QString path;
        int error;
    } cases[] = {{dir.path("missing.svl"), vb::errFileNotFound},
                 {dir.path("empty.svl"), vb::errInputPastEnd}};
    for (const auto& c : cases) {
        // The ports are made inside the loop, so each case starts with no shown boxes and the size
        // check of one holds per case.
        vb::testing::ScriptedPorts ports;
        EXPECT_THROW(SeeIfSVL(c.path), vb::ProgramEnded);
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        EXPECT_EQ(ports.messageBox.shown[0].text,
                  errorReportText(QStringLiteral("Sub SeeIfSVL"), vb::errorDescription(c.error)));
        EXPECT_TRUE(ports.system.ended);
    }
}

// titleUsed compares whole titles exactly. Case counts and a prefix is not enough. Blanks stored
// after a title belong to it, so "Pad  " matches "Start=Pad  " and "Pad" does not. An empty title
// matches nothing here.
TEST(SeeIfUsed, ExactMatchOnly) {
    TempFolder dir;
    writeBytes(dir.path("l.svl"),
               kHeader + "Start=Sort\r\nd\r\nTime=x\r\ncode\r\nEnd=Sort\r\nStart=Pad  \r\n");
    const struct {
        const char* title;
        bool used;
    } cases[] = {{"Sort", true}, {"sort", false}, {"Sor", false},
                 {"Pad", false}, {"Pad  ", true}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(titleUsed(QString::fromUtf8(c.title), dir.path("l.svl")), c.used) << c.title;
    // A file holding only the header has no titles, so nothing is used.
    writeBytes(dir.path("h.svl"), kHeader);
    EXPECT_FALSE(titleUsed(QStringLiteral("Sort"), dir.path("h.svl")));
}

TEST(ReadTitles, EveryStartLineInListOrder) {
    TempFolder dir;
    const QString lib = dir.copyOf(QStringLiteral("handmade.svl"));
    QStringList titles = readTitles(lib);
    // Every line opening with "Start=" is listed in file order, duplicates included. "Inner title"
    // is a code line of "Holder" (its code is "Start=Inner title"), yet it is listed like any
    // title.
    EXPECT_EQ(titles, (QStringList{"Padded", "Twice", "Holder", "Inner title", "Twice", "a&b"}));
    sortTitles(titles);
    EXPECT_EQ(titles, (QStringList{"a&b", "Holder", "Inner title", "Padded", "Twice", "Twice"}));
}

// The sort is stable and folds case toward lowercase. That is why "_x" (0x5F) comes before "alpha"
// (0x61); folding to uppercase would put it after the letters. Case variants keep their input
// order: "Alpha", "alpha", "ALPHA".
TEST(ReadTitles, SortIgnoresCaseAndKeepsDuplicatesInFileOrder) {
    QStringList titles{"beta", "Alpha", "alpha", "Beta", "_x", "ALPHA", "", "   spaced"};
    sortTitles(titles);
    EXPECT_EQ(titles, (QStringList{"", "   spaced", "_x", "Alpha", "alpha", "ALPHA", "beta", "Beta"}));
    // Letters beyond the code page's range fold too (the wide comparison).
    QStringList wide{QStringLiteral("\u0101b"), QStringLiteral("\u00e9"), QStringLiteral("\u0100a"), "Z"};
    sortTitles(wide);
    EXPECT_EQ(wide, (QStringList{"Z", QStringLiteral("\u00e9"), QStringLiteral("\u0100a"),
                                 QStringLiteral("\u0101b")}));
    // Titles sharing a long start, differing past their first eight bytes, or ending where another
    // goes on (a shared start is skipped when comparing, so these must still order by what follows).
    QStringList shared{"Fragment 00012345 b", "fragment 00012345 A", "Fragment",
                       "FRAGMENT 00012345 a", "Fragment 00012345",   "fragment 0001234"};
    // Trace: "Fragment" ends where the others go on, so it sorts first. "fragment 0001234" is a
    // prefix of "Fragment 00012345", so it comes before it. "fragment 00012345 A" and "FRAGMENT
    // 00012345 a" fold alike and stay in input order, before "... b".
    sortTitles(shared);
    EXPECT_EQ(shared, (QStringList{"Fragment", "fragment 0001234", "Fragment 00012345", "fragment 00012345 A",
                                   "FRAGMENT 00012345 a", "Fragment 00012345 b"}));
    // Plain "ete" comes first because 'e' (0x65) is below é (0xE9). The two accented forms fold
    // alike and keep their input order.
    QStringList accents{QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\u00c9T\u00c9"), "ete"};
    sortTitles(accents);
    EXPECT_EQ(accents,
              (QStringList{"ete", QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\u00c9T\u00c9")}));
}

// The expected order comes from std::stable_sort on case-folded text, which compares UTF-16 units.
// sortTitles must reproduce it exactly, ties included.
TEST(ReadTitles, SortOfManyTitlesMatchesAPlainCaseFoldedSort) {
    // Many titles: duplicates, case variants, accents, and differences both inside and past the
    // first eight bytes, so that every ordering path of the sort is taken.
    QStringList titles;
    const QString stems[] = {"a",
                             "Ab",
                             "ab ",
                             QStringLiteral("\u00c9cole"),
                             QStringLiteral("\u00e9COLE"),
                             "Loop over the rows",
                             "loop over the ROWS",
                             "Loop over the rows 2",
                             ""};
    // Because 7 and 9 are coprime, the stem index walks all nine stems; i=0 gives "a0" and i=1
    // gives "Loop over the rows 2" followed by "37". The pair (i mod 9, i mod 50) repeats after
    // 450, so entries 450 to 599 repeat entries 0 to 149, which guarantees exact duplicates.
    for (int i = 0; i < 600; ++i)
        titles.append(stems[(i * 7) % 9] + QString::number((i * 37) % 50));
    QStringList expected = titles;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString& a, const QString& b) { return a.toCaseFolded() < b.toCaseFolded(); });
    sortTitles(titles);
    EXPECT_EQ(titles, expected);
}

TEST(ReadTitles, BlanksAfterTheEqualsSignStayAndEmptyTitlesAreListed) {
    TempFolder dir;
    // Leading blanks after "Start=" stay part of the title. An empty title and one of blanks alone
    // both list as "". "xStart=no" is skipped because "Start=" must open the line.
    writeBytes(dir.path("l.svl"), kHeader + "Start=  two\r\nStart=\r\nStart=   \r\nxStart=no\r\n");
    EXPECT_EQ(readTitles(dir.path("l.svl")), (QStringList{"  two", "", ""}));
}

// findFragment echoes the requested title even when nothing is found, leaving the other fields
// empty. For a title stored twice it joins the code of both blocks and takes the description and
// time line of the later block. Lookup is exact, so "twice" and "Padded   " miss.
TEST(FindFragment, ReadsCodeWithoutTrailingBlanks) {
    TempFolder dir;
    const QString lib = dir.copyOf(QStringLiteral("handmade.svl"));
    struct Case {
        const char* title;
        bool found;
        const char* description;
        const char* timeLine;
        const char* code;
    } cases[] = {
        {"Padded", true, "padded desc", "Time=2/7/96 11:38:05 PM",
         "x = 1\r\n"},                                                     // trimmed start and end lines
        {"Twice", true, "two", "Time=C", "first code\r\nsecond code\r\n"}, // both blocks joined
        {"Holder", true, "holds a start line", "Time=B", "Start=Inner title\r\n"},
        {"a&b", true, "amp", "Time=D", "\r\n"},
        {"twice", false, "", "", ""},
        {"Padded   ", false, "", "", ""},
    };
    for (const Case& c : cases) {
        const FindResult r = findFragment(lib, QString::fromUtf8(c.title));
        EXPECT_EQ(r.found, c.found) << c.title;
        // The echoed title is checked without a found test, because it is set in both outcomes.
        EXPECT_EQ(r.fragment.title, QString::fromUtf8(c.title));
        EXPECT_EQ(r.fragment.description, QString::fromUtf8(c.description)) << c.title;
        EXPECT_EQ(r.fragment.timeLine, QString::fromUtf8(c.timeLine)) << c.title;
        EXPECT_EQ(r.fragment.code, QString::fromUtf8(c.code)) << c.title;
    }
}

// damaged.svl holds a whole "Alpha" block and a "Broken" block with no End line. Reading the
// broken block runs off the file and raises errInputPastEnd as a VbError, while the whole block
// still reads normally.
TEST(FindFragment, BlockWithoutEndRaisesInputPastEnd) {
    TempFolder dir;
    const QString lib = dir.copyOf(QStringLiteral("damaged.svl"));
    EXPECT_TRUE(findFragment(lib, QStringLiteral("Alpha")).found);
    try {
        findFragment(lib, QStringLiteral("Broken"));
        FAIL() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::errInputPastEnd);
    }
}

// Unlike findFragment, readPreview keeps trailing blanks on code lines, strips "Time=" from the
// date, and reads only the first block of a duplicated title. Compare "one" here with "two" from
// findFragment.
TEST(Preview, KeepsTrailingBlanksAndFindsTrimmedStartLines) {
    TempFolder dir;
    const QString lib = dir.copyOf(QStringLiteral("handmade.svl"));
    const PreviewBlock p = readPreview(lib, QStringLiteral("Padded"));
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.title, "Padded");
    EXPECT_EQ(p.description, "padded desc");
    EXPECT_EQ(p.date, "2/7/96 11:38:05 PM");
    EXPECT_EQ(p.code, "x = 1   \r\n");
    const PreviewBlock twice = readPreview(lib, QStringLiteral("Twice")); // the first block alone
    EXPECT_EQ(twice.description, "one");
    EXPECT_EQ(twice.code, "first code\r\n");
    EXPECT_FALSE(readPreview(lib, QStringLiteral("Nothing")).found);
}

// Each case shows how appendFragment writes code lines. Breaks of any kind become CR LF, a final
// break is added if missing but never doubled, and empty code still writes one empty line so the
// block keeps its five-line minimum.
TEST(AppendFragment, BlockLinesAndRoundTrips) {
    struct Case {
        const char* code;
        const char* lines; // the code lines as written
    } cases[] = {
        {"", "\r\n"},                   // no code: still five lines
        {"a\r\nb", "a\r\nb\r\n"},       // no final break
        {"a\r\nb\r\n", "a\r\nb\r\n"},   // a final break is not doubled
        {"a\r\n\r\n", "a\r\n\r\n"},     // an intended last empty line stays one
        {"a\nb\rc", "a\r\nb\r\nc\r\n"}, // breaks made CR LF
        {"x = 1   ", "x = 1   \r\n"},   // written unchanged
    };
    TempFolder dir;
    for (const Case& c : cases) {
        const QString lib = dir.path("l.svl");
        writeBytes(lib, kHeader);
        appendFragment(lib, QStringLiteral("T"), QStringLiteral("d"), kTime, QString::fromUtf8(c.code));
        const QByteArray block =
            QByteArray("Start=T\r\nd\r\n") + kTime.toLatin1() + "\r\n" + c.lines + "End=T\r\n";
        EXPECT_EQ(readBytes(lib), kHeader + block) << c.code;
        // Found and written back (as editing, copying and moving do): nothing grows.
        const FindResult r = findFragment(lib, QStringLiteral("T"));
        ASSERT_TRUE(r.found);
        // Three find-and-replace rounds must leave the block unchanged. Any added empty line or
        // repeated break per rewrite would show up as growth here.
        for (int round = 0; round < 3; ++round)
            replaceFragment(lib, QStringLiteral("T"), QStringLiteral("T"), r.fragment.description,
                            r.fragment.timeLine, findFragment(lib, QStringLiteral("T")).fragment.code);
        // The block is expected with the code as findFragment returned it, so "x = 1   " settles
        // to "x = 1" after the first rewrite. That code already ends in CR LF, so "End=T" follows
        // it directly.
        const QByteArray trimmedBlock = QByteArray("Start=T\r\nd\r\n") + kTime.toLatin1() + "\r\n" +
                                        vb::toAnsi(r.fragment.code) + "End=T\r\n";
        EXPECT_EQ(readBytes(lib), kHeader + trimmedBlock) << c.code;
    }
}

// The existing file ends in "End=A" with no break. The append must start on a new line, or "End=A"
// would fuse with "Start=B" and block A would lose its end. A missing library is created with its
// header before the block is added.
TEST(AppendFragment, KeepsTheLastLineOfAFileWithoutFinalBreakAndCreatesMissingFiles) {
    TempFolder dir;
    writeBytes(dir.path("l.svl"), "Scrivane Library\r\nStart=A\r\n\r\nTime=t\r\nc\r\nEnd=A");
    appendFragment(dir.path("l.svl"), QStringLiteral("B"), {}, QStringLiteral("Time=u"), QStringLiteral("d"));
    EXPECT_EQ(readTitles(dir.path("l.svl")), (QStringList{"A", "B"}));
    EXPECT_TRUE(findFragment(dir.path("l.svl"), QStringLiteral("A")).found);

    appendFragment(dir.path("new.svl"), QStringLiteral("C"), {}, QStringLiteral("Time=u"),
                   QStringLiteral("d"));
    EXPECT_TRUE(isLibraryFile(dir.path("new.svl")));
    EXPECT_EQ(readTitles(dir.path("new.svl")), QStringList{"C"});
}

// A title, description or code holding any character outside the code page is refused with a
// VbError whose text names the first such character. In the third case the emoji is named rather
// than the later U+4E2D. Nothing is written, so the file stays header-only.
TEST(AppendFragment, TextOutsideTheCodePageIsRefusedNamingItsFirstCharacter) {
    TempFolder dir;
    const QString lib = dir.path("l.svl");
    writeBytes(lib, kHeader);
    const struct {
        QString title, description, code;
        QString named; // the character the refusal names
    } cases[] = {
        {QStringLiteral("\u65e5\u672c"), {}, QStringLiteral("x"), QStringLiteral("\u65e5")},
        {QStringLiteral("caf\u00e9"), QStringLiteral("a \u2192 b"), QStringLiteral("x"),
         QStringLiteral("\u2192")},
        {QStringLiteral("T"), {}, QStringLiteral("ok\r\n\U0001F600 \u4e2d"), QStringLiteral("\U0001F600")},
    };
    for (const auto& c : cases) {
        try {
            appendFragment(lib, c.title, c.description, kTime, c.code);
            ADD_FAILURE() << "stored " << c.title.toStdString();
        } catch (const vb::VbError& e) {
            EXPECT_TRUE(e.description().contains(c.named)) << e.description().toStdString();
        }
        EXPECT_EQ(readBytes(lib), kHeader);
    }
    // What the page holds is written in it.
    appendFragment(lib, QStringLiteral("caf\u00e9 \u20ac"), {}, kTime, QStringLiteral("\u00ab\u00bb"));
    EXPECT_TRUE(readBytes(lib).contains("Start=caf\xe9 \x80\r\n"));
    EXPECT_TRUE(readBytes(lib).contains("\r\n\xab\xbb\r\n"));
    // A title the page cannot hold is in no library, even where "?" stands for it.
    writeBytes(lib, kHeader + "Start=??\r\n\r\nTime=t\r\nother\r\nEnd=??\r\n");
    const QString china = QStringLiteral("\u4e2d\u56fd");
    EXPECT_FALSE(titleUsed(china, lib));
    EXPECT_FALSE(findFragment(lib, china).found);
    EXPECT_FALSE(readPreview(lib, china).found);
    EXPECT_FALSE(removeFragment(lib, china));
}

// Each case works on a fresh copy of handmade.svl. All blocks of the title go, so both "Twice"
// blocks are removed. Removing "Holder" takes its code line "Start=Inner title" with it. Matching
// is case-sensitive. On no match the bytes stay identical, and no temporary file may remain.
TEST(RemoveFragment, RemovesEveryBlockOfTheTitleAndNothingElse) {
    TempFolder dir;
    struct Case {
        const char* title;
        bool removed;
        QStringList left;
    } cases[] = {
        {"Twice", true, {"Padded", "Holder", "Inner title", "a&b"}},
        {"Padded", true, {"Twice", "Holder", "Inner title", "Twice", "a&b"}},
        {"Holder", true, {"Padded", "Twice", "Twice", "a&b"}},
        {"Nothing", false, {"Padded", "Twice", "Holder", "Inner title", "Twice", "a&b"}},
        {"twice", false, {"Padded", "Twice", "Holder", "Inner title", "Twice", "a&b"}},
    };
    for (const Case& c : cases) {
        const QString lib = dir.copyOf(QStringLiteral("handmade.svl"));
        const QByteArray before = readBytes(lib);
        EXPECT_EQ(removeFragment(lib, QString::fromUtf8(c.title)), c.removed) << c.title;
        EXPECT_EQ(readTitles(lib), c.left) << c.title;
        if (!c.removed) {
            EXPECT_EQ(readBytes(lib), before) << "untouched when nothing matched";
        }
        EXPECT_EQ(dir.entries(), QStringList{"handmade.svl"}) << "no temporary file left";
    }
}

// Removing the only block leaves exactly the header bytes.
TEST(RemoveFragment, LastFragmentLeavesTheHeader) {
    TempFolder dir;
    writeBytes(dir.path("l.svl"), kHeader + "Start=A\r\n\r\nTime=t\r\n\r\nEnd=A\r\n");
    EXPECT_TRUE(removeFragment(dir.path("l.svl"), QStringLiteral("A")));
    EXPECT_EQ(readBytes(dir.path("l.svl")), kHeader);
}

// A block without its End line is removed up to the next line opening with "Start=", or to the end
// of the file. In the fourth case the removal stops at the code line "Start=B2", which survives as
// its own line. In the last case both the whole and the cut "B" blocks go.
TEST(RemoveFragment, ABlockWithoutItsEndRunsToTheNextTitleOrTheEnd) {
    // What a crash of an older program or a hand edit leaves: the block can still be removed.
    const QByteArray whole = "Start=W\r\nd\r\nTime=t\r\nw\r\nEnd=W\r\n";
    const struct {
        const char* name;
        QByteArray bytes, after;
    } cases[] = {
        {"cut at the end", kHeader + whole + "Start=B\r\nd\r\nTime=t\r\ncode li", kHeader + whole},
        {"cut in its title line", kHeader + whole + "Start=B", kHeader + whole},
        {"cut, then more stored", kHeader + "Start=B\r\nd\r\nTi\r\n" + whole, kHeader + whole},
        {"cut, with a code line that begins a title",
         kHeader + "Start=B\r\nd\r\nTime=t\r\nStart=B2\r\n" + whole, kHeader + "Start=B2\r\n" + whole},
        {"a whole block and a cut one",
         kHeader + "Start=B\r\n\r\nTime=t\r\nc\r\nEnd=B\r\n" + whole + "Start=B\r\n", kHeader + whole},
    };
    TempFolder dir;
    const QString lib = dir.path("l.svl");
    for (const auto& c : cases) {
        writeBytes(lib, c.bytes);
        EXPECT_TRUE(removeFragment(lib, QStringLiteral("B"))) << c.name;
        EXPECT_EQ(readBytes(lib), c.after) << c.name;
        EXPECT_EQ(dir.entries(), QStringList{"l.svl"});
    }
    // Removing another title keeps the cut block's bytes as they were.
    const QString damaged = dir.copyOf(QStringLiteral("damaged.svl"));
    const QByteArray before = readBytes(damaged);
    EXPECT_TRUE(removeFragment(damaged, QStringLiteral("Alpha")));
    EXPECT_EQ(readBytes(damaged), kHeader + before.mid(before.indexOf("Start=Broken")));
}

// Only ".l.svl.Ab3xY9" is deleted when the library changes. The other hidden files differ by
// suffix length, a hyphen, or the library name, and all of them must stay.
TEST(RemoveFragment, AChangeClearsWhatAKilledRewriteLeft) {
    TempFolder dir;
    const QString lib = dir.path("l.svl");
    writeBytes(lib, kHeader + "Start=A\r\n\r\nTime=t\r\n\r\nEnd=A\r\n");
    // A hidden copy as earlier versions left it, and files that only look alike.
    for (const char* name : {".l.svl.Ab3xY9", ".l.svl.notes", ".l.svl.ab-cd1", ".m.svl.Ab3xY9"})
        writeBytes(dir.path(QString::fromLatin1(name)), "Scrivane Library\r\n");
    EXPECT_TRUE(removeFragment(lib, QStringLiteral("A")));
    EXPECT_EQ(dir.entries(), (QStringList{".l.svl.ab-cd1", ".l.svl.notes", ".m.svl.Ab3xY9", "l.svl"}));
}

// The library has 20,000 blocks of six lines, or 120,001 lines with the header, so no line or
// block count can fit in a 16-bit signed integer. After the rewrite the file must keep mode 0640.
TEST(RemoveFragment, LargeLibrariesAndPermissionsAreKept) {
    TempFolder dir;
    const QString lib = dir.path("big.svl");
    QByteArray bytes = kHeader;
    for (int i = 0; i < 20000; ++i)
        bytes += "Start=T" + QByteArray::number(i) + "\r\nd\r\nTime=t\r\nc1\r\nc2\r\nEnd=T" +
                 QByteArray::number(i) + "\r\n";
    writeBytes(lib, bytes);
    ::chmod(QFile::encodeName(lib).constData(), 0640);
    EXPECT_TRUE(removeFragment(lib, QStringLiteral("T19999")));
    EXPECT_EQ(readTitles(lib).size(), 19999); // far more than 32,767 lines
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(lib).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// With the folder at 0555 no new file can be made in it. The removal must raise a VbError and
// leave the library readable with its block intact. The check is skipped for root, which ignores
// these permissions.
TEST(RemoveFragment, UnwritableFolderRaisesAndKeepsTheLibrary) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores permissions";
    TempFolder dir;
    QDir().mkpath(dir.path("ro"));
    const QString lib = dir.path("ro/l.svl");
    writeBytes(lib, kHeader + "Start=A\r\n\r\nTime=t\r\n\r\nEnd=A\r\n");
    ::chmod(QFile::encodeName(dir.path("ro")).constData(), 0555);
    EXPECT_THROW(removeFragment(lib, QStringLiteral("A")), vb::VbError);
    ::chmod(QFile::encodeName(dir.path("ro")).constData(), 0755);
    EXPECT_EQ(readTitles(lib), QStringList{"A"});
}

// createLibrary writes the header alone. For a path that already exists it raises errFileExists
// and leaves the file's bytes untouched.
TEST(CreateLibrary, HeaderAloneAndNeverOverwrites) {
    TempFolder dir;
    createLibrary(dir.path("n.svl"));
    EXPECT_EQ(readBytes(dir.path("n.svl")), kHeader);
    writeBytes(dir.path("n.svl"), kHeader + "Start=A\r\n");
    try {
        createLibrary(dir.path("n.svl"));
        FAIL();
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), vb::errFileExists);
    }
    EXPECT_EQ(readBytes(dir.path("n.svl")), kHeader + "Start=A\r\n");
}

} // namespace

namespace {

// CR LF, a lone CR and a lone LF each end one line, and a last line without a break is still
// returned. A final break adds no empty line. In "a\n\r" the LF ends "a" and the lone CR then ends
// an empty line, while an empty file gives no lines at all.
TEST(LineScanner, LineEndsLikeTheRunTime) {
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\n\r", {"a", ""}}, // LF then a lone CR
        {"\r", {""}},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        writeBytes(dir.path("f"), c.bytes);
        LineScanner s(dir.path("f"));
        QStringList got;
        QByteArrayView line;
        while (s.next(line))
            got << QString::fromLatin1(line);
        EXPECT_EQ(got, c.lines) << c.bytes.toStdString();
    }
}

// The first line is 1024*1024-1 bytes, so its CR falls on the last byte of a 1 MiB read and its LF
// on the next one. The scanner must still see one CR LF. The raw view includes the line end.
TEST(LineScanner, LongLinesAndLineEndsAcrossReads) {
    TempFolder dir;
    // A CR LF split over the first read's end, then a line longer than a read.
    QByteArray bytes(1024 * 1024 - 1, 'x');
    bytes += "\r\n";
    bytes += QByteArray(3 * 1024 * 1024, 'y');
    bytes += "\rlast";
    writeBytes(dir.path("f"), bytes);
    LineScanner s(dir.path("f"));
    QByteArrayView line, raw;
    ASSERT_TRUE(s.next(line, raw));
    EXPECT_EQ(line.size(), 1024 * 1024 - 1);
    EXPECT_TRUE(raw.endsWith("\r\n"));
    ASSERT_TRUE(s.next(line, raw));
    EXPECT_EQ(line.size(), 3 * 1024 * 1024);
    ASSERT_TRUE(s.next(line, raw));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(s.next(line));
    // require() raises a VbError once no line is left.
    EXPECT_THROW(s.require(), vb::VbError);
}

// Bytes outside the removed block keep their own line ends: LF in A, lone CR in C, and no final
// break. replaceFragment drops the old A block and appends the new one in CR LF at the end, first
// ending C's last line with CR LF.
TEST(RemoveFragment, KeepsEveryOtherByteAsItWas) {
    TempFolder dir;
    const QByteArray keep = "Scrivane Library\nStart=A\n\nTime=t\nunix line\nEnd=A\n";
    writeBytes(dir.path("l.svl"),
               keep + "Start=B\r\n\r\nTime=t\r\n\r\nEnd=B\r\nStart=C\rd\rTime=u\rc\rEnd=C");
    EXPECT_TRUE(removeFragment(dir.path("l.svl"), "B"));
    EXPECT_EQ(readBytes(dir.path("l.svl")), keep + "Start=C\rd\rTime=u\rc\rEnd=C");
    replaceFragment(dir.path("l.svl"), "A", "A", "", "Time=v", "new");
    EXPECT_EQ(readBytes(dir.path("l.svl")),
              "Scrivane Library\nStart=C\rd\rTime=u\rc\rEnd=C\r\nStart=A\r\n\r\nTime=v\r\nnew\r\nEnd=A\r\n");
}

} // namespace

// The command-line forms read files their own way (LineScanner); they must print exactly what
// the browser's parser lists and shows, on every kind of awkward file.
#include "fern32/core/cli.h"
#include "fern32/core/parser.h"

#include "fern32/tests/test_support.h"
#include "platform/core/vberror.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using fern::CliOutput;
using fern::ParserOptions;
using fern::ProcedureParser;
using fern::testing::Scratch;

namespace {

// Bytes of a literal, zero bytes included.
template <size_t N> QByteArray B(const char (&literal)[N]) {
    // N - 1 drops only the terminating zero; taking the length from the array rather than from the
    // first zero byte keeps embedded \x00 bytes in the file.
    return QByteArray(literal, qsizetype(N - 1));
}

// What the parser (the browser's reading) gives for --list.
CliOutput referenceList(const QString& path, const ParserOptions& options) {
    // Builds the expected --list output with the parser: entries in list-box order, one per line,
    // or the first error's description with exit code 1.
    CliOutput r;
    ProcedureParser parser;
    parser.setOptions(options);
    std::optional<vb::VbError> error;
    parser.setErrorHandler([&](const vb::VbError& e) {
        // Only the first error is kept; later ones are ignored.
        if (!error)
            error = e;
    });
    parser.OpenSourceFile(path);
    if (error) {
        // On a failed open, standard output stays empty and the description goes to standard error
        // with a newline.
        r.err = error->description().toUtf8() + '\n';
        r.exitCode = 1;
        return r;
    }
    // sortedEntries, not entries: the command line must print in the list box's order.
    for (const QString& e : parser.sortedEntries())
        r.out += e.toUtf8() + '\n';
    return r;
}

// What the parser gives for --show.
CliOutput referenceShow(const QString& path, const QString& entry, const ParserOptions& options) {
    // Builds the expected --show output: the pane text on standard output, plus the first error
    // and exit code 1 if there was one.
    CliOutput r;
    ProcedureParser parser;
    parser.setOptions(options);
    std::optional<vb::VbError> error;
    parser.setErrorHandler([&](const vb::VbError& e) {
        if (!error)
            error = e;
    });
    parser.OpenSourceFile(path);
    // After a failed open no view is selected, so standard output is the empty pane.
    if (!error)
        parser.SelectEntry(entry);
    // The pane is written as it stands, with no newline added; an error from the view itself, such
    // as a missing end marker, still leaves its partial text here.
    r.out = parser.pane().toUtf8();
    if (error) {
        r.err = error->description().toUtf8() + '\n';
        r.exitCode = 1;
    }
    return r;
}

// Output, error text and exit code must all match.
void expectSame(const CliOutput& fast, const CliOutput& reference) {
    EXPECT_EQ(fast.out, reference.out);
    EXPECT_EQ(fast.err, reference.err);
    EXPECT_EQ(fast.exitCode, reference.exitCode);
}

// Lists the file and shows every entry, Declarations, an entry in other letter case and one that
// is not there, with both options, and compares each with the parser.
void expectSameAsParser(const QString& path) {
    // Both options are checked, since they change both the entry list and where Declarations ends.
    for (const bool allKinds : {false, true}) {
        SCOPED_TRACE(allKinds ? "all kinds" : "default");
        const ParserOptions options{allKinds};
        const CliOutput list = referenceList(path, options);
        expectSame(fern::listEntries(path, options), list);
        // The list output ends with a newline, so skipping empty parts drops the empty piece after
        // it.
        QStringList entries = QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Exact duplicates have the same view, so each one is shown once; headers that differ only
        // in letter case both stay.
        entries.removeDuplicates();
        if (entries.size() > 16) // large files: the first and the last entries are enough
            entries.remove(12, entries.size() - 16);
        if (entries.size() > 1)
            entries.append(entries[1].toUpper());
        entries.append(QStringLiteral("dECLARATIONS"));
        // An entry that is not there must give the same empty view in both readers.
        entries.append(QStringLiteral("Sub NotThere()"));
        for (const QString& entry : entries) {
            SCOPED_TRACE(entry.toStdString());
            expectSame(fern::showEntry(path, entry, options), referenceShow(path, entry, options));
        }
    }
}

TEST(FernScan, AwkwardFilesReadAsTheParserReadsThem) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"line ends mixed",
         B("Attribute VB_Name = \"M\"\rOption Explicit\n\r\nSub A()\r  x = 1\n\rEnd Sub\nFunction B()\r\n"
           "End Function\rSub C()\n\nEnd Sub")},
        {"continuation lines",
         B("Attribute VB_Name = \"M\"\r\nPrivate Sub Long1(a As Long, _\r\n    b As Long)\r\nEnd Sub\r\n"
           "Private Function _\r\nSplit() As Long\r\nEnd Function\r\nSub _\nEnd Sub\n")},
        {"scope prefixes in any letter case",
         B("Attribute VB_Name = \"M\"\r\nPRIVATE SUB a()\r\nEnd Sub\r\nprivate function B()\r\nEND "
           "FUNCTION\r\n"
           "public sub c()\r\nend sub\r\nPuBlIc FuNcTiOn d()\r\nEnd Function\r\nSTATIC SUB e()\r\nEnd Sub\r\n"
           "private static function F()\r\nend function\r\nFriend Sub g()\r\nEnd Sub\r\n"
           "Public Subtotal As Long\r\nPROPERTY GET h()\r\nEND PROPERTY\r\nprivate  sub i()\r\nEnd Sub\r\n"
           "Sub\r\nSubExit:\r\nSUB A()\r\nsub a()\r\nEnd Sub\r\n")},
        {"ANSI bytes folded and sorted", B("Attribute VB_Name = \"M\"\r\nConst T = \"\xe9t\xe9\"\r\nSub "
                                           "\xc9t\xe9()\r\nEnd Sub\r\nSub \xe9t\xe9()\r\n"
                                           "End Sub\r\nSub \x8c"
                                           "uvre()\r\nEnd Sub\r\nSub \x9c"
                                           "uvre()\r\nEnd Sub\r\nSub Stra\xdf"
                                           "e()\r\n"
                                           "End Sub\r\nSub \xff()\r\nEnd Sub\r\nSub "
                                           "\x81\x8d\x8f\x90\x9d()\r\nEnd Sub\r\nSub Zed()\r\nEnd Sub\r\n"
                                           "Sub zed()\r\nEnd Sub\r\nsub a\x00"
                                           "b()\r\nEnd Sub\r\nSub ab()\r\nEnd Sub\r\n")},
        // Keys that agree on many bytes, end where eight-byte words end or go on after zeros.
        {"long shared beginnings",
         B("Sub Procedure_With_A_Very_Long_Shared_Beginning_Number_000000000000000001()\r\nEnd Sub\r\n"
           "SUB PROCEDURE_WITH_A_VERY_LONG_SHARED_BEGINNING_NUMBER_000000000000000001()\r\nEnd Sub\r\n"
           "Sub Procedure_With_A_Very_Long_Shared_Beginning_Number_000000000000000000()\r\nEnd Sub\r\n"
           "Sub Procedure_With_A_Very_Long_Shared_Beginning_Number_00000000000000000\r\nEnd Sub\r\n"
           "Sub abcd\r\nSub abcd\x00\r\nSub ABCD\x00\x00\r\nSub abcdE\r\nSub abcdefghijkl\r\n"
           "Sub abcdefgh\r\nSub abc\r\nSub\r\nsub\r\nSub abcdefghijkl\x00\r\nSub abcd\xe9\r\nSub "
           "abcd\xc9\r\n")},
        {"declarations after a form's designer block",
         B("VERSION 5.00\r\nBegin VB.Form Form1\r\n   Caption = \"Sub Fake()\"\r\nEnd\r\n"
           "Attribute VB_Name = \"Form1\"\r\nAttribute VB_Exposed = False\r\nOption Explicit\r\n"
           "Dim N As Integer\r\n\r\nPrivate Sub Form_Load()\r\nEnd Sub\r\n")},
        {"declarations up to a header of the all-kinds option",
         B("Attribute VB_Name = \"C\"\nDim A\nPublic Sub P()\nEnd Sub\nSub Q()\nEnd Sub\n")},
        {"only attributes", B("Attribute VB_Name = \"M\"\r\nAttribute VB_Exposed = False\r\n")},
        {"no attribute line", B("Option Explicit\r\nSub A()\r\nEnd Sub\r\n")},
        {"no end marker", B("Attribute VB_Name = \"M\"\r\nSub A()\r\n  x = 1\r\nSub B()\r\n")},
        {"last line without its end", B("Attribute VB_Name = \"M\"\nSub A()\nEnd Sub")},
        {"empty file", B("")},
        {"line ends only", B("\r\n\r\r\n\n\n")},
    };
    Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same scratch file.
        expectSameAsParser(scratch.write(QStringLiteral("case.bas"), c.bytes));
    }
}

// The file is read a quarter of a megabyte at a time: line ends, a CR LF split between two reads
// and lines longer than a read must not change a thing.
TEST(FernScan, LinesAcrossReads) {
    // Size of one read.
    constexpr qsizetype kRead = 256 * 1024;
    Scratch scratch;
    // A header starts where a read ends, one before and one after, after each kind of line end.
    for (const char* eol : {"\r\n", "\r", "\n"}) {
        for (const qsizetype shift : {-2, -1, 0, 1}) {
            SCOPED_TRACE(std::string(eol == QByteArray("\r\n") ? "CRLF"
                                     : eol == QByteArray("\r") ? "CR"
                                                               : "LF") +
                         " " + std::to_string(shift));
            QByteArray bytes = QByteArray("Attribute VB_Name = \"M\"") + eol + "Dim X" + eol;
            // fill is chosen so the comment line plus its line end brings the file to kRead +
            // shift bytes; "Sub Edge()" then starts at 0-based offset kRead + shift. With CR LF
            // and shift 1, the CR is the last byte of the first read and the LF the first byte of
            // the next.
            const qsizetype fill = kRead + shift - bytes.size() - qsizetype(qstrlen(eol));
            bytes += "'" + QByteArray(fill - 1, 'x') + eol;
            bytes +=
                QByteArray("Sub Edge()") + eol + "End Sub" + eol + "Function After()" + eol + "End Function";
            expectSameAsParser(scratch.write(QStringLiteral("edge.bas"), bytes));
        }
    }
    // A header line longer than a read, and one that starts in one read and ends in the next.
    QByteArray bytes =
        "Attribute VB_Name = \"M\"\r\nSub Long" + QByteArray(kRead + 100, 'a') + "()\r\nEnd Sub\r\n";
    // The second header begins about half a read past the first one's end marker, so it runs
    // across a read boundary.
    bytes += "Private Sub Across" + QByteArray(kRead / 2, 'b') + "()\r\nEnd Sub\r\n";
    expectSameAsParser(scratch.write(QStringLiteral("long.bas"), bytes));
}

// Seeded random modules over a small vocabulary of lines, line ends and ANSI bytes, some large
// enough to span several reads.
TEST(FernScan, RandomModulesReadAsTheParserReadsThem) {
    const char* const lines[] = {"Sub A()",
                                 "sub a()",
                                 "SUB B(x)",
                                 "Private Sub C()",
                                 "private function d()",
                                 "PRIVATE FUNCTION D()",
                                 "Public Sub E()",
                                 "Static Function F()",
                                 "Friend Sub G()",
                                 "Property Get H()",
                                 "Public Property Let H(v)",
                                 "End Sub",
                                 "end function",
                                 "END PROPERTY",
                                 "Attribute VB_Name = \"R\"",
                                 "Attribute VB_Exposed = True",
                                 "    x = 1",
                                 "' Sub Comment()",
                                 "",
                                 "Dim S As String",
                                 "Sub \xe9l\xe8ve()",
                                 "Sub \xc9L\xc8VE()",
                                 "SubTotal:",
                                 "Private Sub Cont(a, _",
                                 "    b)",
                                 "Function \x8c\x9c\xdf()"};
    const char* const eols[] = {"\r\n", "\n", "\r"};
    // A fixed seed makes every run write the same 40 files.
    std::mt19937 rng(1996);
    Scratch scratch;
    for (int file = 0; file < 40; ++file) {
        SCOPED_TRACE(file);
        QByteArray bytes;
        // Files 9, 19, 29 and 39 get 30000 lines, enough to span several reads; the others get 0
        // to 39 lines, so an empty file can occur.
        const int count = file % 10 == 9 ? 30000 : int(rng() % 40);
        for (int i = 0; i < count; ++i) {
            bytes += lines[rng() % std::size(lines)];
            // Every line but the last gets a line end; the last one gets one half the time.
            if (i + 1 < count || rng() % 2)
                bytes += eols[rng() % 4 == 0 ? rng() % 3 : file % 3];
        }
        expectSameAsParser(scratch.write(QStringLiteral("random.bas"), bytes));
    }
}

TEST(FernScan, UnreadableFilesFailAsTheParserFails) {
    Scratch scratch;
    // A missing file and a path built from an empty name must fail the same way in both readers.
    for (const QString& path : {scratch.path(QStringLiteral("missing.bas")), scratch.path(QString())}) {
        SCOPED_TRACE(path.toStdString());
        // listEntries is called without options, so the reference uses the default options.
        expectSame(fern::listEntries(path), referenceList(path, {}));
        expectSame(fern::showEntry(path, QStringLiteral("Sub A()")),
                   referenceShow(path, QStringLiteral("Sub A()"), {}));
    }
}

} // namespace

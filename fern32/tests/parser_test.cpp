/*
 * Exercises ProcedureParser: opening a source file builds its entry list in file order and in
 * list-box order, selecting an entry or a byte position fills the pane with that procedure's text,
 * and every error goes through the error handler. Probe swaps the handler for one that records
 * error numbers, so each test can compare the exact errors, in order, with what it expects. A view
 * only works after OpenSourceFile has succeeded; before any open, or after a failed one, views
 * report errBadFileName. The last test checks the default handler, which beeps and shows a message
 * box through the scripted ports.
 */
#include "fern32/core/parser.h"

#include "fern32/tests/test_support.h"
#include "platform/core/vberror.h"
#include "platform/testing/scripted_ports.h"

#include <gtest/gtest.h>

#include <optional>

using fern::ParserOptions;
using fern::ProcedureParser;
using fern::testing::dataPath;
using fern::testing::joinLines;
using fern::testing::Scratch;

namespace {

// A parser whose errors are recorded instead of shown.
struct Probe {
    // Each Probe owns a fresh parser, so no open file, options or pane carry over from one case to
    // the next.
    ProcedureParser parser;
    // Holds error numbers in the order they were reported; tests compare the whole list, so both
    // the count and the order matter.
    QList<int> errors;
    // With allKinds true, the expectations below show Public, Friend, Static and Property headers
    // (and End Property) counting as entries; false keeps the default set.
    explicit Probe(bool allKinds = false) {
        parser.setOptions(ParserOptions{allKinds});
        // The lambda captures this, so a Probe must stay where it was built; every test uses it in
        // place and never copies or moves it.
        parser.setErrorHandler([this](const vb::VbError& e) { errors.append(e.number()); });
    }
};

// Builds expected lists from UTF-8 literals, so expectations with letters such as é compare equal
// to the parser's QStrings.
QStringList L(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* i : items)
        out.append(QString::fromUtf8(i));
    return out;
}

// ---- Entry lists -----------------------------------------------------------------------------

struct ListCase {
    const char* file;
    bool allKinds;
    // Expected result of entries(): "Declarations" first, then headers as they appear in the file,
    // duplicates included.
    QStringList fileOrder;
    // Expected result of sortedEntries(), the order the list box shows.
    QStringList listBoxOrder;
};

TEST(FernParserList, EntriesOfEachKindOfSourceFile) {
    // module1.bas and class1.cls appear twice, once per option, so one file pins both header sets.
    const ListCase cases[] = {
        {"form1.frm", false, L({"Declarations", "Private Sub Command1_Click()", "Private Sub Form_Load()"}),
         L({"Declarations", "Private Sub Command1_Click()", "Private Sub Form_Load()"})},
        // Other letter case, labels, duplicates; indented, commented, Public, Static, Property and
        // double-blank headers are not entries.
        {"module1.bas", false,
         L({"Declarations", "sub main()", "SubExit:", "FUNCTION F() As Integer",
            "Private Function Twice(x As Integer) As Integer", "Sub Dup()", "SUB DUP()",
            "Function Unfinished()"}),
         L({"Declarations", "FUNCTION F() As Integer", "Function Unfinished()",
            "Private Function Twice(x As Integer) As Integer", "Sub Dup()", "SUB DUP()", "sub main()",
            "SubExit:"})},
        {"module1.bas", true,
         L({"Declarations", "Public Sub Foo()", "sub main()", "SubExit:", "FUNCTION F() As Integer",
            "Private Function Twice(x As Integer) As Integer", "Sub Dup()", "SUB DUP()", "Static Sub Kept()",
            "Property Get Value() As Integer", "Function Unfinished()"}),
         L({"Declarations", "FUNCTION F() As Integer", "Function Unfinished()",
            "Private Function Twice(x As Integer) As Integer", "Property Get Value() As Integer",
            "Public Sub Foo()", "Static Sub Kept()", "Sub Dup()", "SUB DUP()", "sub main()", "SubExit:"})},
        {"class1.cls", false, L({"Declarations", "Private Sub Class_Initialize()"}),
         L({"Declarations", "Private Sub Class_Initialize()"})},
        {"class1.cls", true,
         L({"Declarations", "Friend Function Shown() As String", "Public Property Get Name() As String",
            "Public Property Let Name(ByVal v As String)", "Private Sub Class_Initialize()"}),
         L({"Declarations", "Friend Function Shown() As String", "Private Sub Class_Initialize()",
            "Public Property Get Name() As String", "Public Property Let Name(ByVal v As String)"})},
        {"noprocs.bas", false, L({"Declarations"}), L({"Declarations"})},
        {"cp1252.bas", false, L({"Declarations", "Sub Café()"}), L({"Declarations", "Sub Café()"})},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.allKinds ? " all kinds" : ""));
        Probe p(c.allKinds);
        p.parser.OpenSourceFile(dataPath(QString::fromLatin1(c.file)));
        // Opening a well-formed file must report nothing.
        EXPECT_TRUE(p.errors.isEmpty());
        EXPECT_EQ(p.parser.entries(), c.fileOrder);
        EXPECT_EQ(p.parser.sortedEntries(), c.listBoxOrder);
        // Opening only lists entries; the pane stays empty until a view is selected.
        EXPECT_TRUE(p.parser.pane().isEmpty()) << "opening shows nothing";
        EXPECT_TRUE(p.parser.isOpen());
    }
}

// The list box order: without regard to case (letters beyond ASCII too), equal entries in file
// order, "Declarations" on top.
TEST(FernParserList, SortedWithoutRegardToCase) {
    Scratch scratch;
    Probe p;
    // The accented letters are written as single bytes rather than UTF-8; the expected list shows
    // the letters the parser must decode them to.
    p.parser.OpenSourceFile(scratch.write("sort.bas", "Sub b()\r\nSUB A()\r\nsub \xe9()\r\nSub \xc9"
                                                      "2()\r\nSub Z()\r\nFunction x()\r\nSub a()\r\n"));
    EXPECT_EQ(p.parser.sortedEntries(), L({"Declarations", "Function x()", "SUB A()", "Sub a()", "Sub b()",
                                           "Sub Z()", "sub é()", "Sub É2()"}));
}

TEST(FernParserList, HeaderPrefixTests) {
    struct Case {
        const char* line;
        bool header;    // by default
        bool headerAll; // with all kinds
    };
    // The cases pin the prefix rules exactly as they stand: "Subtotal = 1" counts by default,
    // "private  sub" with two spaces or a tab does not, nothing indented or commented counts, and
    // "Public Subtotal" and "Property Gets" stay out even with all kinds.
    const Case cases[] = {
        {"Sub A()", true, true},
        {"sUB a()", true, true},
        {"Sub", true, true},
        {"Su", false, false},
        {"Subtotal = 1", true, true},
        {"Private Sub A()", true, true},
        {"Private Function A()", true, true},
        {"private  sub A()", false, false},
        {"Private\tSub A()", false, false},
        {"Function", true, true},
        {"Functio", false, false},
        {" Sub A()", false, false},
        {"\tFunction A()", false, false},
        {"' Sub A()", false, false},
        {"Public Sub A()", false, true},
        {"Public Subtotal As Long", false, false},
        {"Public Function A()", false, true},
        {"Friend Sub A()", false, true},
        {"Static Function A()", false, true},
        {"Private Static Sub A()", false, true},
        {"Property Set A(v)", false, true},
        {"Private Property Let A(v)", false, true},
        {"Public Property Get A()", false, true},
        {"Property Gets", false, false},
        {"Public Const A = 1", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The check works on raw bytes (QByteArrayView), so it is asked once with the default
        // options and once with all kinds.
        EXPECT_EQ(fern::isHeaderLine(QByteArrayView(c.line)), c.header);
        EXPECT_EQ(fern::isHeaderLine(QByteArrayView(c.line), ParserOptions{true}), c.headerAll);
    }
    // End markers match in any letter case and may carry a trailing comment, but only at the start
    // of the line; End Property needs the all-kinds option.
    EXPECT_TRUE(fern::isEndMarkerLine("end sub"));
    EXPECT_TRUE(fern::isEndMarkerLine("END FUNCTION ' done"));
    EXPECT_FALSE(fern::isEndMarkerLine("    End Sub"));
    EXPECT_FALSE(fern::isEndMarkerLine("End Property"));
    EXPECT_TRUE(fern::isEndMarkerLine("End Property", ParserOptions{true}));
    // Attribute lines are also matched by prefix in any letter case; a shorter word does not
    // match.
    EXPECT_TRUE(fern::isAttributeLine("ATTRIBUTE VB_Name = \"x\""));
    EXPECT_FALSE(fern::isAttributeLine("Attribut"));
}

// ---- Views -----------------------------------------------------------------------------------

struct ViewCase {
    const char* file;
    bool allKinds;
    // Entry passed to SelectEntry, often in a letter case different from its header, to check that
    // the lookup ignores case.
    const char* entry;
    // Expected pane text; every line in it ends in CR LF.
    const char* pane;
    int error; // 0: none
};

// A view starts at its header line and runs through the first end marker that begins a line; the
// Declarations view runs from after the attribute block to the first recognised header.
TEST(FernParserView, PaneTextOfEachView) {
    const ViewCase cases[] = {
        // The form-designer block before the attributes never shows.
        {"form1.frm", false, "Declarations", "Option Explicit\r\nDim Counter As Integer\r\n\r\n", 0},
        {"form1.frm", false, "DECLARATIONS", "Option Explicit\r\nDim Counter As Integer\r\n\r\n", 0},
        {"form1.frm", false, "private sub form_load()",
         "Private Sub Form_Load()\r\n    Counter = 0\r\nEnd Sub\r\n", 0},
        // A Public procedure before the first recognised header is part of the declarations.
        {"module1.bas", false, "declarations",
         "Option Explicit\r\n' Sub Commented()\r\nPublic Sub Foo()\r\n    MsgBox \"public\"\r\nEnd Sub\r\n",
         0},
        {"module1.bas", true, "Declarations", "Option Explicit\r\n' Sub Commented()\r\n", 0},
        // A label runs to the next end marker.
        {"module1.bas", false, "SubExit:", "SubExit:\r\n    Exit Sub\r\nEnd Sub\r\n", 0},
        // An indented end marker does not end the view.
        {"module1.bas", false, "FUNCTION F() As Integer",
         "FUNCTION F() As Integer\r\n    If True Then\r\n    End Sub\r\n    End If\r\n    F = 1\r\nEnd "
         "Function\r\n",
         0},
        {"module1.bas", false, "Private Function Twice(x As Integer) As Integer",
         "Private Function Twice(x As Integer) As Integer\r\n    Twice = 2 * x\r\nend function\r\n", 0},
        // Of two headers equal without regard to case, the first one's procedure shows.
        {"module1.bas", false, "SUB DUP()", "Sub Dup()\r\n    Debug.Print \"first\"\r\nEnd Sub\r\n", 0},
        {"module1.bas", false, "Sub Dup()", "Sub Dup()\r\n    Debug.Print \"first\"\r\nEnd Sub\r\n", 0},
        // No end marker: what was appended stays, and the error is reported.
        {"module1.bas", false, "Function Unfinished()", "Function Unfinished()\r\n    Unfinished = 0\r\n",
         vb::errInputPastEnd},
        {"module1.bas", false, "Sub Nowhere()", "", 0},
        {"module1.bas", true, "Property Get Value() As Integer",
         "Property Get Value() As Integer\r\nEnd Property\r\n", 0},
        {"class1.cls", true, "public property let name(byval v as string)",
         "Public Property Let Name(ByVal v As String)\r\n    mName = v\r\nEnd Property\r\n", 0},
        {"class1.cls", false, "Declarations",
         "Private mName As String\r\nPrivate Friend Sub Hidden()\r\nEnd Sub\r\nFriend Function Shown() As "
         "String\r\n"
         "    Shown = mName\r\nEnd Function\r\nPublic Property Get Name() As String\r\n    Name = mName\r\n"
         "End Property\r\nPublic Property Let Name(ByVal v As String)\r\n    mName = v\r\nEnd Property\r\n",
         0},
        {"noattr.bas", false, "Declarations", "", 0},
        // Every line after the attribute block, the unterminated last line included.
        {"noprocs.bas", false, "Declarations",
         "Option Explicit\r\nPublic Const Answer = 42\r\n' last line without its line end\r\n", 0},
        // A file that ends with its attribute block: an empty view, no error.
        {"attrlast.bas", false, "Declarations", "", 0},
        {"cp1252.bas", false, "sub café()", "Sub Café()\r\n    s = \"naïve\"\r\nEnd Sub\r\n", 0},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.entry + (c.allKinds ? " (all kinds)" : ""));
        Probe p(c.allKinds);
        p.parser.OpenSourceFile(dataPath(QString::fromLatin1(c.file)));
        // Opening must succeed; ASSERT ends the case so a failed open is not reported as a pane
        // mismatch.
        ASSERT_TRUE(p.errors.isEmpty());
        p.parser.SelectEntry(QString::fromUtf8(c.entry));
        EXPECT_EQ(p.parser.pane(), QString::fromUtf8(c.pane));
        // Either exactly the one expected error from SelectEntry or none at all.
        EXPECT_EQ(p.errors, c.error ? QList<int>{c.error} : QList<int>{});
    }
}

// Each SelectEntry replaces the pane rather than appending to it, and the same view can be read
// again from the open file.
TEST(FernParserView, ViewsRepeatAndReplaceEachOtherOnTheOpenFile) {
    Probe p;
    p.parser.OpenSourceFile(dataPath("form1.frm"));
    const QString load = QStringLiteral("Private Sub Form_Load()\r\n    Counter = 0\r\nEnd Sub\r\n");
    p.parser.SelectEntry("Private Sub Form_Load()");
    EXPECT_EQ(p.parser.pane(), load);
    p.parser.SelectEntry("Declarations");
    EXPECT_EQ(p.parser.pane(), "Option Explicit\r\nDim Counter As Integer\r\n\r\n");
    p.parser.SelectEntry("Private Sub Form_Load()");
    EXPECT_EQ(p.parser.pane(), load);
    EXPECT_TRUE(p.errors.isEmpty());
}

// The same module with every kind of line end: the entries and the views do not change, and
// each procedure view begins exactly at its header line.
TEST(FernParserView, LineEndsDoNotMoveTheView) {
    const std::initializer_list<const char*> lines = {
        "Attribute VB_Name = \"Ends\"", "Dim X As Long",  "Sub First()", "    X = 1", "End Sub", "",
        "Function Second() As Long",    "    Second = X", "End Function"};
    struct EolCase {
        const char* name;
        QByteArray bytes;
    };
    // The mixed case ends most lines with CR LF, "End Sub" with CR alone and "Dim X As Long" with
    // LF alone.
    QByteArray mixed = joinLines(lines, "\r\n");
    mixed.replace("End Sub\r\n", "End Sub\r");
    mixed.replace("Dim X As Long\r\n", "Dim X As Long\n");
    const EolCase cases[] = {
        {"CR LF", joinLines(lines, "\r\n")},
        {"CR", joinLines(lines, "\r")},
        {"LF", joinLines(lines, "\n")},
        {"mixed", mixed},
        {"no end after the last line", joinLines(lines, "\r").chopped(1)},
    };
    Scratch scratch;
    for (const EolCase& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        p.parser.OpenSourceFile(scratch.write(QStringLiteral("ends.bas"), c.bytes));
        EXPECT_EQ(p.parser.entries(), L({"Declarations", "Sub First()", "Function Second() As Long"}));
        p.parser.SelectEntry("Declarations");
        // The attribute line is not in the view; the blank line between End Sub and Function
        // belongs to no view, and every line ends in CR LF whatever the file used.
        EXPECT_EQ(p.parser.pane(), "Dim X As Long\r\n");
        p.parser.SelectEntry("Sub First()");
        EXPECT_EQ(p.parser.pane(), "Sub First()\r\n    X = 1\r\nEnd Sub\r\n");
        p.parser.SelectEntry("Function Second() As Long");
        // Holds even when the file's last line has no line end: the pane still ends it with CR LF.
        EXPECT_EQ(p.parser.pane(), "Function Second() As Long\r\n    Second = X\r\nEnd Function\r\n");
        EXPECT_TRUE(p.errors.isEmpty());
    }
}

// Header lines at any byte position are shown; the position the view starts from is the
// header's own.
TEST(FernParserView, HeadersAtLargeBytePositions) {
    struct Case {
        qint64 headerPosition; // 1-based
        const char* eol;
    };
    // Header positions, each paired with a different kind of line end; the last one lies beyond 3
    // MiB.
    const Case cases[] = {
        {32767, "\r\n"}, {32768, "\r\n"}, {32769, "\r"}, {65537, "\n"}, {3 * 1024 * 1024 + 5, "\r\n"},
    };
    Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headerPosition);
        const QByteArray eol(c.eol);
        QByteArray bytes = "Attribute VB_Name = \"Big\"" + eol;
        // Filler comment lines up to one byte before the header.
        const QByteArray filler = "' " + QByteArray(70, 'x') + eol;
        // The loop stops while more than 4 bytes remain before the header, leaving a gap of at
        // least 5 bytes and at most one filler line plus 4, which one padding line then closes
        // exactly.
        while (bytes.size() + filler.size() < c.headerPosition - 1 - 4)
            bytes += filler;
        // rest is the gap minus the line end; with the gap at least 5, rest is at least 3, so the
        // padding count rest - 1 is never negative.
        const qint64 rest = c.headerPosition - 1 - bytes.size() - eol.size();
        // "'" plus rest - 1 bytes plus the line end fills the gap, so the header starts at byte
        // headerPosition (1-based).
        bytes += "'" + QByteArray(rest - 1, 'y') + eol;
        // Guards the arithmetic above; without it, a wrong offset would show up only as a
        // confusing position mismatch.
        ASSERT_EQ(bytes.size(), c.headerPosition - 1);
        bytes += "Sub Far()" + eol + "    Beep" + eol + "End Sub" + eol;
        Probe p;
        p.parser.OpenSourceFile(scratch.write(QStringLiteral("big.bas"), bytes));
        p.parser.SelectEntry("Sub Far()");
        EXPECT_TRUE(p.errors.isEmpty());
        EXPECT_EQ(p.parser.pane(), "Sub Far()\r\n    Beep\r\nEnd Sub\r\n");
        // lastProcedureStart gives the 1-based byte position where the view began reading, which
        // must be the header's own position.
        EXPECT_EQ(p.parser.lastProcedureStart(), c.headerPosition);
    }
}

TEST(FernParserView, ReadProcedureTextStartsAtTheGivenPosition) {
    Scratch scratch;
    Probe p;
    p.parser.OpenSourceFile(scratch.write("p.bas", "Sub A()\r\nEnd Sub\r\nSub B()\r\n  x\r\nEnd Sub\r\n"));
    // "Sub A()\r\n" and "End Sub\r\n" are 9 bytes each, so 18 bytes come before "Sub B()".
    p.parser.ReadProcedureText(19); // "Sub B()" begins at byte 19 (1-based)
    EXPECT_EQ(p.parser.pane(), "Sub B()\r\n  x\r\nEnd Sub\r\n");
    EXPECT_TRUE(p.errors.isEmpty());
}

// ---- Failures --------------------------------------------------------------------------------

TEST(FernParserErrors, FailedOpenLeavesDeclarationsOnlyAndLaterViewsFail) {
    struct Case {
        const char* name;
        bool directory;
        int error;
    };
    // Each open fails in a different way: a missing file, a missing folder and a directory; each
    // has its own error number.
    const Case cases[] = {{"missing.bas", false, vb::errFileNotFound},
                          {"nofolder/missing.bas", false, vb::errPathNotFound},
                          {"folder", true, vb::errPathFileAccess}};
    Scratch scratch;
    // The folder exists, so opening it as a file fails with the access error rather than a
    // not-found error.
    QDir().mkpath(scratch.path("folder"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        // A good file is opened and viewed first, so the failed open must also clear the previous
        // entries and pane.
        p.parser.OpenSourceFile(dataPath("form1.frm"));
        p.parser.SelectEntry("Declarations");
        ASSERT_FALSE(p.parser.pane().isEmpty());
        p.parser.OpenSourceFile(scratch.path(QString::fromLatin1(c.name)));
        EXPECT_EQ(p.errors, QList<int>{c.error});
        // A failed open still leaves the "Declarations" entry.
        EXPECT_EQ(p.parser.entries(), L({"Declarations"}));
        EXPECT_TRUE(p.parser.pane().isEmpty());
        EXPECT_FALSE(p.parser.isOpen()) << "the previous file was closed first";
        // The file number from the earlier open stays at 1 after the failed open; before any open
        // it is 0.
        EXPECT_EQ(p.parser.SourceFileNumber(), 1) << "the number is kept";
        p.errors.clear();
        p.parser.SelectEntry("Declarations");
        p.parser.SelectEntry("Private Sub Form_Load()");
        // After a failed open every view reports errBadFileName, once per call, even Declarations.
        EXPECT_EQ(p.errors, (QList<int>{vb::errBadFileName, vb::errBadFileName}));
        EXPECT_TRUE(p.parser.pane().isEmpty());
        // Another file opens normally afterwards.
        p.errors.clear();
        // The parser recovers: a good file opens and views work again.
        p.parser.OpenSourceFile(dataPath("form1.frm"));
        p.parser.SelectEntry("Private Sub Form_Load()");
        EXPECT_TRUE(p.errors.isEmpty());
        EXPECT_FALSE(p.parser.pane().isEmpty());
    }
}

// Before any open the entry list is completely empty, unlike after a failed open, and views report
// errBadFileName as well.
TEST(FernParserErrors, ViewsBeforeAnyOpenFailCleanly) {
    Probe p;
    EXPECT_EQ(p.parser.SourceFileNumber(), 0);
    p.parser.SelectEntry("Declarations");
    p.parser.ReadProcedureText(1);
    EXPECT_EQ(p.errors, (QList<int>{vb::errBadFileName, vb::errBadFileName}));
    EXPECT_TRUE(p.parser.entries().isEmpty());
}

TEST(FernParserErrors, TheErrorBoxBeepsAndShowsTheDescription) {
    // The default handler's beep and message box are recorded here rather than shown.
    vb::testing::ScriptedPorts ports;
    ProcedureParser parser; // the default handler
    Scratch scratch;
    // The procedure has no end marker, so selecting it reports errInputPastEnd.
    parser.OpenSourceFile(scratch.write("u.bas", "Sub U()\r\n  x\r\n"));
    parser.SelectEntry("Sub U()");
    // The partial text stays in the pane even though the error is reported.
    EXPECT_EQ(parser.pane(), "Sub U()\r\n  x\r\n");
    EXPECT_EQ(ports.system.beeps, 1);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, vb::errorDescription(vb::errInputPastEnd));
    // The box shows the error description with a critical icon and only an OK button.
    EXPECT_EQ(ports.messageBox.shown[0].style, vb::vbOKOnly | vb::vbCritical);
    EXPECT_EQ(ports.messageBox.shown[0].title, "Ferngate");
}

TEST(FernParserErrors, ReopeningClosesThePreviousFile) {
    Probe p;
    Scratch scratch;
    const QString first = scratch.write("a.bas", "Attribute VB_Name = \"A\"\r\nSub A()\r\nEnd Sub\r\n");
    p.parser.OpenSourceFile(first);
    // Opening a second file without closing the first must replace it.
    p.parser.OpenSourceFile(dataPath("noattr.bas"));
    EXPECT_EQ(p.parser.entries(), L({"Declarations", "Sub One()"}));
    p.parser.SelectEntry("Sub A()");
    // "Sub A()" is not in the new file, so its view is empty and reports no error.
    EXPECT_TRUE(p.parser.pane().isEmpty()) << "views read the new file";
    p.parser.CloseSourceFile();
    EXPECT_FALSE(p.parser.isOpen());
    EXPECT_TRUE(p.errors.isEmpty());
}

} // namespace

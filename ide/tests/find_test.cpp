// Search and replace in code: matching (case, whole words, Like patterns), direction and wrap,
// ranges, replace counts, and a search across a project's components.
#include "ide/core/find.h"

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace ide;

namespace {
const QString kCode = QStringLiteral(
    "Dim count As Integer\r\n"
    "Private Sub cmdCount_Click()\r\n"
    "    count = Count + 1 ' COUNT it\r\n"
    "    lbl1.Caption = \"Total: \" & count2\r\n"
    "End Sub\r\n");

// The matched texts, in order.
QStringList texts(const QString& text, const QList<FindMatch>& matches) {
    QStringList list;
    for (const FindMatch& m : matches)
        list.append(text.mid(m.start, m.length));
    return list;
}
} // namespace

TEST(Find, MatchesByCaseWordAndPattern) {
    const struct {
        const char* what;
        FindOptions options;
        QStringList found;
    } cases[] = {
        {"count", {}, {"count", "Count", "count", "Count", "COUNT", "count"}},
        {"count", {.matchCase = true}, {"count", "count", "count"}},
        {"count", {.wholeWord = true}, {"count", "count", "Count", "COUNT"}},
        {"count", {.matchCase = true, .wholeWord = true}, {"count", "count"}},
        {"cmd*_Click", {.usePattern = true}, {"cmdCount_Click"}},
        {"lbl#", {.usePattern = true}, {"lbl1"}},
        {"count#", {.usePattern = true}, {"count2"}},
        {"c?unt", {.matchCase = true, .usePattern = true}, {"count", "count", "count"}},
        {"[CK]ount", {.matchCase = true, .usePattern = true}, {"Count", "Count"}},
        {"[!c]ount", {.matchCase = true, .usePattern = true}, {"Count", "Count"}},
        {"[a-c]ount", {.matchCase = true, .usePattern = true}, {"count", "count", "count"}},
        {"Sub*)", {.usePattern = true}, {"Sub cmdCount_Click()"}},  // * stays on its line
        {"End*Dim", {.usePattern = true}, {}},
        {"\"Total: \"", {}, {"\"Total: \""}},                     // no pattern: quotes and colons are text
        {"*", {}, {}},                                                // "*" is a star without patterns
        {"1 '", {}, {"1 '"}},
        {"a.b", {}, {}},                                              // "." is a dot, not any character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Finder finder(QString::fromLatin1(c.what), c.options);
        ASSERT_TRUE(finder.isValid());
        EXPECT_EQ(texts(kCode, finder.findAll(kCode)), c.found);
    }
    // Nothing to find, or a pattern that cannot be read, finds nothing.
    EXPECT_FALSE(Finder(QString(), {}).isValid());
    EXPECT_FALSE(Finder(QStringLiteral("[abc"), {.usePattern = true}).isValid());
    EXPECT_TRUE(Finder(QStringLiteral("[abc"), {}).isValid()); // literal without patterns
    EXPECT_TRUE(Finder(QStringLiteral("[abc"), {.usePattern = true}).findAll(kCode).isEmpty());
}

// Find Next goes forward or backward from the caret, inside the range (a procedure), and wraps.
TEST(Find, NextAndPreviousInsideARangeWrapAround) {
    const Finder finder(QStringLiteral("count"), {.wholeWord = true});
    const qsizetype procedure = kCode.indexOf(QStringLiteral("Private"));
    const FindRange inProcedure{procedure, -1};
    const qsizetype first = kCode.indexOf(QStringLiteral("count"));
    const qsizetype second = kCode.indexOf(QStringLiteral("count ="));
    const qsizetype third = kCode.indexOf(QStringLiteral("Count +"));
    const qsizetype fourth = kCode.indexOf(QStringLiteral("COUNT"));
    const struct {
        qsizetype from;
        bool backward;
        FindRange range;
        bool wrap;
        std::optional<qsizetype> at;
    } cases[] = {
        {0, false, {}, true, first},
        {first + 1, false, {}, true, second},
        {second + 1, false, {}, true, third},
        {fourth + 1, false, {}, true, first},              // past the last: wraps to the first
        {fourth + 1, false, {}, false, std::nullopt},      // unless told not to
        {0, false, inProcedure, true, second},             // the declaration is outside the procedure
        {fourth + 1, false, inProcedure, true, second},    // wraps inside the procedure
        {third, true, {}, true, second},                   // backward: the one ending before
        {second, true, inProcedure, true, fourth},         // backward wraps to the last
        {second, true, inProcedure, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const std::optional<FindMatch> m = finder.findNext(kCode, c.from, c.backward, c.range, c.wrap);
        ASSERT_EQ(m.has_value(), c.at.has_value());
        if (m) {
            EXPECT_EQ(m->start, *c.at);
        }
    }
}

// Replace All replaces inside its range only, takes the new text literally, and counts.
TEST(Find, ReplaceAllCountsAndKeepsToItsRange) {
    const qsizetype procedure = kCode.indexOf(QStringLiteral("Private"));
    const struct {
        const char* what;
        FindOptions options;
        const char* with;
        FindRange range;
        int count;
        const char* line3; // the third line afterwards
    } cases[] = {
        {"count", {.wholeWord = true}, "n", {}, 4, "    n = n + 1 ' n it"},
        {"count", {.matchCase = true, .wholeWord = true}, "$1*", {}, 2, "    $1* = Count + 1 ' COUNT it"},
        {"count", {}, "n", {procedure, -1}, 5, "    n = n + 1 ' n it"},
        {"c#unt", {.usePattern = true}, "x", {}, 0, "    count = Count + 1 ' COUNT it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = kCode;
        EXPECT_EQ(Finder(QString::fromLatin1(c.what), c.options).replaceAll(text, QString::fromLatin1(c.with), c.range),
                  c.count);
        EXPECT_EQ(text.split(QStringLiteral("\r\n")).value(2), QString::fromLatin1(c.line3));
    }
    // Outside the range nothing changes.
    QString text = kCode;
    Finder(QStringLiteral("count"), {}).replaceAll(text, QStringLiteral("n"), {procedure, -1});
    EXPECT_EQ(text.left(procedure), kCode.left(procedure));
}

// A search across the project lists each match with its component, 1-based line and line text,
// whatever the line ends.
TEST(Find, AcrossTheProjectListsComponentLineAndText) {
    const QList<SearchedCode> project{
        {QStringLiteral("frmMain"), kCode},
        {QStringLiteral("modNone"), QStringLiteral("Option Explicit\r\n")},
        {QStringLiteral("modUnix"), QStringLiteral("' first\n' second\rDim Count\n")},
    };
    const QList<ProjectMatch> found = findInProject(project, Finder(QStringLiteral("count"), {.wholeWord = true}));
    ASSERT_EQ(found.size(), 5);
    EXPECT_EQ(found[0].component, QStringLiteral("frmMain"));
    EXPECT_EQ(found[0].line, 1);
    EXPECT_EQ(found[0].lineText, QStringLiteral("Dim count As Integer"));
    EXPECT_EQ(found[3].line, 3);
    EXPECT_EQ(found[3].lineText, QStringLiteral("    count = Count + 1 ' COUNT it"));
    EXPECT_EQ(found[4].component, QStringLiteral("modUnix"));
    EXPECT_EQ(found[4].line, 3);
    EXPECT_EQ(found[4].lineText, QStringLiteral("Dim Count"));
    EXPECT_EQ(found[4].match.start, project[2].code.indexOf(QStringLiteral("Count")));
    EXPECT_EQ(found[4].column, 4);
    EXPECT_EQ(found[3].column, 24); // "COUNT" in the comment
    EXPECT_EQ(found[0].column, 4);
}

// The Current Procedure scope: the procedure around a position runs from its header to the next
// header; before the first one lie the declarations. The word at the caret seeds the Find dialog.
TEST(Find, ProcedureRangeAndWordAtTheCaret) {
    const QString code = QStringLiteral(
        "Option Explicit\r\n"             // declarations
        "Dim n As Integer\r\n"
        "Private Sub A()\r\n"             // A
        "    n = 1\r\n"
        "End Sub\r\n"
        "\r\n"
        "Public Function B() As Long\n"   // B, a lone LF
        "End Function\r\n");
    const qsizetype a = code.indexOf(QStringLiteral("Private Sub"));
    const qsizetype b = code.indexOf(QStringLiteral("Public Function"));
    const struct {
        qsizetype at;
        qsizetype start;
        qsizetype end;
    } cases[] = {
        {0, 0, a},
        {a - 1, 0, a},
        {a, a, b},
        {code.indexOf(QStringLiteral("n = 1")), a, b},
        {b - 1, a, b}, // the blank line after End Sub stays with A
        {b + 3, b, code.size()},
        {code.size(), b, code.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        const FindRange r = procedureRange(code, c.at);
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.end, c.end);
    }
    const FindRange all = procedureRange(QStringLiteral("Dim x\r\n"), 3);
    EXPECT_EQ(all.start, 0);
    EXPECT_EQ(all.end, 7);

    const QString line = QStringLiteral("    cmd_OK.Caption = x1 + 2");
    const struct {
        qsizetype at;
        const char* word;
    } words[] = {
        {4, "cmd_OK"}, {7, "cmd_OK"}, {10, "cmd_OK"}, // at its end too
        {11, "Caption"}, {2, ""}, {22, "x1"}, {line.size(), "2"}, {-5, ""},
    };
    for (const auto& w : words) {
        SCOPED_TRACE(w.at);
        const FindMatch m = wordAt(line, w.at);
        EXPECT_EQ(line.mid(m.start, m.length), QString::fromLatin1(w.word));
    }
}

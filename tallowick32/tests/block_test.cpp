// The comment block, byte for byte.
#include "platform/core/ports.h"
#include "platform/core/vberror.h"
#include "platform/testing/scripted_ports.h"
#include "tallowick32/core/block.h"

#include "tallowick32/tests/qstring_printer.h"

#include <gtest/gtest.h>

using tallowick::BlockInputs;
using tallowick::buildBlock;
using tallowick::readCount;

namespace {

// One line of the block: apostrophe, the padded text, apostrophe, CR LF.
QString framed(const QString& inner) {
    return u'\'' + inner + QStringLiteral("'\r\n");
}
QString spaces(int n) {
    return QString(n, u' ');
}
// Goes through the BlockInputs overload, so the counts are given as numbers and never read from
// text.
QString block(int feed, int blank, int length, bool stay, const QString& text) {
    return buildBlock(BlockInputs{feed, blank, length, stay}, text);
}

TEST(Block, WorkedExamples) {
    const QString blank10 = framed(spaces(10));
    // 1: F 1, B 2, L 10, stay clear, two lines.
    const QString one = QStringLiteral("\r\n") + blank10 + blank10 +
                        framed(QStringLiteral("Hello") + spaces(5)) +
                        framed(QStringLiteral("World") + spaces(5)) + blank10 + blank10;
    // The length is 86 = 2 for the feed line, plus four blank lines of 14 (1 + 10 + 1 + 2) each,
    // plus two text lines of 14 each.
    const QString built1 = block(1, 2, 10, false, QStringLiteral("Hello\r\nWorld"));
    EXPECT_EQ(built1, one);
    EXPECT_EQ(built1.size(), 86);

    // 2: the same with stay set ends with the closing apostrophe.
    const QString built2 = block(1, 2, 10, true, QStringLiteral("Hello\r\nWorld"));
    // Stay drops only the final CR LF: 86 - 2 = 84 characters.
    EXPECT_EQ(built2, one.left(84));
    EXPECT_TRUE(built2.endsWith(u'\''));

    // 3: text longer than the width is neither padded nor cut.
    EXPECT_EQ(block(0, 0, 3, false, QStringLiteral("Hello")), QStringLiteral("'Hello'\r\n"));

    // 4: first-start values with a 20-character line.
    const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
    // With stay set the last line has no CR LF, so splitting gives exactly three parts. Each part
    // is 302 characters: 300 spaces or text plus padding, and the two apostrophes.
    const QString four = block(0, 1, 300, true, twenty);
    const QStringList lines = four.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], u'\'' + spaces(300) + u'\'');
    EXPECT_EQ(lines[0].size(), 302);
    EXPECT_EQ(lines[1], u'\'' + twenty + spaces(280) + u'\'');
    EXPECT_EQ(lines[2], lines[0]);
}

TEST(Block, Limits) {
    // A width of 600 is 500; feed 25 is 10; blank 11 is 10 above and 10 below.
    const QString wide = buildBlock(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("600"), false,
                                    QStringLiteral("x"));
    // Passing texts goes through readCount, so "600" is capped at 500: one 'x' and 499 spaces of
    // padding.
    EXPECT_EQ(wide, framed(u'x' + spaces(499)));

    const QString fed = buildBlock(QStringLiteral("25"), QStringLiteral("0"), QStringLiteral("1"), false,
                                   QStringLiteral("x"));
    EXPECT_EQ(fed, QStringLiteral("\r\n").repeated(10) + QStringLiteral("'x'\r\n"));

    const QString blanks = buildBlock(QStringLiteral("0"), QStringLiteral("11"), QStringLiteral("1"), false,
                                      QStringLiteral("x"));
    // A length of 1 makes each blank line "' '". The count of 11 is capped at 10 on each side of
    // the single text line.
    EXPECT_EQ(blanks, QStringLiteral("' '\r\n").repeated(10) + QStringLiteral("'x'\r\n") +
                          QStringLiteral("' '\r\n").repeated(10));
}

TEST(Block, Shapes) {
    struct Case {
        const char* what;
        BlockInputs in;
        QString text;
        QString expected;
    };
    // In these cases only a CR LF pair ends a line: a lone CR or LF stays inside the framed line.
    // In the last case the empty text still gives one line, so it yields 10 feed lines and 10 + 1
    // + 10 = 21 framed lines of 500 spaces.
    const Case cases[] = {
        {"length 0", {0, 1, 0, false}, QStringLiteral("ab"), QStringLiteral("''\r\n'ab'\r\n''\r\n")},
        {"empty text still gives one framed line", {0, 0, 4, false}, QString(), framed(spaces(4))},
        {"text ending with a line break gives an empty last line",
         {0, 1, 2, false},
         QStringLiteral("a\r\n"),
         QStringLiteral("'  '\r\n'a '\r\n'  '\r\n'  '\r\n")},
        {"tabs and blanks count as characters, kept as they stand",
         {0, 0, 6, false},
         QStringLiteral(" a\tb "),
         QStringLiteral("' a\tb  '\r\n")},
        {"a lone CR or LF is part of its line",
         {0, 0, 5, false},
         QStringLiteral("a\rb\nc\r"),
         QStringLiteral("'a\rb\nc\r'\r\n")},
        {"CR CR LF splits after the first CR",
         {0, 0, 0, false},
         QStringLiteral("a\r\r\nb"),
         QStringLiteral("'a\r'\r\n'b'\r\n")},
        {"accented letters count once",
         {0, 0, 6, false},
         QStringLiteral("Été"),
         QStringLiteral("'Été   '\r\n")},
        {"feed lines only above", {2, 0, 1, true}, QStringLiteral("x"), QStringLiteral("\r\n\r\n'x'")},
        {"negative counts give no lines",
         {-3, -1, -5, false},
         QStringLiteral("x"),
         QStringLiteral("'x'\r\n")},
        {"negative length is 0 for blank lines",
         {0, 1, -7, true},
         QStringLiteral("x"),
         QStringLiteral("''\r\n'x'\r\n''")},
        {"counts beyond the limits are clamped",
         {32767, 32767, 32767, false},
         QString(),
         QStringLiteral("\r\n").repeated(10) + framed(spaces(500)).repeated(21)},
    };
    // `c.what` names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(block(c.in.feed, c.in.blank, c.in.length, c.in.stay, c.text), c.expected) << c.what;
}

TEST(Block, StayChangesOnlyTheLastLineBreak) {
    const QString text = QStringLiteral("one\r\ntwo\r\n");
    // With blank 0 the last line is the empty one after the final "two\r\n". With blank 2 it is a
    // blank framed line. Either way only the closing CR LF differs.
    for (int blank : {0, 2}) {
        const QString clear = block(1, blank, 8, false, text);
        const QString set = block(1, blank, 8, true, text);
        EXPECT_TRUE(clear.endsWith(QStringLiteral("'\r\n")));
        EXPECT_EQ(set + QStringLiteral("\r\n"), clear);
    }
}

TEST(Block, ReadingCounts) {
    struct Case {
        const char* text;
        int limit;
        int expected;
    };
    // The number a text begins with: halves go to even ("2.5" is 2, "3.5" is 4), blanks between
    // digits are skipped (" 1 2" is 12), and "&H" reads hex. Values above `limit` become `limit`.
    // Below, only -32768 bounds them, so "-4" stays -4.
    const Case cases[] = {
        {"2.5", 10, 2},
        {"3.5", 10, 4},
        {"12abc", 500, 12},
        {"", 10, 0},
        {"abc", 10, 0},
        {" 1 2", 500, 12},
        {"&H1F", 500, 31},
        {"-4", 10, -4},
        {"1e2", 500, 100},
        {"600", 500, 500},
        {"11", 10, 10},
        {"99999999", 500, 500},
        {"-99999999", 500, -32768},
        {"0.5", 10, 0},
        {"1.5", 10, 2},
        {"1e400", 10, 10},
        {" -1e400", 10, -32768},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readCount(QString::fromUtf8(c.text), c.limit), c.expected) << c.text;
}

TEST(Block, LongTextWithManyLines) {
    // Far beyond the 16-bit positions: every line is still framed.
    QString text;
    // The text has 40000 lines of 6 characters each, 240000 in all.
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("line\r\n");
    const QString built = block(0, 0, 4, true, text);
    // The 40000 text lines take 8 characters each ("'line'\r\n"). The empty line after the last CR
    // LF takes 6 ("'    '", with stay), so the length is 320006 = 40001 * 8 - 2.
    EXPECT_EQ(built.size(), 40001 * 8 - 2);
    EXPECT_TRUE(built.startsWith(QStringLiteral("'line'\r\n")));
    EXPECT_TRUE(built.endsWith(QStringLiteral("'line'\r\n'    '")));
}

TEST(Block, CopyPutsTheBlockOnTheClipboard) {
    vb::testing::ScriptedPorts ports;
    tallowick::Copy(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("3"), false,
                    QStringLiteral("ab"));
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("'ab '\r\n"));

    // The next clipboard open fails, and the test expects that error number from Copy. The earlier
    // block must stay on the clipboard unchanged.
    ports.clipboard.failOpen = 1;
    try {
        tallowick::Copy(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("3"), false,
                        QStringLiteral("cd"));
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), 521);
    }
    EXPECT_EQ(ports.clipboard.contents, QStringLiteral("'ab '\r\n"));
}

} // namespace

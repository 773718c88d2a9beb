/*
 * Parses the send-keys notation into key strokes and checks each stroke's key, modifiers and typed
 * text. Braces name keys or quote literal characters and may carry a repeat count. The prefixes +,
 * ^ and % add Shift, Control and Alt to the next key or parenthesised group, and ~ stands for
 * Enter. Bad or oversized notation must raise error 5, with the offending text in the description.
 */
#include "platform/core/keys.h"
#include "platform/core/vberror.h"

#include <gtest/gtest.h>

using namespace vb;

namespace {
constexpr auto None = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Alt = Qt::AltModifier;

// Builds an expected stroke; text stays empty for keys that type nothing, such as Home or F1.
KeyStroke k(Qt::Key key, Qt::KeyboardModifiers mods, const char* text = "") {
    return KeyStroke{key, mods, QString::fromLatin1(text)};
}

struct Case {
    const char* keys;
    QList<KeyStroke> strokes;
};

class KeysParse : public ::testing::TestWithParam<Case> {};

TEST_P(KeysParse, GivesTheStrokes) {
    const Case& c = GetParam();
    const QList<KeyStroke> got = parseKeys(QString::fromUtf8(c.keys));
    ASSERT_EQ(got.size(), c.strokes.size()) << c.keys;
    // Sizes are asserted first, so the loop never indexes past the shorter list.
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(describeStroke(got[i]), describeStroke(c.strokes[i])) << c.keys << " stroke " << i;
        EXPECT_EQ(got[i].text, c.strokes[i].text) << c.keys << " stroke " << i;
    }
}

// Upper-case letters imply Shift ("Z"), a repeat of 0 yields no stroke, "{} 2}" repeats the
// closing brace, and Control letters type their control character ("^c" gives code 3).
INSTANTIATE_TEST_SUITE_P(
    Notation, KeysParse,
    ::testing::Values(
        Case{"{TAB}", {k(Qt::Key_Tab, None, "\t")}}, Case{"{Home}", {k(Qt::Key_Home, None)}},
        Case{"{HOME}", {k(Qt::Key_Home, None)}}, Case{"+{INSERT}", {k(Qt::Key_Insert, Shift)}},
        Case{"+{ins}", {k(Qt::Key_Insert, Shift)}}, Case{"%{Down}", {k(Qt::Key_Down, Alt)}},
        Case{"^c", {k(Qt::Key_C, Ctrl, "\x03")}}, Case{"^%{DEL}", {k(Qt::Key_Delete, Ctrl | Alt, "\x7f")}},
        // A modifier holds for the whole group and only for it.
        Case{"+(ab)c", {k(Qt::Key_A, Shift, "A"), k(Qt::Key_B, Shift, "B"), k(Qt::Key_C, None, "c")}},
        Case{"+ab", {k(Qt::Key_A, Shift, "A"), k(Qt::Key_B, None, "b")}},
        Case{"{ENTER 3}",
             {k(Qt::Key_Return, None, "\r"), k(Qt::Key_Return, None, "\r"), k(Qt::Key_Return, None, "\r")}},
        Case{"{x 2}", {k(Qt::Key_X, None, "x"), k(Qt::Key_X, None, "x")}}, Case{"{TAB 0}", {}},
        Case{"~", {k(Qt::Key_Return, None, "\r")}}, Case{"", {}},
        Case{"aZ1 ",
             {k(Qt::Key_A, None, "a"), k(Qt::Key_Z, Shift, "Z"), k(Qt::Key_1, None, "1"),
              k(Qt::Key_Space, None, " ")}},
        // Literals in braces.
        Case{"{+}{%}{^}{~}",
             {k(Qt::Key_Plus, None, "+"), k(Qt::Key_Percent, None, "%"), k(Qt::Key_AsciiCircum, None, "^"),
              k(Qt::Key_AsciiTilde, None, "~")}},
        Case{"{{}{}}{(}{)}",
             {k(Qt::Key_BraceLeft, None, "{"), k(Qt::Key_BraceRight, None, "}"),
              k(Qt::Key_ParenLeft, None, "("), k(Qt::Key_ParenRight, None, ")")}},
        Case{"{} 2}", {k(Qt::Key_BraceRight, None, "}"), k(Qt::Key_BraceRight, None, "}")}},
        Case{"{F1}{f16}{BS}{PGDN}{esc}",
             {k(Qt::Key_F1, None), k(Qt::Key_F16, None), k(Qt::Key_Backspace, None, "\b"),
              k(Qt::Key_PageDown, None), k(Qt::Key_Escape, None, "\x1b")}},
        // Shift+Tab arrives as Backtab, as the desktop delivers it.
        Case{"+{TAB}", {k(Qt::Key_Backtab, Shift, "\t")}}));

TEST(KeysParse, ShiftTabIsBacktab) {
    // Checks the key and modifier fields directly, not only through describeStroke.
    const QList<KeyStroke> s = parseKeys(QStringLiteral("+{TAB}"));
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0].key, Qt::Key_Backtab);
    EXPECT_EQ(s[0].modifiers, Qt::ShiftModifier);
}

TEST(KeysParse, BadNotationRaisesInvalidCall) {
    // Each row fails in a different way: an unclosed or unmatched brace or parenthesis, an unknown
    // name, a modifier with nothing after it, a repeat that is no non-negative number, a function
    // key outside F1 to F16, or a repeat count too large.
    for (const char* bad : {"{TAB", "{NOSUCHKEY}", "{}", "+", "^%", "(ab", "ab)", "}", "{TAB x}", "{TAB -1}",
                            "{F17}", "{F0}", "+()", "{ENTER 99999999}"}) {
        try {
            parseKeys(QString::fromLatin1(bad));
            ADD_FAILURE() << "no error for " << bad;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), 5) << bad;
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(bad))) << bad;
        }
    }
}

TEST(KeysParse, HostileTextIsRefusedInsteadOfExhaustingStackOrMemory) {
    // 5000 nested groups and 200000 repeated strokes both raise 5, while four nested groups still
    // parse to one stroke.
    const QString deep = QString(5000, u'(') + u'a' + QString(5000, u')');
    const QString many = QStringLiteral("{x 10000}").repeated(20);
    for (const QString& keys : {deep, many}) {
        try {
            parseKeys(keys);
            ADD_FAILURE() << "no error for " << keys.left(20).toStdString();
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), 5);
        }
    }
    EXPECT_EQ(parseKeys(QStringLiteral("((((a))))")).size(), 1);
}

} // namespace

// A line's look with what the line above hands on to it: a comment continued with " _" goes on as
// a comment, a continued statement goes on as a statement, and a line without a continuation
// hands on nothing.
#include "ide/core/basic_syntax.h"

#include <gtest/gtest.h>

using namespace ide;

namespace {

struct CarryCase {
    const char* line;
    LineCarry in;
    QList<SyntaxSpan> spans;
    LineCarry out;
};

constexpr auto K = SyntaxSpan::Keyword;
constexpr auto S = SyntaxSpan::String;
constexpr auto C = SyntaxSpan::Comment;

} // namespace

TEST(BasicSyntax, WhatALineHandsOnThroughAContinuation) {
    const CarryCase cases[] = {
        {"Dim s ' goes on _", LineCarry::None, {{K, 0, 3}, {C, 6, 11}}, LineCarry::Comment},
        {"Rem goes on _  ", LineCarry::None, {{C, 0, 15}}, LineCarry::Comment},
        {"x = a + _", LineCarry::None, {}, LineCarry::Statement},
        {"x = a_", LineCarry::None, {}, LineCarry::None}, // a name's "_", no continuation
        {"s = \"a _\"", LineCarry::None, {{S, 4, 5}}, LineCarry::None},
        {"Dim s As String", LineCarry::Comment, {{C, 0, 15}}, LineCarry::None},
        {"still 'said' _", LineCarry::Comment, {{C, 0, 14}}, LineCarry::Comment},
        {"", LineCarry::Comment, {}, LineCarry::None},
        // Rem inside a continued statement starts no comment.
        {"Rem x", LineCarry::Statement, {{K, 0, 3}}, LineCarry::None},
        {"b Then _", LineCarry::Statement, {{K, 2, 4}}, LineCarry::Statement},
    };
    for (const CarryCase& c : cases) {
        LineCarry out = LineCarry::None;
        EXPECT_EQ(scanLine(QString::fromLatin1(c.line), c.in, &out), c.spans) << c.line;
        EXPECT_EQ(out, c.out) << c.line;
        EXPECT_EQ(continuesOnNextLine(QString::fromLatin1(c.line)), c.out != LineCarry::None) << c.line;
    }
    // Without a carry the scan is the one-line scan.
    EXPECT_EQ(scanLine(QStringLiteral("Rem x")), scanLine(QStringLiteral("Rem x"), LineCarry::None));
}

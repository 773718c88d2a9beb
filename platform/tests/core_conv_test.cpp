/*
 * Checks the run-time conversions against fixed tables. Val reads a leading number leniently, and
 * IsNumeric demands the whole text. CInt and CLng round halves to even and raise when the result
 * is out of range. Format applies digit patterns, and generalDate prints the short date form. File
 * errno values map to run-time error numbers.
 */
#include "platform/core/vbconv.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

using namespace vb;

namespace {
// Runs f and returns the number of the VbError it throws, or 0 when it returns normally; any other
// exception escapes to gtest.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}
} // namespace

// Spaces inside a number are skipped ("1 2 3" gives 123), D acts as an exponent ("1D2" gives 100)
// and reading stops at the first other character ("1.2.3" gives 1.2); "&HFFFF" gives -1 while
// "&H10000" gives 65536.
TEST(Conversions, ValReadsLenientlyFromTheStart) {
    struct Case {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"2.5", 2.5},     {u"12abc", 12},     {u"&H1F", 31},      {u"  -3e2", -300},  {u"", 0},
        {u"1 2 3", 123},   {u"abc", 0},        {u"-", 0},          {u"&HFFFF", -1},    {u"&H10000", 65536},
        {u"&O17", 15},     {u"\t\n 42", 42},   {u".5", 0.5},       {u"1.2.3", 1.2},    {u"1D2", 100},
        {u"+7", 7},        {u"-0", 0},         {u"1e", 1},         {u"&H", 0},         {u"300px", 300},
        {u"1\r2", 1},      {u"1e-400", 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const double v = Val(text);
        EXPECT_DOUBLE_EQ(v, c.value) << text.toStdString();
        // EXPECT_DOUBLE_EQ treats negative zero as equal to 0, so the sign bit of "-0" and the
        // underflowing "1e-400" is checked separately.
        EXPECT_FALSE(std::signbit(v) && v == 0) << "no negative zero for " << text.toStdString();
    }
}

TEST(Conversions, ValOverflowsLikeTheRunTime) {
    for (const char16_t* text : {u"1e400", u"-1e400", u"&H123456789"})
        EXPECT_EQ(errorOf([&] { Val(QString::fromUtf16(text)); }), errOverflow) << QString::fromUtf16(text).toStdString();
    // Unlike Val, IsNumeric answers false for an out-of-range number instead of raising.
    EXPECT_FALSE(IsNumeric(QStringLiteral("1e400")));
}

TEST(Conversions, IsNumericWantsTheWholeText) {
    struct Case {
        const char16_t* text;
        bool numeric;
    } cases[] = {{u" 12 ", true}, {u"12abc", false}, {u"", false}, {u"&H1F", true}, {u"1 2", false}, {u"-2.5e1", true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsNumeric(QString::fromUtf16(c.text)), c.numeric) << QString::fromUtf16(c.text).toStdString();
}

TEST(Conversions, CIntRoundsHalvesToEvenAndOverflows) {
    struct Case {
        double x;
        int expected; // 0 with error set: raises
        int error;
    } cases[] = {
        {2.5, 2, 0},       {3.5, 4, 0},         {-2.5, -2, 0},    {-3.5, -4, 0},     {2.4999, 2, 0},
        {-32768, -32768, 0}, {32767.4, 32767, 0}, {32767.5, 0, 6},  {40000, 0, 6},     {-32768.6, 0, 6},
        {NAN, 0, 6},
    };
    // Rounding comes before the range check: 32767.4 fits, 32767.5 rounds to even 32768 and raises
    // 6, and so does -32768.6, which rounds to -32769.
    for (const Case& c : cases) {
        int got = 0;
        EXPECT_EQ(errorOf([&] { got = CInt(c.x); }), c.error) << c.x;
        if (!c.error) {
            EXPECT_EQ(got, c.expected) << c.x;
        }
    }
    // Text is trimmed and rounded (" 7.5 " gives 8, the even neighbour); text that is no number
    // raises errTypeMismatch rather than overflow.
    EXPECT_EQ(CInt(QStringLiteral(" 7.5 ")), 8);
    EXPECT_EQ(errorOf([] { CInt(QStringLiteral("abc")); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { CLng(3e9); }), errOverflow);
    EXPECT_EQ(CLng(-2147483648.0), std::numeric_limits<std::int32_t>::min());
}

// The ##0 rows round halves away from zero ("2.5" gives 3, "-0.5" gives -1), unlike CInt;
// non-numeric and empty text come back unchanged.
TEST(Conversions, FormatNumberPatterns) {
    struct Case {
        const char16_t* value;
        const char16_t* pattern;
        const char16_t* expected;
    } cases[] = {
        {u"012.6", u"##0", u"13"},  {u"-0.5", u"##0", u"-1"},   {u"abc", u"##0", u"abc"},
        {u"0", u"##0", u"0"},       {u"1234.5", u"##0", u"1235"}, {u"2.5", u"##0", u"3"},
        {u" 7 ", u"##0", u"7"},     {u"", u"##0", u""},          {u"1.005", u"0.00", u"1.01"},
        {u"3", u"0.00", u"3.00"},   {u"5", u"000", u"005"},     {u"0.5", u"#", u"1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(QString::fromUtf16(c.value), QString::fromUtf16(c.pattern)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.value).toStdString() << " " << QString::fromUtf16(c.pattern).toStdString();
}

// Midnight prints the date alone, one second past it adds the time; hours run 12-hour without a
// leading zero, and the year shows two digits.
TEST(Conversions, GeneralDate) {
    struct Case {
        QDateTime when;
        const char* expected;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 16), QTime(6, 3, 26)), "12/16/26 6:03:26 AM"},
        {QDateTime(QDate(2026, 1, 5), QTime(13, 5, 9)), "1/5/26 1:05:09 PM"},
        {QDateTime(QDate(2026, 12, 16), QTime(0, 0, 0)), "12/16/26"},
        {QDateTime(QDate(2026, 12, 16), QTime(0, 0, 1)), "12/16/26 12:00:01 AM"},
        {QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0)), "12/16/26 12:00:00 PM"},
        {QDateTime(QDate(1999, 7, 4), QTime(23, 59, 59)), "7/4/99 11:59:59 PM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generalDate(c.when), QString::fromLatin1(c.expected));
}

TEST(VbErrors, FileErrnoMapsToRunTimeNumbers) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // ENOENT maps to errFileNotFound for a file in an existing folder but to errPathNotFound when
    // its parent folder is missing.
    const QString inExisting = dir.filePath(QStringLiteral("missing.txt"));
    const QString inMissing = dir.filePath(QStringLiteral("no-folder/missing.txt"));
    struct Case {
        int errnum;
        QString path;
        int number;
    } cases[] = {
        {ENOENT, inExisting, errFileNotFound}, {ENOENT, inMissing, errPathNotFound},
        {ENOTDIR, inMissing, errPathNotFound}, {EACCES, inExisting, errPermissionDenied},
        {ENOSPC, inExisting, errDiskFull},     {EISDIR, inExisting, errPathFileAccess},
        {EIO, inExisting, errDeviceIO},        {ENAMETOOLONG, inExisting, errBadFileName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileErrorNumber(c.errnum, c.path), c.number) << c.errnum;
    EXPECT_EQ(errorOf([&] { raiseFileError(ENOENT, inExisting); }), errFileNotFound);
    EXPECT_EQ(VbError(errDiskFull).description(), QStringLiteral("Disk full"));
    EXPECT_EQ(VbError(31999).description(), QStringLiteral("Application-defined or object-defined error"));
}

#pragma once
// The run-time's conversions, once for the whole suite.
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace vb {

// Val: reads a number from the start of a text, leniently. Blanks, tabs and line feeds are
// skipped everywhere; a sign, digits, one decimal point and an exponent (E or D) are taken;
// "&H" and "&O" read hexadecimal and octal whole numbers. A text that does not begin with a
// number reads as 0; a CR ends the number. Raises 6 (overflow) for a number out of range.
double Val(QStringView text);

// True when the whole text (blanks around it allowed) is a number; `value` receives it.
bool IsNumeric(QStringView text, double* value = nullptr);

// Rounds halves to the even neighbour, as the run-time's CInt and CLng do.
double roundHalfEven(double x);

// CInt: rounds halves to even; raises 6 (overflow) outside -32768..32767.
std::int16_t CInt(double x);
// CLng: rounds halves to even; raises 6 outside the 32-bit range.
std::int32_t CLng(double x);
// CInt of a text: the text must be numeric (13, type mismatch, otherwise).
std::int16_t CInt(QStringView text);

// Format(value, pattern) for number patterns made of '#' and '0' with an optional '.', such as
// "##0" or "0.00". A value that is not numeric comes back unchanged. Numbers round halves away
// from zero, as the run-time's Format does.
QString Format(QStringView value, QStringView pattern);
QString Format(double value, QStringView pattern);

// The general date/time form: "M/d/yy h:mm:ss AM" (the date alone when the time is midnight).
QString generalDate(const QDateTime& when);
// The time line text of now.
QString Now();

// Str-like decimal text of a whole number, without the leading blank.
QString decimal(long long n);

} // namespace vb

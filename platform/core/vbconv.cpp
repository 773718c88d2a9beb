/*
 * Implements the run-time's text-to-number reading, its rounding conversions, a '#'/'0' number
 * formatter and the general date text. Val and IsNumeric share one scanner, parseNumber, and
 * differ in its blank rule. Val skips blanks inside the number and reads only a prefix; IsNumeric
 * skips none inside but requires the whole text to be used. CInt of a text goes through IsNumeric
 * and then the numeric CInt. Format of a text falls back to the text itself when it is not
 * numeric.
 */
#include "platform/core/vbconv.h"

#include "platform/core/vberror.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace vb {

namespace {
// The blanks IsNumeric allows around a number; unlike Val's set, it includes CR.
bool isSkippable(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Parses a number at the start of `text` after blanks. Returns the number of characters used
// (0 if none) and the value; `overflow` is set when the number is out of range. Val (which
// skips inner blanks) skips blanks, tabs and line feeds only: a CR ends the number.
qsizetype parseNumber(QStringView text, double& value, bool skipInnerBlanks, bool& overflow) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    overflow = false;
    auto blank = [&](QChar c) { return skipInnerBlanks ? c == u' ' || c == u'\t' || c == u'\n' : isSkippable(c); };
    auto skip = [&] {
        while (i < n && blank(text[i]))
            ++i;
    };
    skip();
    value = 0;
    // An '&' needs at least one more character; an '&' with any other letter falls through to the
    // decimal scan, where it is no digit, so 0 characters are used.
    if (i + 1 < n && text[i] == u'&') {
        const QChar kind = text[i + 1].toUpper();
        int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base) {
            qsizetype j = i + 2;
            quint64 acc = 0;
            qsizetype digits = 0;
            // The loop stops at the first character that is not a digit of the base, so "&O19"
            // reads as 1.
            while (j < n) {
                const int d = text[j].isDigit() ? text[j].digitValue()
                              : (base == 16 && text[j].toUpper() >= u'A' && text[j].toUpper() <= u'F')
                                  ? text[j].toUpper().unicode() - u'A' + 10
                                  : -1;
                if (d < 0 || d >= base)
                    break;
                acc = acc * quint64(base) + quint64(d);
                // Past 32 bits the value keeps only its low 32 bits and overflow is flagged, so
                // Val raises 6 and IsNumeric returns false.
                if (acc > 0xFFFFFFFFull) {
                    overflow = true;
                    acc &= 0xFFFFFFFFull;
                }
                ++digits;
                ++j;
            }
            if (!digits)
                return 0;
            // Like the run-time: up to 4 hex digits is an Integer, more a Long (both signed).
            if (acc <= 0xFFFF && digits <= (base == 16 ? 4 : 6))
                value = double(qint16(quint16(acc)));
            else
                value = double(qint32(quint32(acc)));
            return j;
        }
    }
    QString digits;
    bool any = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            digits += u'-';
        ++i;
        if (skipInnerBlanks)
            skip();
    }
    while (i < n) {
        if (text[i].isDigit() && text[i].unicode() < 128) {
            digits += text[i];
            any = true;
            ++i;
        } else if (skipInnerBlanks && blank(text[i])) {
            ++i;
        } else {
            break;
        }
    }
    if (i < n && text[i] == u'.') {
        digits += u'.';
        ++i;
        while (i < n) {
            if (text[i].isDigit() && text[i].unicode() < 128) {
                digits += text[i];
                any = true;
                ++i;
            } else if (skipInnerBlanks && blank(text[i])) {
                ++i;
            } else {
                break;
            }
        }
    }
    // A sign or a point alone, such as "-.", is no number.
    if (!any)
        return 0;
    qsizetype end = i;
    // An exponent is taken only when at least one digit follows, so "3E" stops before the E and
    // reads 3; "1.5D2" becomes "1.5e2", which is 150. Exponent digits never skip blanks.
    if (i < n && (text[i].toUpper() == u'E' || text[i].toUpper() == u'D')) {
        qsizetype j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            exp += text[j++];
        bool expDigits = false;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            exp += text[j++];
            expDigits = true;
        }
        if (expDigits) {
            digits += exp;
            end = j;
        }
    }
    bool ok = false;
    value = digits.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        // Qt refuses a number out of range; only a too-large one is an overflow, a tiny one is 0.
        overflow = std::isinf(value) || std::fabs(value) > 1.0;
        value = 0;
    }
    // `end` excludes an exponent letter that was not taken, so IsNumeric("3E") fails on the
    // trailing "E".
    return end;
}
} // namespace

double Val(QStringView text) {
    double v = 0;
    bool overflow = false;
    parseNumber(text, v, true, overflow);
    if (overflow)
        raise(errOverflow);
    // "-0" parses to -0.0, which compares equal to 0 and is replaced by +0.0.
    return v == 0 ? 0.0 : v; // no negative zero
}

bool IsNumeric(QStringView text, double* value) {
    double v = 0;
    bool overflow = false;
    // Without inner blanks, "1 2" stops after the 1, and the trailing check below then fails.
    qsizetype used = parseNumber(text, v, false, overflow);
    if (used == 0 || overflow)
        return false;
    while (used < text.size() && isSkippable(text[used]))
        ++used;
    if (used != text.size())
        return false;
    if (value)
        *value = v;
    return true;
}

// std::nearbyint follows the current rounding mode, which by default is to nearest with ties to
// even: 2.5 gives 2 and 3.5 gives 4.
double roundHalfEven(double x) { return std::nearbyint(x); }

std::int16_t CInt(double x) {
    const double r = std::nearbyint(x);
    // The negated test also rejects NaN. 32767.5 rounds to 32768 and overflows; -32768.5 rounds to
    // -32768 and fits.
    if (!(r >= -32768.0 && r <= 32767.0))
        raise(errOverflow);
    return std::int16_t(r);
}

std::int32_t CLng(double x) {
    const double r = std::nearbyint(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        raise(errOverflow);
    return std::int32_t(r);
}

std::int16_t CInt(QStringView text) {
    double v = 0;
    if (!IsNumeric(text, &v))
        raise(errTypeMismatch);
    return CInt(v);
}

QString Format(double value, QStringView pattern) {
    // Only the first '.' splits the pattern; minInt counts the '0's before it, maxFrac every '0'
    // and '#' after it, and minFrac the '0's after it. Other characters count for nothing.
    const qsizetype dot = pattern.indexOf(u'.');
    const QStringView intPart = dot < 0 ? pattern : pattern.left(dot);
    const QStringView fracPart = dot < 0 ? QStringView() : pattern.mid(dot + 1);
    const int minInt = int(intPart.count(u'0'));
    const int maxFrac = int(fracPart.count(u'0') + fracPart.count(u'#'));
    const int minFrac = int(fracPart.count(u'0'));
    const double scale = std::pow(10.0, maxFrac);
    // Half away from zero, with a little slack for binary fractions like 0.125 * 100.
    double scaled = std::fabs(value) * scale;
    // Example: 0.125 with "0.00" scales to 12.5, and 12.5 plus 0.5 plus the slack floors to 13,
    // giving "0.13".
    scaled = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled));
    const bool negative = value < 0;
    QString digits = QString::number(scaled, 'f', 0);
    // Padding keeps at least one integer digit: 13 with maxFrac 2 becomes "013", which splits into
    // "0" and "13".
    while (digits.size() <= maxFrac)
        digits.prepend(u'0');
    QString ip = digits.left(digits.size() - maxFrac);
    QString fp = digits.right(maxFrac);
    while (fp.size() > minFrac && fp.endsWith(u'0'))
        fp.chop(1);
    // Strip leading zeros beyond the pattern's minimum.
    while (ip.size() > minInt && ip.startsWith(u'0'))
        ip.remove(0, 1);
    while (ip.size() < minInt)
        ip.prepend(u'0');
    QString out = ip;
    // With "#.##", 3 gives "3." (a point with no digits), and 0.5 gives ".5" because '#' keeps no
    // leading zero.
    if (dot >= 0 && (!fp.isEmpty() || minFrac > 0))
        out += u'.' + fp;
    else if (dot >= 0 && fp.isEmpty() && maxFrac > 0)
        out += u'.';
    if (negative)
        out.prepend(u'-');
    return out;
}

QString Format(QStringView value, QStringView pattern) {
    double v = 0;
    if (!IsNumeric(value, &v))
        return value.toString();
    return Format(v, pattern);
}

QString generalDate(const QDateTime& when) {
    const QLocale c = QLocale::c();
    const QTime t = when.time();
    // The C locale keeps the month order and the AM/PM text independent of the user's locale; the
    // midnight test ignores milliseconds.
    const QString date = c.toString(when.date(), QStringLiteral("M/d/yy"));
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return date;
    return date + u' ' + c.toString(t, QStringLiteral("h:mm:ss AP"));
}

QString Now() { return generalDate(QDateTime::currentDateTime()); }

QString decimal(long long n) { return QString::number(n); }

} // namespace vb

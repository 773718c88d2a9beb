/*
 * Converts between Unicode text and one single-byte ANSI code page through a 256-entry table that
 * the constructor fills and both directions read. The shared system codec is built once from
 * VBSUITE_CODEPAGE. The free helpers add UTF-8 detection on input and, for file output, an encoder
 * that raises instead of writing '?'.
 */
#include "platform/core/codec.h"

#include "platform/core/vberror.h"

#include <QStringDecoder>

namespace vb {

namespace {
// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five holes map to the C1 controls,
// as the platform's own conversion does, so every byte round-trips.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

AnsiCodec::AnsiCodec(const QByteArray& name) : name_(name) {
    // The identity table is already Latin-1, so the Latin-1 branch returns without more work.
    for (int i = 0; i < 256; ++i)
        toUnicode_[i] = char16_t(i);
    const QByteArray lower = name.toLower();
    if (lower == "windows-1252" || lower == "cp1252" || lower.isEmpty()) {
        name_ = "windows-1252";
        for (int i = 0; i < 32; ++i)
            toUnicode_[0x80 + i] = kCp1252High[i];
        return;
    }
    if (lower == "iso-8859-1" || lower == "latin1")
        return;
    // Any other single-byte page: build the table through Qt's converters (ICU); a page Qt does
    // not know falls back to Windows-1252.
    QStringDecoder dec(name.constData());
    // An unknown page is replaced by a whole Windows-1252 codec, so name() reports the page
    // actually in use.
    if (!dec.isValid()) {
        *this = AnsiCodec("windows-1252");
        return;
    }
    // Each byte is decoded alone. A byte that yields no unit or several gets '?', and resetState
    // keeps a partial sequence from reaching the next byte.
    for (int i = 0; i < 256; ++i) {
        const char c = char(i);
        const QString s = dec.decode(QByteArrayView(&c, 1));
        toUnicode_[i] = s.size() == 1 ? char16_t(s.at(0).unicode()) : u'?';
        dec.resetState();
    }
}

const AnsiCodec& AnsiCodec::system() {
    static const AnsiCodec codec([] {
        const QByteArray env = qgetenv("VBSUITE_CODEPAGE");
        return env.isEmpty() ? QByteArray("windows-1252") : env;
    }());
    return codec;
}

QString AnsiCodec::decode(QByteArrayView bytes) const {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(toUnicode_[s[i]]);
    return out;
}

QByteArray AnsiCodec::encode(QStringView text) const {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    // When these slots map to themselves, a unit below 0x100 that fails the test below is taken as
    // unmappable without searching, as in Latin-1.
    const bool identityHigh = toUnicode_[0x80] == 0x80 && toUnicode_[0xFF] == 0xFF &&
                              toUnicode_[0xA0] == 0xA0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            d[i] = char(u);
            continue;
        }
        if (u < 0x100 && toUnicode_[u] == u) {
            d[i] = char(u);
            continue;
        }
        char mapped = '?';
        // Units are encoded one at a time, so the output is exactly as long as the input and a
        // surrogate pair becomes two '?'. Under Latin-1, U+00E9 took the branch above and became
        // 0xE9.
        if (!identityHigh || u >= 0x100) {
            for (int b = 0x80; b < 256; ++b) {
                if (toUnicode_[b] == u) {
                    mapped = char(b);
                    break;
                }
            }
        }
        d[i] = mapped;
    }
    return out;
}

QString fromUtf8OrAnsi(QByteArrayView bytes) {
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return fromAnsi(bytes);
}

QByteArray toAnsiStrict(QStringView text) {
    // Relies on toAnsi giving one byte per UTF-16 unit: a '?' in bytes[i] is an error only where
    // text[i] is not '?' itself. Only the first such character is reported.
    QByteArray bytes = toAnsi(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (bytes[i] != '?' || text[i] == u'?')
            continue;
        char32_t ch = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
        const QString hex = QString::number(quint32(ch), 16).toUpper().rightJustified(4, u'0');
        raise(errInvalidCall, QStringLiteral("Text contains a character that the code page cannot hold: '") +
                                  QString::fromUcs4(&ch, 1) + QStringLiteral("' (U+") + hex + QStringLiteral(")"));
    }
    return bytes;
}

} // namespace vb

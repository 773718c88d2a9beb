#pragma once
// The list box's sort key: an entry folded to one letter case, as UTF-8, so that keys compare
// byte by byte in the order the folded characters have.
#include <QChar>
#include <QString>

#include <string>

namespace fern {

// Appends `text` folded to one letter case, as UTF-8. Characters of a single-byte code page are
// all in the basic plane, so each one folds on its own.
inline void appendFoldedUtf8(std::string& out, const QString& text) {
    for (const QChar qc : text) {
        char16_t c = qc.unicode();
        if (c < 0x80) {
            out.push_back((c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : char(c));
            continue;
        }
        c = char16_t(QChar::toCaseFolded(char32_t(c)));
        if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace fern

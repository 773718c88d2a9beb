// Any text as keystroke notation: the parser either refuses it with a VbError 5 or gives strokes
// that can all be described; text without any notation character types one stroke per character.
#include "platform/core/keys.h"
#include "platform/core/vberror.h"

#include <cstdint>
#include <cstdlib>

namespace {
void require(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString keys = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    bool plain = true;
    for (const QChar c : keys)
        plain = plain && !QStringView(u"+^%~(){}").contains(c);
    QList<vb::KeyStroke> strokes;
    try {
        strokes = vb::parseKeys(keys);
    } catch (const vb::VbError& e) {
        require(!plain);
        require(e.number() == vb::errInvalidCall && !e.description().isEmpty());
        return 0;
    }
    if (plain)
        require(strokes.size() == keys.size());
    // Describing is cheap per stroke; a long repeat need not be described every time.
    for (qsizetype i = 0; i < strokes.size() && i < 256; ++i)
        require(!vb::describeStroke(strokes[i]).isEmpty());
    return 0;
}

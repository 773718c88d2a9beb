#include "tallowick32/core/block.h"

#include "platform/core/ports.h"
#include "platform/core/vbconv.h"
#include "platform/core/vberror.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tallowick {

int readCount(QStringView text, int upperLimit) {
    double v = 0;
    try {
        v = vb::Val(text);
    } catch (const vb::VbError&) {
        // A number too large for the run-time: clamped like any other count out of range.
        const QStringView t = text.trimmed();
        v = t.startsWith(u'-') ? -HUGE_VAL : HUGE_VAL;
    }
    if (std::isnan(v))
        return 0;
    // Beyond the 16-bit range the count is clamped rather than overflowing: the limits below
    // make any larger value meaningless anyway.
    const double r = std::clamp(vb::roundHalfEven(v), -32768.0, 32767.0);
    return std::min(int(r), upperLimit);
}

namespace {

struct Line {
    qsizetype start;
    qsizetype length;
};

// Text lines end at CR LF pairs only; a lone CR or LF stays inside its line.
std::vector<Line> splitAtCrLf(QStringView text) {
    std::vector<Line> lines;
    const qsizetype n = text.size();
    const char16_t* p = text.utf16();
    qsizetype start = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype cr = from < n ? text.indexOf(u'\r', from) : -1;
        if (cr < 0 || cr + 1 >= n) {
            lines.push_back({start, n - start});
            return lines;
        }
        if (p[cr + 1] == u'\n') {
            lines.push_back({start, cr - start});
            start = from = cr + 2;
        } else {
            from = cr + 1;
        }
    }
}

} // namespace

QString buildBlock(const BlockInputs& inputs, QStringView text) {
    const qsizetype feed = std::clamp(inputs.feed, 0, kFeedLimit);
    const qsizetype blank = std::clamp(inputs.blank, 0, kBlankLimit);
    const qsizetype width = std::clamp(inputs.length, 0, kLengthLimit);

    // First find the lines, so that the block's exact size is known and it is written once into
    // a buffer of that size.
    const std::vector<Line> lines = splitAtCrLf(text);
    const qsizetype framed = width + 4; // apostrophe, width, apostrophe, CR LF
    // A block beyond 2^31 characters is refused as out of memory rather than attempted.
    constexpr qsizetype maxSize = std::numeric_limits<int>::max();
    qsizetype size = feed * 2 + 2 * blank * framed;
    for (const Line& l : lines) {
        const qsizetype add = std::max(l.length, width) + 4;
        if (size > maxSize - add)
            vb::raise(vb::errOutOfMemory);
        size += add;
    }

    QString block(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(block.data());
    const char16_t* src = text.utf16();

    for (qsizetype i = 0; i < feed; ++i) {
        *out++ = u'\r';
        *out++ = u'\n';
    }
    char16_t* firstBlank = out;
    if (blank > 0) {
        *out++ = u'\'';
        out = std::fill_n(out, width, u' ');
        *out++ = u'\'';
        *out++ = u'\r';
        *out++ = u'\n';
        for (qsizetype i = 1; i < blank; ++i) {
            std::memcpy(out, firstBlank, size_t(framed) * sizeof(char16_t));
            out += framed;
        }
    }
    for (const Line& l : lines) {
        *out++ = u'\'';
        if (l.length)
            std::memcpy(out, src + l.start, size_t(l.length) * sizeof(char16_t));
        out += l.length;
        if (l.length < width)
            out = std::fill_n(out, width - l.length, u' ');
        *out++ = u'\'';
        *out++ = u'\r';
        *out++ = u'\n';
    }
    for (qsizetype i = 0; i < blank; ++i) {
        std::memcpy(out, firstBlank, size_t(framed) * sizeof(char16_t));
        out += framed;
    }
    Q_ASSERT(out == reinterpret_cast<char16_t*>(block.data()) + size);
    if (inputs.stay)
        block.truncate(size - 2);
    return block;
}

QString buildBlock(QStringView feedText, QStringView blankText, QStringView lengthText, bool stay,
                   QStringView text) {
    return buildBlock(BlockInputs{readCount(feedText, kFeedLimit), readCount(blankText, kBlankLimit),
                                  readCount(lengthText, kLengthLimit), stay},
                      text);
}

void Copy(QStringView feedText, QStringView blankText, QStringView lengthText, bool stay, QStringView text) {
    vb::ClipboardSetText(buildBlock(feedText, blankText, lengthText, stay, text));
}

} // namespace tallowick

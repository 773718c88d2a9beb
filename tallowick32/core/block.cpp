#include "tallowick32/core/block.h"

#include "platform/core/ports.h"
#include "platform/core/vbconv.h"
#include "platform/core/vberror.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Walks the text's lines one by one without storing them: the block is sized in a first walk and
// written in a second, so a text of many lines costs no memory beyond the block itself.
class LineWalker {
public:
    LineWalker(QStringView text, LineEnds ends) : text_(text), ends_(ends) {}

    bool next(QStringView* line) {
        if (done_)
            return false;
        const char16_t* p = text_.utf16();
        const qsizetype n = text_.size();
        for (qsizetype i = pos_; i < n; ++i) {
            const char16_t c = p[i];
            qsizetype endLength = 0;
            if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
                endLength = 2;
            else if (ends_ == LineEnds::Any && (c == u'\r' || c == u'\n'))
                endLength = 1;
            if (endLength) {
                *line = text_.sliced(pos_, i - pos_);
                pos_ = i + endLength;
                // A final line end closes the last line; only CR LF pairs open another.
                done_ = ends_ == LineEnds::Any && pos_ == n;
                return true;
            }
        }
        *line = text_.sliced(pos_);
        done_ = true;
        return true;
    }

private:
    QStringView text_;
    LineEnds ends_;
    qsizetype pos_ = 0;
    bool done_ = false;
};

[[noreturn]] void refuseSize() {
    vb::raise(vb::errOutOfMemory, blockSizeRefusal());
}

} // namespace

QString blockSizeRefusal() {
    return QStringLiteral("The comment block would be longer than %1 characters.")
        .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(kBlockSizeLimit));
}

QString buildBlock(const BlockInputs& inputs, QStringView text, LineEnds ends) {
    const qsizetype feed = std::clamp(inputs.feed, 0, kFeedLimit);
    const qsizetype blank = std::clamp(inputs.blank, 0, kBlankLimit);
    const qsizetype width = std::clamp(inputs.length, 0, kLengthLimit);

    // First the block's exact size, refused as soon as it passes the limit, then one pass that
    // writes it into a buffer of that size.
    const qsizetype framed = width + 4; // apostrophe, width, apostrophe, CR LF
    const qsizetype stayCut = inputs.stay ? 2 : 0;
    qsizetype size = feed * 2 + 2 * blank * framed;
    QStringView line;
    for (LineWalker lines(text, ends); lines.next(&line);) {
        size += std::max(line.size(), width) + 4;
        if (size - stayCut > kBlockSizeLimit)
            refuseSize();
    }
    if (size - stayCut > kBlockSizeLimit)
        refuseSize();

    QString block(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(block.data());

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
    for (LineWalker lines(text, ends); lines.next(&line);) {
        *out++ = u'\'';
        if (!line.isEmpty())
            std::memcpy(out, line.utf16(), size_t(line.size()) * sizeof(char16_t));
        out += line.size();
        if (line.size() < width)
            out = std::fill_n(out, width - line.size(), u' ');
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
                   QStringView text, LineEnds ends) {
    return buildBlock(BlockInputs{readCount(feedText, kFeedLimit), readCount(blankText, kBlankLimit),
                                  readCount(lengthText, kLengthLimit), stay},
                      text, ends);
}

void Copy(QStringView feedText, QStringView blankText, QStringView lengthText, bool stay, QStringView text) {
    vb::ClipboardSetText(buildBlock(feedText, blankText, lengthText, stay, text));
}

} // namespace tallowick

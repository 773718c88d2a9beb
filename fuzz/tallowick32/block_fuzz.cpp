// Any count texts and any text: the comment block matches one put together the plain way, line by
// line. Input: a flags byte (bit 0 "stay"), then the feed, blank and length texts each ended by a
// NUL byte, then the text (all UTF-8).
#include "platform/core/vberror.h"
#include "tallowick32/core/block.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
void require(bool condition) {
    if (!condition)
        std::abort();
}

QString expectedBlock(int feed, int blank, int length, bool stay, const QString& text) {
    feed = std::clamp(feed, 0, tallowick::kFeedLimit);
    blank = std::clamp(blank, 0, tallowick::kBlankLimit);
    length = std::clamp(length, 0, tallowick::kLengthLimit);
    const QString frame = u'\'' + QString(length, u' ') + QStringLiteral("'\r\n");
    QString out = QStringLiteral("\r\n").repeated(feed) + frame.repeated(blank);
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        out += u'\'' + line + QString(std::max<qsizetype>(0, length - line.size()), u' ') + QStringLiteral("'\r\n");
    out += frame.repeated(blank);
    if (stay)
        out.chop(2);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool stay = data[0] & 1;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    QString fields[3];
    qsizetype at = 0;
    for (QString& field : fields) {
        const qsizetype nul = rest.indexOf('\0', at);
        const qsizetype end = nul < 0 ? rest.size() : nul;
        field = QString::fromUtf8(rest.mid(at, end - at));
        at = std::min(end + 1, rest.size());
    }
    const QString text = QString::fromUtf8(rest.mid(at));

    const int feed = tallowick::readCount(fields[0], tallowick::kFeedLimit);
    const int blank = tallowick::readCount(fields[1], tallowick::kBlankLimit);
    const int length = tallowick::readCount(fields[2], tallowick::kLengthLimit);
    require(feed >= -32768 && feed <= tallowick::kFeedLimit);
    require(blank >= -32768 && blank <= tallowick::kBlankLimit);
    require(length >= -32768 && length <= tallowick::kLengthLimit);

    QString block;
    try {
        block = tallowick::buildBlock(fields[0], fields[1], fields[2], stay, text);
    } catch (const vb::VbError&) {
        return 0; // a block too large to build is refused as out of memory
    }
    require(block == expectedBlock(feed, blank, length, stay, text));
    return 0;
}

// Any bytes as a snippet file: reading gives line 1 as the name, line 2 as the description and
// every line from the fourth on as the code (lines end at CR LF, CR or LF), and saving what was
// read and reading it again gives the same snippet.
// Built with SNIPPET_AT_BOUNDARY, a long first line comes before the bytes so that their line ends
// fall around the reader's buffer boundary (the first byte places them); such files are slow to
// check, so that is a target of its own.
// Saving syncs each file: run with TMPDIR on a memory file system (/dev/shm) for speed.
#include "platform/core/codec.h"
#include "platform/core/ports.h"
#include "platform/core/textfile.h"
#include "platform/core/vberror.h"
#include "sorrelbin/core/snippets.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
void require(bool condition) {
    if (!condition)
        std::abort();
}

// Answers every message with its first button (Yes to "replace the file?"), silently.
class QuietMessages final : public vb::MessageBoxPort {
public:
    int show(const vb::MessageRequest& r) override {
        switch (r.buttons()) {
        case vb::vbOKCancel: return vb::vbOK;
        case vb::vbAbortRetryIgnore: return vb::vbAbort;
        case vb::vbYesNoCancel:
        case vb::vbYesNo: return vb::vbYes;
        case vb::vbRetryCancel: return vb::vbRetry;
        default: return vb::vbOK;
        }
    }
};

const QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    static QuietMessages messages;
    static const bool installed = [] {
        vb::installPorts(vb::Ports{&messages, nullptr, nullptr, nullptr, nullptr, nullptr});
        return true;
    }();
    (void)installed;
    return dir;
}

#ifdef SNIPPET_AT_BOUNDARY
// The reader's own buffer size: a line end near this offset crosses a buffer boundary.
constexpr qsizetype kReaderChunk = 256 * 1024;
#endif

// Lines end at CR LF, CR or LF; an end at the very end of the file starts no further line.
// (Qt's own searches keep this quick on the long padded lines.)
QList<QByteArray> splitLines(const QByteArray& b) {
    QList<QByteArray> lines;
    qsizetype i = 0;
    qsizetype cr = -2;
    qsizetype lf = -2;
    while (i < b.size()) {
        if (cr != -1 && cr < i)
            cr = b.indexOf('\r', i);
        if (lf != -1 && lf < i)
            lf = b.indexOf('\n', i);
        const qsizetype j = std::min(cr < 0 ? b.size() : cr, lf < 0 ? b.size() : lf);
        lines.append(b.mid(i, j - i));
        i = (j == cr && j + 1 == lf) ? j + 2 : j + 1;
    }
    return lines;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    require(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    require(f.write(bytes) == bytes.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#ifdef SNIPPET_AT_BOUNDARY
    if (size == 0)
        return 0;
    constexpr bool padded = true;
    QByteArray bytes(kReaderChunk - 8 + (data[0] & 0x0F), 'x');
    bytes.append(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
#else
    constexpr bool padded = false;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
#endif

    const QTemporaryDir& dir = scratch();
    const QString readPath = dir.filePath(QStringLiteral("read.txt"));
    const QString savePath = dir.filePath(QStringLiteral("save.txt"));
    writeBytes(readPath, bytes);

    QString name, description, code;
    const QList<QByteArray> lines = splitLines(bytes);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == 0)
            name = vb::fromAnsi(lines[i]);
        else if (i == 1)
            description = vb::fromAnsi(lines[i]);
        else if (i >= 3)
            code += vb::fromAnsi(lines[i]) + QStringLiteral("\r\n");
    }

    sorrelbin::Snippets first;
    first.SnippetPath = readPath;
    first.ReadSnippet();
    if (!first.succeeded())
        return 0; // a file error, reported through the message port
    require(first.SnippetLoaded == 1);
    require(first.SnippetName == name && first.SnippetDescription == description && first.SnippetCode == code);
    require(vb::readWholeFile(readPath) == bytes); // reading leaves the file as it was
    if constexpr (padded)
        return 0; // saving has no buffer boundary to cross

    first.SnippetPath = savePath;
    first.WriteSnippet();
    if (!first.succeeded())
        return 0;
    sorrelbin::Snippets again;
    again.SnippetPath = savePath;
    again.ReadSnippet();
    if (!again.succeeded())
        return 0;
    require(again.SnippetName == name && again.SnippetDescription == description && again.SnippetCode == code);
    return 0;
}

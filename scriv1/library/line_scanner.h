#pragma once
// Reads a library file's lines without copying them: each line is a view into a large buffer,
// valid until the next call. A line ends at CR LF, a lone CR or a lone LF, as LineReader reads.
// Kept beside vb::LineReader because seek() finds a key line by searching the whole buffer at
// once and hands the passed-over bytes on in spans, which a line-at-a-time reader cannot match.
#include "platform/core/bytesearch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

namespace scriv1 {

// Opens a library for reading: only a regular file, so that a FIFO or a device is refused (75)
// instead of waited on. Returns the descriptor; raises the run-time's file errors.
int openLibraryForReading(const QString& path);

class LineScanner {
public:
    // Opens `path` and reads from byte `from` on, which must start a line; raises the run-time's
    // file errors (53, 76, 70 ..., 75 for anything but a regular file, never waited on).
    explicit LineScanner(const QString& path, qint64 from = 0);
    // The size of each read (tests make it tiny so that lines cross reads everywhere). The default
    // stays under the allocator's threshold for mapping fresh memory, so every scanner reuses warm
    // heap pages: faulting in new pages costs more than the extra reads.
    static constexpr qsizetype kDefaultReadSize = 96 * 1024;
    static void setReadSize(qsizetype bytes);
    ~LineScanner();
    LineScanner(const LineScanner&) = delete;
    LineScanner& operator=(const LineScanner&) = delete;

    // The next line without its end in `line`, and with it in `raw`; false at the end of the file.
    bool next(QByteArrayView& line, QByteArrayView& raw);
    bool next(QByteArrayView& line) {
        QByteArrayView raw;
        return next(line, raw);
    }
    // As next(), but raises 62 (input past end of file) at the end.
    QByteArrayView require();
    // The byte offset in the file of the next line to be read.
    qint64 position() const { return base_ + start_; }

    // When at least this much of the file is left, occurrences() reads it in two halves at once.
    static constexpr qint64 kDefaultSplitSearch = qint64(4) << 20;
    static void setSplitSearchSize(qint64 bytes);
    // Whether so much of the file is left that occurrences() pays.
    bool worthSplitting() const;
    // Every offset from the next line on where `needle` begins, in order, found by two threads
    // reading one half of the rest each. Raises the file errors of a failed read.
    std::vector<qint64> occurrences(QByteArrayView needle) const;
    // Reads on from the start of the line that holds byte `offset`, which must not come before
    // the next line.
    void moveToLineOf(qint64 offset);

    // Moves on to the next line that holds `needle` and passes `accept(line, offsetOfNeedle)`,
    // reading it as next() does. The bytes of the lines passed over go to `skipped` in spans, as
    // they stand. Far faster than a line-by-line walk on large files; false at the end of the file.
    template <class Accept, class Skipped>
    bool seek(QByteArrayView needle, Accept&& accept, Skipped&& skipped, QByteArrayView& line,
              QByteArrayView& raw);

private:
    bool fill(); // reads more; false when nothing more came
    static const char* lastLineEnd(const char* from, const char* to);
    static const char* firstLineEnd(const char* from, const char* to);
    QString path_;
    int fd_ = -1;
    QByteArray buffer_;
    qint64 base_ = 0;     // file offset of buffer_[0]
    qsizetype start_ = 0; // first unread byte
    qsizetype end_ = 0;   // one past the last byte read
    bool eof_ = false;
};

template <class Accept, class Skipped>
bool LineScanner::seek(QByteArrayView needle, Accept&& accept, Skipped&& skipped, QByteArrayView& line,
                       QByteArrayView& raw) {
    // The buffer always begins at the start of a line; `searchRel` is where to look next,
    // counted from start_.
    qsizetype searchRel = 0;
    for (;;) {
        const char* base = buffer_.constData();
        const qsizetype from = start_ + searchRel;
        const char* hit = from < end_ ? vb::findBytes(base + from, size_t(end_ - from), needle.data(),
                                                      size_t(needle.size()))
                                      : nullptr;
        if (!hit) {
            if (!eof_) {
                // Pass over the whole lines read so far; a LF always ends a line.
                const char* lf =
                    static_cast<const char*>(::memrchr(base + start_, '\n', size_t(end_ - start_)));
                if (lf) {
                    const qsizetype cut = lf - base + 1;
                    skipped(QByteArrayView(base + start_, cut - start_));
                    start_ = cut;
                }
                searchRel = std::max<qsizetype>(0, end_ - start_ - needle.size() + 1);
                if (fill())
                    continue;
            }
            skipped(QByteArrayView(buffer_.constData() + start_, end_ - start_));
            start_ = end_;
            return false;
        }
        const qsizetype q = hit - base;
        const char* ls = lastLineEnd(base + start_, hit);
        const qsizetype lineStart = ls ? ls - base + 1 : start_;
        const char* le = firstLineEnd(hit, base + end_);
        if (!le && !eof_) {
            // The line goes on past what was read: read more and look at it again.
            skipped(QByteArrayView(base + start_, lineStart - start_));
            searchRel = q - lineStart;
            start_ = lineStart;
            fill();
            continue;
        }
        const qsizetype lineEnd = le ? le - base : end_;
        if (!accept(QByteArrayView(base + lineStart, lineEnd - lineStart), q - lineStart)) {
            searchRel = q - start_ + 1;
            continue;
        }
        skipped(QByteArrayView(base + start_, lineStart - start_));
        start_ = lineStart;
        return next(line, raw);
    }
}

} // namespace scriv1

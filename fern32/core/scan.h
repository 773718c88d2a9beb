#pragma once
// The command-line forms' reading: the same lines, entries and views as ProcedureParser, read
// front to back in large reads through one reused buffer, with line ends found a block of bytes
// at a time. Only the lines that are shown are decoded, straight to UTF-8.
#include "fern32/core/parser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace fern {

// The lines of a file as LineReader splits them (CR, LF or CR LF ends each; a last line without
// an end counts), without copying them.
class LineScanner {
public:
    // Opens `path` as LineReader does (only regular files; the run-time's errors).
    explicit LineScanner(const QString& path);
    ~LineScanner();
    LineScanner(const LineScanner&) = delete;
    LineScanner& operator=(const LineScanner&) = delete;

    // The next line without its end; `line` stays valid until the next call. False at the end.
    // Raises 7 for a line longer than memory holds, and the file errors of a failed read.
    bool next(QByteArrayView& line);
    // As next(), but passes over the lines whose first byte is not S, P or F (in either case):
    // those lines are never looked at one by one.
    bool nextFromSpf(QByteArrayView& line);
    // The file's size when it was opened.
    qint64 fileSize() const { return fileSize_; }

private:
    bool fill(); // reads more after the unread bytes; false when nothing more came

    QString path_;
    int fd_ = -1;
    qint64 fileSize_ = 0;
    std::unique_ptr<char[]> buffer_;
    qsizetype capacity_ = 0;
    qsizetype size_ = 0;   // bytes held in buffer_
    qsizetype cursor_ = 0; // next unread byte
    bool eof_ = false;
};

// Takes the output in pieces; may raise to stop.
using ListSink = std::function<void(QByteArrayView)>;

// The entries as the sorted list box shows them, as UTF-8 with LF after each, handed to `write`
// in pieces once the whole file has been read. Raises what the reading raises, before writing
// anything.
void listEntriesUtf8(const QString& path, const ParserOptions& options, const ListSink& write);
QByteArray listEntriesUtf8(const QString& path, const ParserOptions& options);

// The pane's text after selecting `entry`, as UTF-8. A view that stops on an error leaves in
// `pane` what it had shown so far, then raises.
void showEntryUtf8(const QString& path, const QString& entry, const ParserOptions& options, QByteArray& pane);

} // namespace fern

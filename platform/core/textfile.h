#pragma once
// Sequential text files in the ANSI code page, as the run-time's numbered files behave:
// Line Input ends a line at CR LF, a lone CR or (on this platform) a lone LF; Print ends lines
// with CR LF. Errors are raised as VbError with the run-time's numbers.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

namespace vb {

// Reads a file line by line with its own buffer; knows the byte offset of every line it returns.
class LineReader {
public:
    // Opens `path` for input; raises 53, 76, 70, 75 ... when it cannot (75 for a FIFO, a device
    // or a folder, which are never opened).
    explicit LineReader(const QString& path);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // True when no byte is left to read (the run-time's EOF).
    bool atEnd();
    // Reads one line without its end. Raises 62 (input past end of file) at the end.
    QString readLine();
    // Reads one line as raw bytes; false at the end.
    bool readRawLine(QByteArray& line);
    // The same without a copy: `line` views the reader's buffer and stays valid only until the
    // next call on the reader.
    bool readRawLine(QByteArrayView& line);
    // Byte offset of the first byte of the line returned last (-1 before any read).
    qint64 lineOffset() const { return lineOffset_; }
    // Byte position of the next read (the run-time's Seek, 0-based).
    qint64 pos() const { return bufferPos_ + qint64(cursor_); }
    // Moves the next read to byte position `position` (0-based).
    void seek(qint64 position);
    qint64 size() const;
    const QString& path() const { return path_; }

    // Reads a whole file's lines (a convenience for small files).
    static QStringList readAllLines(const QString& path);

private:
    bool fill();
    QString path_;
    int fd_ = -1;
    QByteArray buffer_;
    qsizetype cursor_ = 0;  // next unread byte in buffer_
    qint64 bufferPos_ = 0;  // file position of buffer_[0]
    qint64 lineOffset_ = -1;
    bool eof_ = false;      // nothing more to read from the descriptor
};

// Writes text in the ANSI code page. Print-style lines end with CR LF.
class LineWriter {
public:
    enum class Mode { Output, Append };
    // Opens (creating or truncating for Output) `path`; raises the run-time's file errors (75 for
    // anything but a regular file).
    LineWriter(const QString& path, Mode mode = Mode::Output);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Text the code page cannot hold raises 5 naming its first such character (toAnsiStrict).
    void writeLine(const QString& line); // line + CR LF
    void write(const QString& text);     // as it stands
    void writeRaw(const QByteArray& bytes);
    // Flushes and closes; raises on a failed write (disk full ...). Called by the destructor
    // too, which swallows errors, so call it where a failure must be seen.
    void close();

private:
    void flush();
    QString path_;
    int fd_ = -1;
    QByteArray pending_;
};

// Writes `bytes` to `path` atomically through a FileRewrite (userfile.h): a uniquely named file
// beside it, synced, given the old file's mode, renamed over it. Raises the run-time's file errors
// (a read-only or non-regular target is refused); the old file is untouched on failure. It takes
// no lock: a caller that reads, checks and writes holds a FileLock of `path` around all three.
void writeFileAtomically(const QString& path, const QByteArray& bytes);
// Opens a regular file with ::open `flags` and returns its descriptor, never waiting on a FIFO or a
// device (refused with 75); raises the run-time's file errors.
int openRegularFile(const QString& path, int flags);
// Reads a whole file; raises the run-time's file errors (75 for anything but a regular file).
QByteArray readWholeFile(const QString& path);
// Deletes a file (the run-time's Kill); raises 53 when it does not exist.
void killFile(const QString& path);

} // namespace vb

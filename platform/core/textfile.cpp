/*
 * Opens only regular files and moves their bytes to and from ANSI text. LineReader keeps a buffer
 * of file bytes, a cursor into it and the buffer's file position; it refills in 256 KiB chunks and
 * splits lines at CR LF, a lone CR or a lone LF. LineWriter gathers encoded text in a pending
 * buffer and writes it once a chunk's worth waits, or at close. readWholeFile grows a single
 * buffer chunk by chunk, and writeFileAtomically hands the work to FileRewrite.
 */
#include "platform/core/textfile.h"

#include "platform/core/codec.h"
#include "platform/core/userfile.h"
#include "platform/core/vberror.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb {

namespace {
// This is the size of each read, and also the pending size at which a LineWriter writes out.
constexpr qsizetype kChunk = 256 * 1024;

// Grows a buffer by doubling, so reading a long line or a large file copies it a few times at
// most, not once per chunk.
void growFor(QByteArray& buffer, qsizetype size) {
    // Example: with a capacity of 512 KiB, a request for 768 KiB reserves 1 MiB, and the next two
    // chunks then fit without copying.
    if (size > buffer.capacity())
        buffer.reserve(std::max(size, buffer.capacity() * 2));
}

void writeAllOrRaise(int fd, const char* data, qsizetype size, const QString& path) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop carries on from where it stopped and
        // retries after EINTR.
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseFileError(errno, path);
        }
        data += n;
        size -= n;
    }
}
} // namespace

// Only regular files are opened: a FIFO or a device would block the tool or never end.
int openRegularFile(const QString& path, int flags) {
    if (path.isEmpty())
        raise(errBadFileName);
    requireRegularFile(path);
    const QByteArray native = path.toLocal8Bit();
    int fd;
    do {
        // Not waiting for a writer even when a FIFO took the file's place since the check.
        fd = ::open(native.constData(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        raiseFileError(errno, path);
    // The descriptor is checked again because the file may have been replaced since
    // requireRegularFile. Once it is known to be a regular file, O_NONBLOCK is cleared so that
    // later reads and writes wait as usual.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // If the path now names a non-regular file, this raises its precise description; otherwise
        // the plain 75 below is raised.
        requireRegularFile(path);
        raise(errPathFileAccess);
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

LineReader::LineReader(const QString& path) : path_(path) { fd_ = openRegularFile(path, O_RDONLY); }

LineReader::~LineReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Returns true only when new bytes arrived. Consumed bytes are dropped and their count is added to
// bufferPos_, so pos() keeps the same file offset. Example: cursor_ 100 in a buffer at file
// position 0 becomes bufferPos_ 100 and cursor_ 0.
bool LineReader::fill() {
    if (eof_)
        return false;
    // Keep the unread tail, append a new chunk.
    if (cursor_ > 0) {
        bufferPos_ += cursor_;
        buffer_.remove(0, cursor_);
        cursor_ = 0;
    }
    const qsizetype old = buffer_.size();
    try {
        growFor(buffer_, old + kChunk);
        buffer_.resize(old + kChunk);
    } catch (const std::bad_alloc&) {
        // A line longer than memory holds: the run-time's error, not an abort.
        raise(errOutOfMemory);
    }
    ssize_t n;
    do {
        n = ::read(fd_, buffer_.data() + old, size_t(kChunk));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        buffer_.resize(old);
        raiseFileError(errno, path_);
    }
    buffer_.resize(old + n);
    // After a zero read, fill never touches the descriptor again until seek clears eof_.
    if (n == 0)
        eof_ = true;
    return n > 0;
}

bool LineReader::atEnd() {
    if (cursor_ < buffer_.size())
        return false;
    return !fill();
}

bool LineReader::readRawLine(QByteArrayView& line) {
    if (atEnd())
        return false;
    lineOffset_ = pos();
    qsizetype scanFrom = cursor_;
    for (;;) {
        // base is taken again on each pass because fill can move buffer_. rel keeps the scan
        // position relative to cursor_ across a refill.
        const char* base = buffer_.constData();
        const qsizetype size = buffer_.size();
        qsizetype i = scanFrom;
        while (i < size && base[i] != '\r' && base[i] != '\n')
            ++i;
        if (i < size) {
            // A CR as the last buffered byte may be the first half of CR LF, so the next chunk is
            // read before the line is ended.
            if (base[i] == '\r' && i + 1 == size && !eof_) {
                // A CR at the end of the buffer: look at the next byte before deciding.
                const qsizetype rel = i - cursor_;
                fill();
                scanFrom = cursor_ + rel;
                // Nothing followed the CR, so the file ended there: the line stops at the CR and
                // the cursor moves past it.
                if (scanFrom + 1 >= buffer_.size()) {
                    line = QByteArrayView(buffer_.constData() + cursor_, rel);
                    cursor_ = scanFrom + 1;
                    return true;
                }
                continue;
            }
            line = QByteArrayView(base + cursor_, i - cursor_);
            qsizetype next = i + 1;
            // CR LF counts as one line end; an LF followed by a CR ends two lines, the second one
            // empty.
            if (base[i] == '\r' && next < size && base[next] == '\n')
                ++next;
            cursor_ = next;
            return true;
        }
        const qsizetype rel = size - cursor_;
        // At end of file the unterminated rest becomes the last line; an empty file never gets
        // here because atEnd already returned true.
        if (!fill()) {
            line = QByteArrayView(buffer_.constData() + cursor_, buffer_.size() - cursor_);
            cursor_ = buffer_.size();
            return true;
        }
        scanFrom = cursor_ + rel;
    }
}

bool LineReader::readRawLine(QByteArray& line) {
    QByteArrayView view;
    if (!readRawLine(view))
        return false;
    line = view.toByteArray();
    return true;
}

QString LineReader::readLine() {
    QByteArrayView raw;
    if (!readRawLine(raw))
        raise(errInputPastEnd);
    return fromAnsi(raw);
}

void LineReader::seek(qint64 position) {
    if (position < 0)
        raise(errBadRecordNumber);
    // A position inside the buffered bytes, including their end, only moves the cursor. Example: a
    // buffer at 1000 holding 500 bytes, seek(1200) sets cursor_ to 200. Any other position seeks
    // the descriptor and drops the buffer.
    if (position >= bufferPos_ && position <= bufferPos_ + buffer_.size()) {
        cursor_ = qsizetype(position - bufferPos_);
        return;
    }
    if (::lseek(fd_, position, SEEK_SET) < 0)
        raiseFileError(errno, path_);
    buffer_.clear();
    cursor_ = 0;
    bufferPos_ = position;
    eof_ = false;
}

qint64 LineReader::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return 0;
    return qint64(st.st_size);
}

QStringList LineReader::readAllLines(const QString& path) {
    LineReader r(path);
    QStringList out;
    QByteArrayView raw;
    while (r.readRawLine(raw))
        out.append(fromAnsi(raw));
    return out;
}

LineWriter::LineWriter(const QString& path, Mode mode) : path_(path) {
    fd_ = openRegularFile(path, O_WRONLY | O_CREAT | (mode == Mode::Append ? O_APPEND : O_TRUNC));
}

LineWriter::~LineWriter() {
    try {
        close();
    } catch (const VbError&) {
    }
}

void LineWriter::writeLine(const QString& line) {
    pending_ += toAnsiStrict(line);
    pending_ += "\r\n";
    if (pending_.size() >= kChunk)
        flush();
}

void LineWriter::write(const QString& text) {
    pending_ += toAnsiStrict(text);
    if (pending_.size() >= kChunk)
        flush();
}

void LineWriter::writeRaw(const QByteArray& bytes) {
    pending_ += bytes;
    if (pending_.size() >= kChunk)
        flush();
}

void LineWriter::flush() {
    if (fd_ < 0 || pending_.isEmpty())
        return;
    // pending_ is emptied before the write, so bytes whose write failed are not tried again by
    // close.
    const QByteArray data = std::exchange(pending_, {});
    writeAllOrRaise(fd_, data.constData(), data.size(), path_);
}

void LineWriter::close() {
    if (fd_ < 0)
        return;
    const int fd = fd_;
    try {
        flush();
    } catch (...) {
        fd_ = -1;
        ::close(fd);
        throw;
    }
    fd_ = -1;
    if (::close(fd) != 0)
        raiseFileError(errno, path_);
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    FileRewrite rewrite(path);
    rewrite.write(bytes);
    rewrite.commit();
}

QByteArray readWholeFile(const QString& path) {
    QByteArray all;
    const int fd = openRegularFile(path, O_RDONLY);
    for (;;) {
        const qsizetype old = all.size();
        try {
            growFor(all, old + kChunk);
            all.resize(old + kChunk);
        } catch (const std::bad_alloc&) {
            ::close(fd);
            raise(errOutOfMemory);
        }
        ssize_t n = ::read(fd, all.data() + old, size_t(kChunk));
        // An interrupted read gives back the chunk just added, and the next pass adds it again.
        if (n < 0 && errno == EINTR) {
            all.resize(old);
            continue;
        }
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            raiseFileError(e, path);
        }
        all.resize(old + n);
        if (n == 0)
            break;
    }
    ::close(fd);
    return all;
}

void killFile(const QString& path) {
    if (path.isEmpty())
        raise(errBadFileName);
    // unlink removes the directory entry itself, so a symbolic link is removed, not its target;
    // its errno becomes the run-time's error.
    if (::unlink(path.toLocal8Bit().constData()) != 0)
        raiseFileError(errno, path);
}

} // namespace vb

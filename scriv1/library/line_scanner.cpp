/*
 * Reads library lines out of one growing buffer and searches the rest of the file for a byte
 * string with two threads. next() and fill() share start_, end_ and base_: fill() slides the
 * unread tail to the buffer's front and raises base_ by as much, so position() stays put while
 * every view handed out earlier becomes invalid. occurrences() and moveToLineOf() read with pread,
 * which leaves the descriptor's position alone. moveToLineOf() then seeks the descriptor and
 * empties the buffer, so that next() goes on from the found line. The read size and the split
 * threshold are shared by every scanner.
 */
#include "scriv1/library/line_scanner.h"

#include "platform/core/userfile.h"
#include "platform/core/vberror.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace scriv1 {

namespace {
// Shared by every scanner: a change reaches the buffers of scanners made after it and every later
// findAllIn search.
qsizetype g_chunk = LineScanner::kDefaultReadSize;
qint64 g_splitSearch = LineScanner::kDefaultSplitSearch;

// Repeats the read only when a signal interrupted it; a short read is returned as it came, and -1
// with errno on failure.
ssize_t preadFully(int fd, char* into, size_t size, qint64 at) {
    for (;;) {
        const ssize_t n = ::pread(fd, into, size, off_t(at));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Zero when fstat fails: worthSplitting() then says no, and occurrences() puts its middle at
// `from`, so the second thread searches everything.
qint64 fileSize(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
}

// The offsets in [from, to) where `needle` begins, reading on past `to` for the needle's tail.
void findAllIn(int fd, const QString& path, qint64 from, qint64 to, QByteArrayView needle,
               std::vector<qint64>& found) {
    // An occurrence may start in the last needle-size-minus-one bytes of a read and end in the
    // next read; those bytes are carried over. For "Start=" (6 bytes), 5 are carried.
    const qsizetype keep = needle.size() - 1;
    QByteArray buffer(g_chunk + keep, Qt::Uninitialized);
    qsizetype held = 0; // bytes at the front carried over from the previous read
    qint64 at = from;   // file offset of buffer[0]
    for (;;) {
        const ssize_t n = preadFully(fd, buffer.data() + held, size_t(g_chunk), at + held);
        if (n < 0)
            vb::raiseFileError(errno, path);
        const qsizetype size = held + n;
        const char* base = buffer.constData();
        for (qsizetype i = 0; i + needle.size() <= size;) {
            const char* hit = vb::findBytes(base + i, size_t(size - i), needle.data(), size_t(needle.size()));
            if (!hit)
                break;
            const qint64 offset = at + (hit - base);
            // Hits come in rising order, so the first at or past `to` ends the search. A hit that
            // starts before `to` is kept even when it runs past it, which is how the first half
            // catches a needle split at the middle.
            if (offset >= to)
                return;
            found.push_back(offset);
            i = hit - base + 1;
        }
        // Every occurrence not yet checked starts at or after at + size - keep; once that is at or
        // past `to`, none of them counts. n == 0 is the end of the file.
        if (n == 0 || at + size - keep >= to)
            return;
        // The last bytes may begin an occurrence that the next read completes.
        const qsizetype carry = std::min(keep, size);
        std::memmove(buffer.data(), base + size - carry, size_t(carry));
        at += size - carry;
        held = carry;
    }
}
} // namespace

void LineScanner::setSplitSearchSize(qint64 bytes) {
    g_splitSearch = bytes;
}

bool LineScanner::worthSplitting() const {
    return fileSize(fd_) - position() >= g_splitSearch && std::thread::hardware_concurrency() > 1;
}

std::vector<qint64> LineScanner::occurrences(QByteArrayView needle) const {
    if (needle.isEmpty())
        return {};
    const qint64 from = position();
    // The first thread takes [from, middle), the other [middle, end); from 100 in a file of 1200
    // bytes gives middle 650. Every first-half offset is below middle, so appending the second
    // list keeps the whole in order.
    const qint64 middle = from + std::max<qint64>(0, fileSize(fd_) - from) / 2;
    std::vector<qint64> first, second;
    std::exception_ptr secondError;
    // One descriptor for both: pread keeps no shared position.
    std::thread other([&] {
        try {
            findAllIn(fd_, path_, middle, std::numeric_limits<qint64>::max(), needle, second);
        } catch (...) {
            secondError = std::current_exception();
        }
    });
    try {
        findAllIn(fd_, path_, from, middle, needle, first);
    } catch (...) {
        // Joined before rethrowing: destroying a thread that is still joinable calls
        // std::terminate. When both halves fail, the first half's error is raised.
        other.join();
        throw;
    }
    other.join();
    if (secondError)
        std::rethrow_exception(secondError);
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void LineScanner::moveToLineOf(qint64 offset) {
    // The line starts after the last CR or LF before `offset`; lines are short, so look back a
    // little at a time.
    const qint64 floor = position();
    qint64 lineStart = floor;
    QByteArray window;
    // Windows end where the previous one began and double in size: from offset 10000 with floor 0
    // they are [5904, 10000), then [0, 5904). With no CR or LF found, the line starts at floor.
    for (qint64 to = offset, size = 4096; to > floor; size *= 2) {
        const qint64 from = std::max(floor, to - size);
        window.resize(qsizetype(to - from));
        const ssize_t n = preadFully(fd_, window.data(), size_t(window.size()), from);
        if (n < 0)
            vb::raiseFileError(errno, path_);
        if (const char* end = lastLineEnd(window.constData(), window.constData() + n)) {
            lineStart = from + (end - window.constData()) + 1;
            break;
        }
        to = from;
    }
    // pread left the descriptor where read() last stopped, so it is seeked here for fill(); the
    // buffer is emptied because its bytes no longer follow on from there.
    if (::lseek(fd_, lineStart, SEEK_SET) < 0)
        vb::raiseFileError(errno, path_);
    base_ = lineStart;
    start_ = end_ = 0;
    eof_ = false;
}

void LineScanner::setReadSize(qsizetype bytes) {
    g_chunk = std::max<qsizetype>(1, bytes);
}

int openLibraryForReading(const QString& path) {
    if (path.isEmpty())
        vb::raise(vb::errBadFileName);
    vb::requireRegularFile(path);
    // Non-blocking, so that a FIFO put in the file's place since the test is not waited on either.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        vb::raiseFileError(errno, path);
    struct stat st {};
    // The descriptor is checked too, because the path may now name something other than what was
    // tested. The path check then runs again so the new thing is reported as that check reports
    // it; if the path passes, the access error is raised.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        vb::requireRegularFile(path);
        vb::raise(vb::errPathFileAccess);
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

LineScanner::LineScanner(const QString& path, qint64 from) : path_(path) {
    fd_ = openLibraryForReading(path);
    // On failure the descriptor is closed here, because a throwing constructor runs no destructor.
    if (from > 0 && ::lseek(fd_, from, SEEK_SET) < 0) {
        const int e = errno;
        ::close(fd_);
        fd_ = -1;
        vb::raiseFileError(e, path);
    }
    base_ = from;
    buffer_.resize(g_chunk);
}

LineScanner::~LineScanner() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool LineScanner::fill() {
    if (eof_)
        return false;
    // Keep the unread tail at the front; grow when a single line fills the buffer.
    if (start_ > 0) {
        // The unread bytes slide to the front and base_ grows by the same amount, so position() is
        // unchanged.
        std::memmove(buffer_.data(), buffer_.constData() + start_, size_t(end_ - start_));
        base_ += start_;
        end_ -= start_;
        start_ = 0;
    }
    // Only a buffer that is full from offset 0 is doubled, which happens when one line is longer
    // than the buffer.
    if (end_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data() + end_, size_t(buffer_.size() - end_));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            vb::raiseFileError(errno, path_);
        }
        if (n == 0) {
            eof_ = true;
            return false;
        }
        end_ += n;
        return true;
    }
}

bool LineScanner::next(QByteArrayView& line, QByteArrayView& raw) {
    qsizetype scan = start_;
    for (;;) {
        const char* base = buffer_.constData();
        const char* stop = base + end_;
        // The first CR or LF: find the LF, then look for an earlier CR in front of it.
        const char* lf =
            static_cast<const char*>(std::memchr(base + scan, '\n', size_t(stop - (base + scan))));
        const char* limit = lf ? lf : stop;
        const char* cr =
            static_cast<const char*>(std::memchr(base + scan, '\r', size_t(limit - (base + scan))));
        const char* p = cr ? cr : limit;
        if (p < stop) {
            qsizetype lineEnd = p - base;
            qsizetype after = lineEnd + 1;
            if (*p == '\r') {
                if (after == end_ && !eof_) {
                    // A CR at the end of what was read: the next byte decides whether it is CR LF.
                    const qsizetype rel = lineEnd - start_;
                    fill();
                    scan = start_ + rel;
                    if (scan + 1 >= end_) { // nothing came: a lone CR at the end of the file
                        line = QByteArrayView(buffer_.constData() + start_, rel);
                        raw = QByteArrayView(buffer_.constData() + start_, rel + 1);
                        start_ = scan + 1;
                        return true;
                    }
                    continue;
                }
                if (after < end_ && base[after] == '\n')
                    ++after;
            }
            line = QByteArrayView(base + start_, lineEnd - start_);
            raw = QByteArrayView(base + start_, after - start_);
            start_ = after;
            return true;
        }
        const qsizetype rel = end_ - start_;
        if (!fill()) {
            if (start_ == end_)
                return false;
            // The last line has no line end, so line and raw are the same bytes; an empty tail
            // gives false instead of an empty line.
            line = raw = QByteArrayView(buffer_.constData() + start_, end_ - start_);
            start_ = end_;
            return true;
        }
        scan = start_ + rel;
    }
}

const char* LineScanner::lastLineEnd(const char* from, const char* to) {
    // The last CR or LF in [from, to), or null. A CR is looked for only after the last LF, so for
    // "x\r\n" the LF is returned.
    const char* lf = static_cast<const char*>(::memrchr(from, '\n', size_t(to - from)));
    const char* cr = static_cast<const char*>(::memrchr(lf ? lf : from, '\r', size_t(to - (lf ? lf : from))));
    return cr ? cr : lf;
}

const char* LineScanner::firstLineEnd(const char* from, const char* to) {
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', size_t(to - from)));
    const char* cr = static_cast<const char*>(std::memchr(from, '\r', size_t((lf ? lf : to) - from)));
    return cr ? cr : lf;
}

QByteArrayView LineScanner::require() {
    QByteArrayView line;
    if (!next(line))
        vb::raise(vb::errInputPastEnd);
    return line;
}

} // namespace scriv1

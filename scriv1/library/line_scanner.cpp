#include "scriv1/library/line_scanner.h"

#include "platform/core/userfile.h"
#include "platform/core/vberror.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scriv1 {

namespace {
qsizetype g_chunk = LineScanner::kDefaultReadSize;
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
        std::memmove(buffer_.data(), buffer_.constData() + start_, size_t(end_ - start_));
        base_ += start_;
        end_ -= start_;
        start_ = 0;
    }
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
            line = raw = QByteArrayView(buffer_.constData() + start_, end_ - start_);
            start_ = end_;
            return true;
        }
        scan = start_ + rel;
    }
}

const char* LineScanner::lastLineEnd(const char* from, const char* to) {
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

/*
 * Writes tool output so that a lost byte turns into a raised file error, and checks that a file
 * named on a command line is a regular file whose first 8,000 bytes hold no NUL byte.
 */
#include "platform/core/stdoutput.h"

#include "platform/core/textfile.h"
#include "platform/core/vberror.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vb {

void writeOutput(std::FILE* stream, QByteArrayView bytes) {
    // errno is cleared first, so a stream failure that sets no errno is reported as EIO rather
    // than as a stale cause.
    errno = 0;
    const size_t size = size_t(bytes.size());
    bool lost = size > 0 && std::fwrite(bytes.data(), 1, size, stream) != size;
    // The stream's buffer hides a full disk until it is flushed.
    lost = std::fflush(stream) != 0 || lost || std::ferror(stream);
    if (lost) {
        const int cause = errno != 0 ? errno : EIO;
        std::clearerr(stream);
        raiseFileError(cause);
    }
}

void requireTextFile(const QString& path, const QString& expected) {
    const int fd = openRegularFile(path, O_RDONLY);
    char head[8000];
    qsizetype got = 0;
    // Reads until the buffer is full or end of file, so a short read does not end the check early
    // and a shorter file is scanned whole.
    while (got < qsizetype(sizeof head)) {
        const ssize_t n = ::read(fd, head + got, sizeof head - size_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int readError = errno;
            ::close(fd);
            raiseFileError(readError, path);
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (std::memchr(head, '\0', size_t(got)))
        raise(errPathFileAccess, QStringLiteral("Not a text file (%1 is expected)").arg(expected));
}

} // namespace vb

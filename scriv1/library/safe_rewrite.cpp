/*
 * Rewrites a file by writing a hidden temporary beside it and renaming that over it. The
 * constructor makes the temporary in the target's directory, so the rename stays on one file
 * system, and gives it the target's permission bits. write() collects up to a megabyte before each
 * flush. commit() must come last; it makes the data, then the rename, durable. Until commit()
 * succeeds, discard() and the destructor delete the temporary and leave the target as it was.
 */
#include "scriv1/library/safe_rewrite.h"

#include "platform/core/vberror.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scriv1 {

namespace {
constexpr qsizetype kBufferSize = 1 << 20;
}

SafeRewrite::SafeRewrite(const QString& path) {
    // A library reached through a link is rewritten where the link points.
    const QFileInfo info(path);
    // A link whose target is missing keeps the path as given, so the rename puts the file in the
    // link's place.
    target_ = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    const QFileInfo t(target_);
    tempName_ =
        QFile::encodeName(t.absolutePath() + QStringLiteral("/.") + t.fileName() + QStringLiteral(".XXXXXX"));
    fd_ = ::mkostemp(tempName_.data(), O_CLOEXEC);
    if (fd_ < 0)
        vb::raiseFileError(errno, target_);
    struct stat st {};
    if (::stat(QFile::encodeName(target_).constData(), &st) == 0)
        (void)::fchmod(fd_, st.st_mode & 07777);
    buffer_.reserve(kBufferSize);
}

SafeRewrite::~SafeRewrite() {
    discard();
}

void SafeRewrite::write(QByteArrayView bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferSize)
        flush();
}

void SafeRewrite::flush() {
    const char* p = buffer_.constData();
    qsizetype left = buffer_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            vb::raiseFileError(errno, target_);
        }
        p += n;
        left -= n;
    }
    buffer_.clear();
}

void SafeRewrite::commit() {
    flush();
    // EINVAL is passed over, as some files cannot be synced.
    if (::fsync(fd_) != 0 && errno != EINVAL)
        vb::raiseFileError(errno, target_);
    const int fd = fd_;
    // Cleared before close so that discard() never closes it a second time, even when close fails.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(tempName_.constData());
        vb::raiseFileError(e, target_);
    }
    if (::rename(tempName_.constData(), QFile::encodeName(target_).constData()) != 0) {
        const int e = errno;
        ::unlink(tempName_.constData());
        vb::raiseFileError(e, target_);
    }
    // Cleared so that the destructor's discard() does not unlink the file just renamed into place.
    tempName_.clear();
    // Make the rename itself durable.
    const int dir = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

void SafeRewrite::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.isEmpty()) {
        ::unlink(tempName_.constData());
        tempName_.clear();
    }
}

} // namespace scriv1

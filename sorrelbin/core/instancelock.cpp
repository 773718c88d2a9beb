/*
 * Takes an exclusive flock on the lock file without waiting. The descriptor stays open for the
 * object's life, and closing it in the destructor, or the process ending, releases the lock.
 */
#include "sorrelbin/core/instancelock.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sorrelbin {

QString InstanceLock::defaultPath() {
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/sorrelbin.lock");
    return QDir::tempPath() + QStringLiteral("/sorrelbin-") + QString::number(::getuid()) +
           QStringLiteral(".lock");
}

InstanceLock::InstanceLock(const QString& path) {
    do {
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        acquired_ = true;
        return;
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    // Only EWOULDBLOCK means another holder; any other flock failure lets this instance run.
    acquired_ = rc == 0 || errno != EWOULDBLOCK;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace sorrelbin

#include "platform/core/userfile.h"

#include "platform/core/vberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vb {

namespace {
constexpr qsizetype kBufferSize = 1 << 20;
// A temporary name is never longer than its target's name, or than this for short names, so a
// name that fits the file system has a temporary name that fits too.
constexpr qsizetype kShortNameBudget = 64;
constexpr qsizetype kRandomPart = 6; // mkostemp's XXXXXX

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

// The caller names the path in its message; the description says what is wrong with it.
[[noreturn]] void raiseNotRegular(mode_t mode) {
    raise(errPathFileAccess, errorDescription(errPathFileAccess) + QStringLiteral(": not a regular file (") +
                                 QLatin1String(kindOf(mode)) + u')');
}

// A link to an existing file is changed where it points, so the link stays a link.
QString resolvedTarget(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

QByteArray folderOf(const QString& target) { return QFile::encodeName(QFileInfo(target).absolutePath()); }
QByteArray nameOf(const QString& target) { return QFile::encodeName(QFileInfo(target).fileName()); }

quint32 fnv1a(const QByteArray& bytes) {
    quint32 h = 2166136261u;
    for (const char c : bytes) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return h;
}

// ".<name, cut to fit>.<hash of the whole name>~": what every temporary name of a rewrite of
// `name` starts with, the six random characters of mkostemp following. The hash keeps two long
// names that share their beginning apart.
QByteArray tempPrefix(const QByteArray& name) {
    const qsizetype budget = std::max(name.size(), kShortNameBudget);
    qsizetype cut = std::min(name.size(), budget - 11 - kRandomPart);
    while (cut > 0 && cut < name.size() && (quint8(name[cut]) & 0xC0) == 0x80) // not inside a UTF-8 sequence
        --cut;
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08x", fnv1a(name));
    return '.' + name.left(cut) + '.' + QByteArray(hash, 8) + '~';
}

mode_t currentUmask() {
    // umask() can only be read by setting it, which races other threads; the kernel shows it here.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    return 022;
}

// Temporary files of rewrites in progress in this process; leftover removal spares them.
std::mutex liveMutex;
std::set<QByteArray>& liveTemps() {
    static std::set<QByteArray> names;
    return names;
}

// The locks this thread holds, so that a nested lock of the same file does not wait on itself.
struct HeldLock {
    dev_t dev = 0;
    ino_t ino = 0;
    int fd = -1;
    int count = 0;
};
thread_local std::vector<HeldLock> heldLocks;

int findHeld(const struct stat& st) {
    for (size_t i = 0; i < heldLocks.size(); ++i)
        if (heldLocks[i].count > 0 && heldLocks[i].dev == st.st_dev && heldLocks[i].ino == st.st_ino)
            return int(i);
    return -1;
}

int hold(const struct stat& st, int fd) {
    for (size_t i = 0; i < heldLocks.size(); ++i) {
        if (heldLocks[i].count == 0) {
            heldLocks[i] = HeldLock{st.st_dev, st.st_ino, fd, 1};
            return int(i);
        }
    }
    heldLocks.push_back(HeldLock{st.st_dev, st.st_ino, fd, 1});
    return int(heldLocks.size() - 1);
}

void lockOrWait(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}
} // namespace

void requireRegularFile(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    if (!S_ISREG(st.st_mode))
        raiseNotRegular(st.st_mode);
}

// ---- FileLock ------------------------------------------------------------------------------

FileLock::FileLock(const QString& path) {
    if (path.isEmpty())
        return; // names no file; the change itself reports the bad name
    requireRegularFile(path);
    const QString target = resolvedTarget(path);
    const QByteArray native = QFile::encodeName(target);
    for (;;) {
        const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                const mode_t mode = st.st_mode;
                ::close(fd);
                raiseNotRegular(mode);
            }
            if (const int at = findHeld(st); at >= 0) {
                ::close(fd);
                ++heldLocks[size_t(at)].count;
                slot_ = at;
                return;
            }
            lockOrWait(fd);
            // The holder before us may have renamed a new file over this one: lock that instead.
            struct stat now {};
            if (::stat(native.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
                slot_ = hold(st, fd);
                return;
            }
            ::close(fd);
            continue;
        }
        const int openError = errno;
        if (openError == EINTR)
            continue;
        if (openError != ENOENT && openError != EACCES)
            return; // nothing to lock; the change itself reports what is wrong with the path
        // A file that is not there yet (or cannot be read) is locked through its folder.
        const int dir = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            return;
        struct stat st {};
        if (::fstat(dir, &st) != 0) {
            ::close(dir);
            return;
        }
        if (const int at = findHeld(st); at >= 0) {
            ::close(dir);
            ++heldLocks[size_t(at)].count;
            slot_ = at;
            return;
        }
        lockOrWait(dir);
        struct stat now {};
        if (openError == ENOENT && ::stat(native.constData(), &now) == 0) {
            ::close(dir); // made while we waited: lock the file itself
            continue;
        }
        slot_ = hold(st, dir);
        return;
    }
}

FileLock::~FileLock() {
    if (slot_ < 0)
        return;
    HeldLock& h = heldLocks[size_t(slot_)];
    if (--h.count == 0) {
        ::close(h.fd); // closing the last descriptor releases the lock
        h.fd = -1;
    }
}

// ---- FileRewrite ---------------------------------------------------------------------------

FileRewrite::FileRewrite(const QString& path) {
    if (path.isEmpty())
        raise(errBadFileName);
    target_ = resolvedTarget(path);
    requireRegularFile(target_);
    const QByteArray native = QFile::encodeName(target_);
    struct stat st {};
    const bool exists = ::stat(native.constData(), &st) == 0;
    // A file the user may not write is refused, not replaced behind its back.
    if (exists && ::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0)
        raiseFileError(errno, target_);
    QByteArray temp = folderOf(target_) + '/' + tempPrefix(nameOf(target_)) + QByteArray(kRandomPart, 'X');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        raiseFileError(errno, target_);
    fd_ = fd;
    tempName_ = temp;
    {
        std::lock_guard lock(liveMutex);
        liveTemps().insert(tempName_);
    }
    buffer_.reserve(kBufferSize);
}

FileRewrite::~FileRewrite() { discard(); }

void FileRewrite::write(QByteArrayView bytes) {
    if (fd_ < 0)
        raise(errBadFileMode);
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferSize)
        flush();
}

void FileRewrite::flush() {
    const char* p = buffer_.constData();
    qsizetype left = buffer_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseFileError(errno, target_);
        }
        p += n;
        left -= n;
    }
    buffer_.clear();
}

void FileRewrite::commit() {
    if (fd_ < 0)
        raise(errBadFileMode);
    try {
        flush();
        // The old file's group, then its mode, once everything is written: a change of group and a
        // write by a user without privilege both clear the set-id bits. The group is refused
        // where this user may not give it; the folder's rules then stand.
        struct stat st {};
        if (::stat(QFile::encodeName(target_).constData(), &st) == 0) {
            (void)::fchown(fd_, uid_t(-1), st.st_gid);
            (void)::fchmod(fd_, st.st_mode & 07777);
        } else {
            (void)::fchmod(fd_, 0666 & ~currentUmask());
        }
        if (::fsync(fd_) != 0 && errno != EINVAL)
            raiseFileError(errno, target_);
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0)
            raiseFileError(errno, target_);
        if (::rename(tempName_.constData(), QFile::encodeName(target_).constData()) != 0)
            raiseFileError(errno, target_);
    } catch (...) {
        discard();
        throw;
    }
    {
        std::lock_guard lock(liveMutex);
        liveTemps().erase(tempName_);
    }
    tempName_.clear();
    buffer_.clear();
    // The rename itself is durable only once the folder is on disk too.
    const int dir = ::open(folderOf(target_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

void FileRewrite::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.isEmpty()) {
        ::unlink(tempName_.constData());
        std::lock_guard lock(liveMutex);
        liveTemps().erase(tempName_);
        tempName_.clear();
    }
    buffer_.clear();
}

QByteArray FileRewrite::stage() {
    if (fd_ < 0)
        raise(errBadFileMode);
    try {
        flush();
        if (::fsync(fd_) != 0 && errno != EINVAL)
            raiseFileError(errno, target_);
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0)
            raiseFileError(errno, target_);
    } catch (...) {
        discard();
        throw;
    }
    // From here the set owns the file: it renames it, or removes it.
    const QByteArray staged = std::exchange(tempName_, QByteArray());
    {
        std::lock_guard lock(liveMutex);
        liveTemps().erase(staged);
    }
    buffer_.clear();
    return staged;
}

// ---- Leftovers -----------------------------------------------------------------------------

namespace {
// The entries of `folder` named `prefix` and six random characters (mkostemp's, mkdtemp's).
std::vector<QByteArray> suiteTemporaries(const QByteArray& folder, const QByteArray& prefix) {
    std::vector<QByteArray> found;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return found;
    while (const struct dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.size() != prefix.size() + kRandomPart || !name.startsWith(prefix))
            continue;
        bool random = true;
        for (qsizetype i = prefix.size(); i < name.size(); ++i)
            random = random && std::isalnum(quint8(name[i]));
        if (random)
            found.push_back(folder + '/' + name);
    }
    ::closedir(dir);
    return found;
}
} // namespace

void removeRewriteLeftovers(const QString& path) {
    if (path.isEmpty())
        return;
    const QString target = resolvedTarget(path);
    const QByteArray folder = folderOf(target);
    const QByteArray prefix = tempPrefix(nameOf(target));
    const std::vector<QByteArray> doomed = suiteTemporaries(folder, prefix);
    std::lock_guard lock(liveMutex);
    for (const QByteArray& leftover : doomed) {
        struct stat st {};
        if (liveTemps().count(leftover) || ::lstat(leftover.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        (void)::unlink(leftover.constData());
    }
}

// ---- File sets -----------------------------------------------------------------------------

namespace {

FileSetFault& faultHook() {
    static FileSetFault hook;
    return hook;
}

void step(const char* name, int index) {
    if (faultHook())
        faultHook()(name, index);
}

void syncFolder(const QByteArray& folder) {
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

// Names in a journal are relative to the anchor's folder, percent-encoded bytes, so blanks and
// any byte survive one line.
QByteArray journalName(const QString& folder, const QString& path) {
    return QFile::encodeName(QDir(folder).relativeFilePath(path)).toPercentEncoding();
}

QString journalPath(const QString& folder, const QByteArray& name) {
    return QDir::cleanPath(QDir(folder).filePath(QFile::decodeName(QByteArray::fromPercentEncoding(name))));
}

QByteArray journalPrefix(const QString& anchor) { return tempPrefix(nameOf(anchor) + ".journal"); }


void writeAllTo(int fd, const QByteArray& bytes, const QString& shown) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            raiseFileError(errno, shown);
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0 && errno != EINVAL)
        raiseFileError(errno, shown);
}

bool isEmptyFolder(const QString& folder) {
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

[[noreturn]] void raiseNotEmpty() {
    raise(errPathFileAccess, QStringLiteral("The folder is not empty"));
}

} // namespace

void setFileSetFault(FileSetFault fault) { faultHook() = std::move(fault); }

void recoverFileSet(const QString& anchor) {
    if (anchor.isEmpty())
        return;
    const QString target = resolvedTarget(QDir::cleanPath(QFileInfo(anchor).absoluteFilePath()));
    const QString folder = QFileInfo(target).absolutePath();
    const QByteArray nativeFolder = QFile::encodeName(folder);
    for (const QByteArray& journal : suiteTemporaries(nativeFolder, journalPrefix(target))) {
        {
            std::lock_guard lock(liveMutex);
            if (liveTemps().count(journal))
                continue;
        }
        struct stat st {};
        if (::lstat(journal.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        QFile file(QFile::decodeName(journal));
        if (!file.open(QIODevice::ReadOnly)) {
            if (!file.exists())
                continue; // finished by its writer since the folder was listed
            raiseFileError(EACCES, file.fileName());
        }
        QList<QByteArray> lines = file.readAll().split('\n');
        lines.removeLast(); // the part after the last line end: empty, or a line cut short
        const bool committed = !lines.isEmpty() && lines.last() == "commit";
        for (const QByteArray& line : lines) {
            const QList<QByteArray> words = line.split(' ');
            if (committed && words.size() == 3 && words[0] == "rename") {
                const QByteArray from = QFile::encodeName(journalPath(folder, words[1]));
                const QByteArray to = QFile::encodeName(journalPath(folder, words[2]));
                struct stat staged {};
                if (::lstat(from.constData(), &staged) == 0 && ::rename(from.constData(), to.constData()) != 0)
                    raiseFileError(errno, QFile::decodeName(to));
                syncFolder(QFile::encodeName(QFileInfo(QFile::decodeName(to)).absolutePath()));
            } else if (!committed && words.size() == 2 && words[0] == "target") {
                removeRewriteLeftovers(journalPath(folder, words[1]));
            }
        }
        (void)::unlink(journal.constData());
        syncFolder(nativeFolder);
    }
}

FileSetWrite::FileSetWrite(const QString& anchor, bool requireNewFolder) {
    if (anchor.isEmpty())
        raise(errBadFileName);
    anchor_ = resolvedTarget(QDir::cleanPath(QFileInfo(anchor).absoluteFilePath()));
    folder_ = QFileInfo(anchor_).absolutePath();
    if (!QFileInfo::exists(folder_) || isEmptyFolder(folder_)) {
        // Claimed under a lock of the folder that will hold it: a name there that never exists.
        const QString parent = QFileInfo(folder_).absolutePath();
        QDir().mkpath(parent);
        const QByteArray prefix = tempPrefix(nameOf(folder_));
        folderLock_ = std::make_unique<FileLock>(QDir(parent).filePath(QFile::decodeName(prefix + "lock")));
        for (const QByteArray& leftover : suiteTemporaries(QFile::encodeName(parent), prefix)) {
            struct stat st {};
            if (::lstat(leftover.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                QDir(QFile::decodeName(leftover)).removeRecursively();
        }
        if (!QFileInfo::exists(folder_) || isEmptyFolder(folder_)) {
            QByteArray staging = QFile::encodeName(parent) + '/' + prefix + QByteArray(kRandomPart, 'X');
            if (!::mkdtemp(staging.data()))
                raiseFileError(errno, folder_);
            stagingFolder_ = QFile::decodeName(staging);
            // The folder takes the place of a new one, so it gets a new folder's mode.
            (void)::chmod(staging.constData(), 0777 & ~currentUmask());
            return;
        }
        folderLock_.reset();
    }
    if (requireNewFolder)
        raiseNotEmpty();
    lock_ = std::make_unique<FileLock>(anchor_);
    recoverFileSet(anchor_);
    removeRewriteLeftovers(anchor_);
}

FileSetWrite::~FileSetWrite() {
    if (!stagingFolder_.isEmpty())
        QDir(stagingFolder_).removeRecursively();
}

void FileSetWrite::add(const QString& path, QByteArray bytes) {
    const QString target = resolvedTarget(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (targets_.contains(target))
        raise(errInvalidCall, QStringLiteral("Two files of one save would be written to %1").arg(target));
    if (newFolder() && QDir(folder_).relativeFilePath(target).startsWith(QLatin1String("..")))
        raise(errInvalidCall, QStringLiteral("%1 lies outside the new folder %2").arg(target, folder_));
    targets_.insert(target);
    files_.emplace_back(target, std::move(bytes));
}

void FileSetWrite::commit() {
    // The anchor is renamed last: until then the old project names the old files.
    std::stable_partition(files_.begin(), files_.end(), [this](const auto& f) { return f.first != anchor_; });
    if (newFolder())
        commitNewFolder();
    else
        commitInPlace();
    files_.clear();
}

void FileSetWrite::commitNewFolder() {
    for (size_t i = 0; i < files_.size(); ++i) {
        step("stage", int(i));
        const QString path = QDir(stagingFolder_).filePath(QDir(folder_).relativeFilePath(files_[i].first));
        QDir().mkpath(QFileInfo(path).absolutePath());
        FileRewrite rewrite(path);
        rewrite.write(files_[i].second);
        rewrite.commit();
    }
    step("commit", 0);
    const QByteArray from = QFile::encodeName(stagingFolder_);
    if (::rename(from.constData(), QFile::encodeName(folder_).constData()) != 0) {
        if (errno == ENOTEMPTY || errno == EEXIST)
            raiseNotEmpty();
        raiseFileError(errno, folder_);
    }
    stagingFolder_.clear();
    syncFolder(QFile::encodeName(QFileInfo(folder_).absolutePath()));
    step("done", 0);
}

void FileSetWrite::commitInPlace() {
    QByteArray head = "vbsuite file set\n";
    for (const auto& file : files_)
        head += "target " + journalName(folder_, file.first) + '\n';
    QByteArray journal = QFile::encodeName(folder_) + '/' + journalPrefix(anchor_) + QByteArray(kRandomPart, 'X');
    const int fd = ::mkostemp(journal.data(), O_CLOEXEC);
    if (fd < 0)
        raiseFileError(errno, anchor_);
    journal_ = journal;
    {
        std::lock_guard lock(liveMutex);
        liveTemps().insert(journal_);
    }
    std::vector<QByteArray> staged;
    std::optional<FileLock> newAnchorLock; // held until the journal is gone
    bool committed = false;
    auto forgetJournal = [this] {
        std::lock_guard lock(liveMutex);
        liveTemps().erase(journal_);
        journal_.clear();
    };
    try {
        writeAllTo(fd, head, anchor_);
        step("journal", 0);
        for (size_t i = 0; i < files_.size(); ++i) {
            step("stage", int(i));
            QDir().mkpath(QFileInfo(files_[i].first).absolutePath());
            FileRewrite rewrite(files_[i].first);
            rewrite.write(files_[i].second);
            staged.push_back(rewrite.stage());
        }
        QByteArray tail;
        for (size_t i = 0; i < files_.size(); ++i)
            tail += "rename " + journalName(folder_, QFile::decodeName(staged[i])) + ' ' +
                    journalName(folder_, files_[i].first) + '\n';
        tail += "commit\n";
        writeAllTo(fd, tail, anchor_);
        // The new anchor is locked before it takes the old one's place: a writer that opens it
        // after the rename then waits for the journal to go instead of finishing it beside us.
        if (!files_.empty() && files_.back().first == anchor_)
            newAnchorLock.emplace(QFile::decodeName(staged.back()));
        committed = true;
        ::close(fd);
        step("commit", 0);
        std::set<QByteArray> folders;
        for (size_t i = 0; i < files_.size(); ++i) {
            step("rename", int(i));
            const QByteArray to = QFile::encodeName(files_[i].first);
            if (::rename(staged[i].constData(), to.constData()) != 0)
                raiseFileError(errno, files_[i].first);
            folders.insert(folderOf(files_[i].first));
        }
        for (const QByteArray& folder : folders)
            syncFolder(folder);
        step("done", 0);
    } catch (...) {
        if (!committed) {
            ::close(fd);
            for (const QByteArray& temp : staged)
                (void)::unlink(temp.constData());
            (void)::unlink(journal_.constData());
            forgetJournal();
            throw;
        }
        // The journal is whole: the set is finished rather than undone, now or by the next writer.
        forgetJournal();
        std::exception_ptr first = std::current_exception();
        try {
            recoverFileSet(anchor_);
        } catch (...) {
            std::rethrow_exception(first);
        }
        return;
    }
    (void)::unlink(journal_.constData());
    forgetJournal();
    syncFolder(QFile::encodeName(folder_));
}

} // namespace vb

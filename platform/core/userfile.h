#pragma once
// Files the user owns (libraries, snippets, projects, INI and registry files): one discipline for
// every tool. Only regular files are opened; a change is a read-check-write under an advisory lock;
// a rewrite goes to a new file beside the old one and is renamed over it, so a reader or a crash
// sees the old file or the new one. This unit knows nothing of what the files hold.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vb {

// Raises 75 when `path` exists and is not a regular file: a FIFO, a device, a folder, with the
// description "Path/File access error: not a regular file (a FIFO)". Does nothing when it does
// not exist. Never opens the file, so a FIFO is never waited on.
void requireRegularFile(const QString& path);

// An exclusive advisory lock for one read-check-write of the file at `path`, whether or not the
// file exists yet; blocks until granted. An existing file is locked itself, so the lock holds
// across users and processes; a missing one through its folder until it exists. A waiter that
// wakes after the file was replaced by a rename locks the new file: the rename that commits a
// rewrite ends the holder's work on the file. Locks of one thread nest: locking a file (or a
// missing file's folder) that the thread already holds does not wait on itself. Where nothing can
// be locked (a folder that cannot be read), the lock is empty and the change goes ahead.
class FileLock {
public:
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int slot_ = -1; // index into the thread's table of held locks, -1 when nothing was locked
};

// Rewrites `path` in a stream: a uniquely named temporary file of bounded name length (never
// longer than the target's own name, or 64 bytes) in the same folder, written, synced, given the
// old file's group (where the user may) and mode (a new file: 0666 less the umask) and renamed
// over `path`. A link is rewritten
// where it points. The constructor refuses a target that is not a regular file (75), one the user
// may not write (70) or on a read-only file system (75), before anything is written. Write errors
// (a full disk: 61) are raised by write or commit, never lost. The destructor discards an
// uncommitted file.
class FileRewrite {
public:
    explicit FileRewrite(const QString& path);
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    void write(QByteArrayView bytes);
    // Flushes, syncs and renames over the target, then syncs the folder.
    void commit();
    // Removes the new file; the target stays as it was.
    void discard();
    // The file that commit replaces (the link's target for a link).
    const QString& target() const { return target_; }

private:
    void flush();
    QString target_;
    QByteArray tempName_;
    int fd_ = -1;
    QByteArray buffer_;
};

// Removes what a rewrite of `path` that was killed left behind: temporary files with this
// suite's own names for that target, nothing else. Call under the FileLock of `path`; a rewrite
// of this process still in progress is left alone.
void removeRewriteLeftovers(const QString& path);

} // namespace vb

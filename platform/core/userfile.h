#pragma once
// Files the user owns (libraries, snippets, projects, INI and registry files): one discipline for
// every tool. Only regular files are opened; a change is a read-check-write under an advisory lock;
// a rewrite goes to a new file beside the old one and is renamed over it, so a reader or a crash
// sees the old file or the new one. This unit knows nothing of what the files hold.
#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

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
    // For a FileSetWrite: flushes, syncs and closes the new file and hands it over (its native
    // path), unrenamed; from then on the caller renames or removes it.
    QByteArray stage();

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

// Writes a set of files (a project and its components) so that a crash or a full disk leaves the
// old set or the new one, never a mixture:
//   1. a journal beside the anchor names every target, and is synced;
//   2. every file is written to a synced temporary file beside its target (FileRewrite's names);
//   3. the journal records the renames and "commit", and is synced;
//   4. the renames happen in the order the files were added, the anchor (the project file) last;
//   5. the journal goes.
// The constructor takes the anchor's FileLock, held until the set is destroyed, and first mends
// what a killed set write of the same anchor left (recoverFileSet) and the anchor's rewrite
// leftovers; a caller that must read under the same lock takes the FileLock before (locks nest).
//
// A set whose anchor's folder does not exist yet, or is empty, is a new folder: its files are
// written into a temporary folder beside it, which is renamed into place at the end; the folder's
// name is claimed under a lock of the folder that holds it, and leftovers of a killed run (such
// temporary folders) are removed under that lock. With `requireNewFolder`, a folder that is
// neither new nor empty is refused with 75, "The folder is not empty", before anything is written.
class FileSetWrite {
public:
    explicit FileSetWrite(const QString& anchor, bool requireNewFolder = false);
    ~FileSetWrite();
    FileSetWrite(const FileSetWrite&) = delete;
    FileSetWrite& operator=(const FileSetWrite&) = delete;

    // True when the set makes a new folder (see above).
    bool newFolder() const { return !stagingFolder_.isEmpty(); }
    // A file of the set. The same target twice raises 5; in a new folder a target must lie inside
    // it. Nothing is written before commit.
    void add(const QString& path, QByteArray bytes);
    // Writes the set; raises the file error (a full disk: 61) with the old set left whole and no
    // temporary file left behind.
    void commit();

private:
    void commitInPlace();
    void commitNewFolder();
    QString anchor_;
    QString folder_;        // the anchor's folder
    QString stagingFolder_; // a new folder's temporary twin, "" for a write in place
    std::unique_ptr<FileLock> folderLock_;
    std::unique_ptr<FileLock> lock_;
    std::vector<std::pair<QString, QByteArray>> files_; // the anchor last once committed
    QSet<QString> targets_;
    QByteArray journal_;    // the journal's path while it exists
};

// Finishes a set write of `anchor` that was killed: a journal that reached "commit" is rolled
// forward (the remaining renames done), one that did not is rolled back (its temporary files
// removed); the journal goes. Call under the FileLock of `anchor` (FileSetWrite does).
void recoverFileSet(const QString& anchor);

// For tests: called at each step of a set write ("journal", "stage" with the file's index,
// "commit", "rename" with the index, "done"); it may throw (a full disk) or end the process.
using FileSetFault = std::function<void(const char* step, int index)>;
void setFileSetFault(FileSetFault fault);

} // namespace vb

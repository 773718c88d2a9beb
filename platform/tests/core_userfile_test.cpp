/*
 * Checks how user files are opened and replaced: non-regular files are refused, rewrites keep the
 * mode, the group and the set-group-id bit, a file the user may not write is left alone, and
 * concurrent rewrites each go through a temporary file of their own. It also covers the length of
 * temporary names, removal of the leftovers of a killed rewrite, FileLock serialising whole
 * processes, and a full disk reported as an error. Work that may hang, changes identity or sets
 * resource limits runs in a child through runInChild, whose return value is the child's status;
 * runTogether starts several children at once and collects their statuses. FileRewrite is used as
 * write followed by commit; the file changes only on commit.
 */
#include "core_child_process.h"

#include "platform/core/textfile.h"
#include "platform/core/userfile.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace vb;
using vbtest::runInChild;
using vbtest::runTogether;

namespace {
// A file that cannot be opened reads as a marker, so a missing file never compares equal to an
// expected empty content.
QByteArray slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE can be used here only because the function returns void.
void spit(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Keeps the permission bits together with the set-user-id, set-group-id and sticky bits; if
    // stat fails, the zeroed struct gives 0.
    return st.st_mode & 07777;
}

// Every entry of the folder but the ones named.
QStringList othersIn(const QTemporaryDir& dir, const QStringList& expected) {
    // Hidden names are included so temporary files whose names begin with a dot are counted too.
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : expected)
        names.removeAll(e);
    return names;
}

// Returns 0 when the action throws no VbError; any other exception goes on to the caller.
int errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}
} // namespace

TEST(UserFile, FifoDeviceAndFolderAreRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("lib.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* what;
        std::function<void(const QString&)> open;
    };
    const Case cases[] = {
        {"LineReader", [](const QString& p) { LineReader r(p); }},
        {"LineWriter", [](const QString& p) { LineWriter w(p, LineWriter::Mode::Append); }},
        {"readWholeFile", [](const QString& p) { readWholeFile(p); }},
        {"writeFileAtomically", [](const QString& p) { writeFileAtomically(p, "x"); }},
        {"FileLock", [](const QString& p) { FileLock lock(p); }},
    };
    // Each opening runs in a child so that a wait on the FIFO ends in a failure, not a hang.
    const std::pair<QString, const char*> paths[] = {
        {fifo, "a FIFO"}, {QStringLiteral("/dev/null"), "a character device"}, {dir.path(), "a folder"}};
    for (const auto& [path, kind] : paths) {
        for (const Case& c : cases) {
            const int status = runInChild([&] {
                try {
                    c.open(path);
                } catch (const VbError& e) {
                    const QString expected = QStringLiteral("Path/File access error: not a regular file (%1)").arg(kind);
                    // Status 0 means the exact error and text, 1 another VbError, 2 no error at
                    // all.
                    return e.number() == errPathFileAccess && e.description() == expected ? 0 : 1;
                }
                return 2;
            });
            EXPECT_EQ(status, 0) << c.what << " " << path.toStdString();
        }
    }
    // A path that does not exist is not refused, so a file that is still to be created passes the
    // check.
    EXPECT_NO_THROW(requireRegularFile(dir.filePath("missing")));
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    // No opener may replace or remove the FIFO.
    EXPECT_TRUE(S_ISFIFO(st.st_mode)); // left as it was
}

TEST(UserFile, RewriteKeepsTheModeAndANewFileFollowsTheUmask) {
    QTemporaryDir dir;
    const QString path = dir.filePath("VB.INI");
    // Each existing mode must survive the atomic replacement unchanged.
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755)}) {
        spit(path, "old");
        ::chmod(QFile::encodeName(path).constData(), mode);
        writeFileAtomically(path, "new");
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(slurp(path), "new");
    }
    // A new file gets 0666 without the umask bits: with 027 that is 0640.
    const mode_t old = ::umask(027);
    writeFileAtomically(dir.filePath("fresh.txt"), "x");
    ::umask(old);
    EXPECT_EQ(modeOf(dir.filePath("fresh.txt")), mode_t(0640));
}

// A library shared by a group in a group-writable folder: whoever rewrites it, the group keeps
// it, and the set-group-id bit survives the change of group.
TEST(UserFile, RewriteKeepsTheGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file another group needs root";
    constexpr gid_t kShared = 4242;  // a group that neither root nor the writer has as its own
    constexpr uid_t kMember = 65534; // a user in that group
    struct Case {
        const char* what;
        bool asMember;
        mode_t mode;
    } cases[] = {
        {"root rewrites", false, 0664},
        {"a member of the group rewrites", true, 0664},
        {"a member rewrites a set-group-id file", true, 02775},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
        const QString path = dir.filePath("library.svl");
        spit(path, "old");
        const QByteArray native = QFile::encodeName(path);
        ASSERT_EQ(::chown(native.constData(), 0, kShared), 0);
        ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
        const int status = runInChild([&] {
            if (c.asMember) {
                const gid_t groups[] = {kShared};
                // Groups and the group id are set before the user id, because after setuid the
                // process may change neither; status 3 means this step failed.
                if (::setgroups(1, groups) != 0 || ::setgid(kMember) != 0 || ::setuid(kMember) != 0)
                    return 3;
            }
            return errorOf([&] { writeFileAtomically(path, "new"); }) == 0 ? 0 : 1;
        });
        ASSERT_EQ(status, 0);
        struct stat st {};
        ASSERT_EQ(::stat(native.constData(), &st), 0);
        EXPECT_EQ(st.st_gid, kShared);
        // The mode comparison includes the set-group-id bit of the third case, so the bit must
        // survive the rewrite.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(slurp(path), "new");
    }
}

TEST(UserFile, AFileTheUserMayNotWriteIsRefusedAndLeftAsItWas) {
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777); // the folder is writable, the file not
    const QString path = dir.filePath("library.txt");
    spit(path, "kept");
    ::chmod(QFile::encodeName(path).constData(), 0444);
    const int status = runInChild([&] {
        // The child drops from root to user 65534, for whom a 0444 file cannot be written.
        if (::geteuid() == 0 && ::setuid(65534) != 0) // another user, as root may write anything
            return 3;
        // Since the folder is writable, a rename would succeed, so the refusal must come from the
        // file's own permissions, in the constructor of FileRewrite and in writeFileAtomically
        // alike.
        const int rewrite = errorOf([&] { FileRewrite r(path); });
        const int atomic = errorOf([&] { writeFileAtomically(path, "replaced"); });
        return rewrite == errPermissionDenied && atomic == errPermissionDenied ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(path), "kept");
    EXPECT_EQ(modeOf(path), mode_t(0444));
    // A refused rewrite must leave no temporary file behind.
    EXPECT_EQ(othersIn(dir, {"library.txt"}), QStringList());
}

TEST(UserFile, ParallelRewritesUseTheirOwnTemporaryFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath("New.txt");
    // Large enough that the eight writes overlap; each is one letter repeated.
    constexpr qsizetype kSize = 4 << 20;
    // Eight processes each write 64 chunks of 64 KiB, which is 4 MiB, of their own letter.
    const std::vector<int> statuses = runTogether(8, [&](int i) {
        FileRewrite r(path);
        const QByteArray chunk(64 * 1024, char('a' + i));
        for (qsizetype done = 0; done < kSize; done += chunk.size())
            r.write(chunk);
        r.commit();
        return 0;
    });
    EXPECT_EQ(statuses, std::vector<int>(8, 0));
    const QByteArray got = slurp(path);
    ASSERT_EQ(got.size(), kSize);
    // If every byte equals the first, the file holds exactly one writer's output.
    EXPECT_EQ(got.count(got.front()), kSize) << "the file mixes two writers";
    EXPECT_EQ(othersIn(dir, {"New.txt"}), QStringList());
}

TEST(UserFile, TemporaryNamesStayWithinTheNameLimit) {
    QTemporaryDir dir;
    // The lengths run up to 255 bytes; each temporary name must be no longer than the target's
    // name, or 64 bytes when the target's is shorter.
    for (const qsizetype length : {1, 60, 143, 250, 255}) {
        const QString path = dir.filePath(QString(length, QChar(u'n')));
        FileRewrite r(path);
        r.write("code\r\n");
        for (const QString& other : othersIn(dir, {}))
            EXPECT_LE(QFile::encodeName(other).size(), std::max<qsizetype>(length, 64)) << length;
        r.commit();
        EXPECT_EQ(slurp(path), "code\r\n");
        // Removing the target before the next length means othersIn sees only the next rewrite's
        // temporary file.
        QFile::remove(path);
    }
}

TEST(UserFile, LeftoversOfAKilledRewriteAreRemovedAndNothingElse) {
    QTemporaryDir dir;
    const QString path = dir.filePath("library.txt");
    spit(path, "whole");
    // A rewrite that dies before its commit, as under kill -9.
    EXPECT_EQ(runInChild([&] {
                  auto* r = new FileRewrite(path);
                  r->write("half");
                  ::_exit(0);
                  return 0;
              }),
              0);
    EXPECT_EQ(runInChild([&] {
                  (void)new FileRewrite(dir.filePath("other.txt"));
                  ::_exit(0);
                  return 0;
              }),
              0);
    const QStringList userFiles = {"library.txt", ".library.txt.backup", "library.txt.new"};
    spit(dir.filePath(".library.txt.backup"), "user");
    spit(dir.filePath("library.txt.new"), "user");
    // The two leftovers are the only files besides the user's, whose names merely resemble
    // temporary ones.
    ASSERT_EQ(othersIn(dir, userFiles).size(), 2);
    FileRewrite inProgress(path);
    // This removes only the killed rewrite's leftover for library.txt; the live rewrite of this
    // process and the leftover for other.txt stay.
    removeRewriteLeftovers(path);
    const QStringList left = othersIn(dir, userFiles);
    ASSERT_EQ(left.size(), 2) << "the other target's leftover and this process's own rewrite stay";
    inProgress.write("new");
    inProgress.commit();
    EXPECT_EQ(slurp(path), "new");
    removeRewriteLeftovers(dir.filePath("other.txt"));
    // The commit took the live rewrite's temporary file away, and other.txt's leftover is gone
    // now, so nothing but the user's files remains.
    EXPECT_EQ(othersIn(dir, userFiles), QStringList());
    for (const QString& f : userFiles)
        EXPECT_TRUE(QFile::exists(dir.filePath(f))) << f.toStdString();
}

TEST(UserFile, TheLockSerialisesProcessesAcrossRenames) {
    // Each change reads a counter, then replaces the file with the next value: a change made
    // without the lock, or a lock left on the replaced file, loses counts.
    QTemporaryDir dir;
    const QString path = dir.filePath("counter.txt"); // missing at first: locked through the folder
    constexpr int kProcesses = 4;
    constexpr int kRounds = 25;
    // Four processes of 25 rounds must leave exactly 100; a lost update shows as a smaller count.
    const std::vector<int> statuses = runTogether(kProcesses, [&](int) {
        for (int i = 0; i < kRounds; ++i) {
            FileLock lock(path);
            const int value = QFile::exists(path) ? readWholeFile(path).toInt() : 0;
            // A second lock on the same path inside one process must return at once instead of
            // deadlocking.
            FileLock nested(path); // a nested lock of the same file does not wait on itself
            writeFileAtomically(path, QByteArray::number(value + 1));
        }
        return 0;
    });
    EXPECT_EQ(statuses, std::vector<int>(kProcesses, 0));
    EXPECT_EQ(slurp(path).toInt(), kProcesses * kRounds);
}

TEST(UserFile, OutputThatCannotBeWrittenIsAnError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("library.txt");
    spit(path, "old");
    // A full disk, as a file-size limit makes one: every write past 1 KB fails.
    const int status = runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const QByteArray big(64 * 1024, 'x');
        const int rewrite = errorOf([&] {
            FileRewrite r(path);
            r.write(big);
            r.commit();
        });
        const int writer = errorOf([&] {
            LineWriter w(dir.filePath("out.txt"));
            w.writeRaw(big);
            w.close();
        });
        // Both the rewrite and the line writer must report errDiskFull, not a generic error.
        return rewrite == errDiskFull && writer == errDiskFull ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(path), "old");
    // out.txt itself may remain, but no temporary file may, and the old library must be untouched.
    EXPECT_EQ(othersIn(dir, {"library.txt", "out.txt"}), QStringList());
    // A device is no place for a user's file: refused before a byte is written.
    EXPECT_EQ(errorOf([] { LineWriter w(QStringLiteral("/dev/full")); }), errPathFileAccess);
    EXPECT_EQ(errorOf([] { writeFileAtomically(QStringLiteral("/dev/full"), "x"); }), errPathFileAccess);
}

// A set of files written as one change: a crash or a full disk at any step leaves the old set or
// the new one, and the next writer finds no orphan to trip on.
#include "core_child_process.h"

#include "platform/core/userfile.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <unistd.h>

using namespace vb;
using vbtest::runInChild;
using vbtest::runTogether;

namespace {

using Tree = QMap<QString, QByteArray>;

// Every file below `folder`, hidden ones included, by relative path.
Tree treeOf(const QString& folder) {
    Tree files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(QDir(folder).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
    }
    return files;
}

void plant(const QString& folder, const Tree& files) {
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = QDir(folder).filePath(it.key());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
}

// The old project, and the save that changes a module, adds a form in a new subfolder and
// rewrites the project file.
const Tree kOld = {{"P.vbp", "Module=M; m.bas\r\n"}, {"m.bas", "old module\r\n"}, {"keep.cls", "kept\r\n"}};
const Tree kNew = {{"P.vbp", "Module=M; m.bas\r\nForm=forms\\f.frm\r\n"},
                   {"m.bas", "new module\r\n"},
                   {"forms/f.frm", "new form\r\n"},
                   {"keep.cls", "kept\r\n"}};

void writeNewSet(const QString& folder, bool requireNewFolder = false) {
    FileSetWrite set(QDir(folder).filePath("P.vbp"), requireNewFolder);
    for (const QString name : {"P.vbp", "m.bas", "forms/f.frm"}) // the anchor first: it goes last anyway
        set.add(QDir(folder).filePath(name), kNew[name]);
    if (requireNewFolder)
        set.add(QDir(folder).filePath("keep.cls"), kNew["keep.cls"]);
    set.commit();
}

// Where a write is stopped, and how: a full disk (an error raised there) or a kill.
struct Stop {
    const char* step;
    int index;
};
const Stop kStops[] = {{"journal", 0}, {"stage", 0}, {"stage", 2}, {"commit", 0},
                       {"rename", 0},  {"rename", 2}, {"done", 0}};

bool committedBy(const Stop& s) {
    return std::strcmp(s.step, "rename") == 0 || std::strcmp(s.step, "done") == 0 ||
           std::strcmp(s.step, "commit") == 0;
}

void stopAt(const Stop& stop, bool kill) {
    setFileSetFault([stop, kill](const char* step, int index) {
        if (std::strcmp(step, stop.step) != 0 || index != stop.index)
            return;
        if (kill)
            ::raise(SIGKILL);
        vb::raise(errDiskFull);
    });
}

} // namespace

// Killed at every step, a save leaves what the next writer turns into the old project (before
// its journal was complete) or the new one (after), with no temporary file or journal left.
TEST(FileSet, AKilledSaveIsFinishedOrUndoneByTheNextWriter) {
    for (const Stop& stop : kStops) {
        SCOPED_TRACE(std::string(stop.step) + " " + std::to_string(stop.index));
        QTemporaryDir dir;
        plant(dir.path(), kOld);
        const int status = runInChild([&] {
            stopAt(stop, true);
            writeNewSet(dir.path());
            return 0;
        });
        EXPECT_EQ(status, 1000 + SIGKILL);
        {
            const FileLock lock(dir.filePath("P.vbp"));
            recoverFileSet(dir.filePath("P.vbp"));
        }
        Tree expected = committedBy(stop) ? kNew : kOld;
        EXPECT_EQ(treeOf(dir.path()), expected);
        // The next save starts from there and succeeds.
        writeNewSet(dir.path());
        EXPECT_EQ(treeOf(dir.path()), kNew);
    }
}

// A full disk while the files are written leaves the old project and nothing else; after the
// journal is complete, the save is finished rather than undone.
TEST(FileSet, AFullDiskLeavesTheOldSetAndNoTemporaryFile) {
    for (const Stop& stop : kStops) {
        SCOPED_TRACE(std::string(stop.step) + " " + std::to_string(stop.index));
        QTemporaryDir dir;
        plant(dir.path(), kOld);
        stopAt(stop, false);
        int number = 0;
        try {
            writeNewSet(dir.path());
        } catch (const VbError& e) {
            number = e.number();
        }
        setFileSetFault({});
        EXPECT_EQ(number, committedBy(stop) ? 0 : errDiskFull);
        EXPECT_EQ(treeOf(dir.path()), committedBy(stop) ? kNew : kOld);
    }
}

// A new project appears whole or not at all: killed or out of space at any step, the folder is
// absent and what the killed run left beside it is removed by the next run into it.
TEST(FileSet, ANewFolderAppearsWholeOrNotAtAll) {
    for (const bool kill : {true, false}) {
        for (const Stop& stop : {Stop{"stage", 0}, Stop{"stage", 3}, Stop{"commit", 0}}) {
            SCOPED_TRACE(std::string(stop.step) + (kill ? " killed" : " full"));
            QTemporaryDir dir;
            const QString target = dir.filePath("out/new");
            const int status = runInChild([&] {
                stopAt(stop, kill);
                writeNewSet(target, true);
                return 0;
            });
            EXPECT_EQ(status, kill ? 1000 + SIGKILL : errDiskFull);
            EXPECT_FALSE(QFileInfo::exists(target));
            writeNewSet(target, true);
            EXPECT_EQ(treeOf(target), kNew);
            EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"new"});
        }
    }
    // An empty folder is new too, and keeps being a folder the user can enter.
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    writeNewSet(empty, true);
    EXPECT_EQ(treeOf(empty), kNew);
    EXPECT_TRUE(QFileInfo(empty).isExecutable());
}

// Two runs into one new folder: one writes it, the other is refused and writes nothing.
TEST(FileSet, TwoWritersOfOneNewFolderDoNotMix) {
    for (int round = 0; round < 5; ++round) {
        QTemporaryDir dir;
        const QString target = dir.filePath("out");
        const std::vector<int> statuses = runTogether(2, [&](int index) {
            FileSetWrite set(QDir(target).filePath("P.vbp"), true);
            set.add(QDir(target).filePath("P.vbp"), QByteArray("writer ") + char('0' + index));
            set.add(QDir(target).filePath("m.bas"), QByteArray("writer ") + char('0' + index));
            set.commit();
            return 0;
        });
        ASSERT_EQ(statuses.size(), 2u);
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 0), 1);
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), errPathFileAccess), 1);
        const Tree written = treeOf(target);
        ASSERT_EQ(written.size(), 2);
        EXPECT_EQ(written["P.vbp"], written["m.bas"]);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"out"});
    }
}

// The new project file takes the old one's place before its writer removes the journal: a
// second writer that opens it then must wait for the first to finish, not finish its journal
// beside it (it once read a journal that vanished under it, "Permission denied").
TEST(FileSet, AWriterThatOpensTheNewProjectWaitsForItsJournalToGo) {
    QTemporaryDir dir;
    plant(dir.path(), kOld);
    int atDone[2], go[2], locked[2];
    ASSERT_EQ(::pipe(atDone), 0);
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(locked), 0);
    const pid_t first = vbtest::startChild([&] {
        setFileSetFault([&](const char* step, int) {
            if (std::strcmp(step, "done") != 0)
                return;
            char c = 'd';
            (void)::write(atDone[1], &c, 1);
            (void)::read(go[0], &c, 1); // every file renamed, the journal still there
        });
        writeNewSet(dir.path());
        return 0;
    });
    char c = 0;
    ASSERT_EQ(::read(atDone[0], &c, 1), 1);
    const pid_t second = vbtest::startChild([&] {
        const FileLock lock(dir.filePath("P.vbp"));
        char m = 'l';
        (void)::write(locked[1], &m, 1);
        const QStringList journals =
            QDir(dir.path()).entryList({"*journal*"}, QDir::Files | QDir::Hidden | QDir::System);
        return journals.isEmpty() ? 0 : 1;
    });
    // Given a moment to take the lock it must not get yet; it may well not try that soon on a
    // loaded machine, which makes this run weaker but never wrong.
    pollfd wait{locked[0], POLLIN, 0};
    EXPECT_EQ(::poll(&wait, 1, 500), 0) << "the second writer took the lock while the first still wrote";
    c = 'g';
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    EXPECT_EQ(vbtest::waitChild(first), 0);
    EXPECT_EQ(vbtest::waitChild(second), 0);
    EXPECT_EQ(treeOf(dir.path()), kNew);
    for (int fd : {atDone[0], atDone[1], go[0], go[1], locked[0], locked[1]})
        ::close(fd);
}

TEST(FileSet, OneTargetTwiceAndAFolderInUseAreRefusedBeforeWriting) {
    QTemporaryDir dir;
    plant(dir.path(), kOld);
    FileSetWrite set(dir.filePath("P.vbp"));
    set.add(dir.filePath("m.bas"), "one");
    try {
        set.add(dir.filePath("./m.bas"), "two");
        ADD_FAILURE() << "the same target twice was taken";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), errInvalidCall);
    }
    try {
        FileSetWrite other(dir.filePath("P.vbp"), true);
        ADD_FAILURE() << "a folder in use was taken as new";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), errPathFileAccess);
        EXPECT_EQ(e.description(), "The folder is not empty");
    }
    EXPECT_EQ(treeOf(dir.path()), kOld);
}

// Files named as on Windows found on a case-sensitive disk, with each folder listed once.
#include "shared/vbproject/folderindex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vbproject;

namespace {

void touchFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(FolderIndex, FindsEntriesWhateverTheirLetterCaseAndSeparators) {
    QTemporaryDir temp;
    const QString root = temp.filePath(QStringLiteral("proj"));
    for (const char* file : {"Forms/Main.FRM", "Forms/main.frx", "Util.bas", "Sub Dir/Old.CLS", "lib/Shared.bas"})
        touchFile(QDir(root).filePath(QString::fromLatin1(file)));
    const struct {
        const char* entry;
        const char* found; // relative to the temporary folder, "" when none
    } cases[] = {
        {"Forms\\Main.FRM", "proj/Forms/Main.FRM"},   // exact
        {"FORMS\\Main.FRM", "proj/Forms/Main.FRM"},   // folder in another case
        {"forms\\MAIN.frm", "proj/Forms/Main.FRM"},   // every part in another case
        {"Forms/MAIN.FRX", "proj/Forms/main.frx"},    // forward slashes
        {" util.BAS ", "proj/Util.bas"},              // blanks around the entry
        {"sub dir\\old.cls", "proj/Sub Dir/Old.CLS"}, // a blank in a folder name
        {"..\\proj\\LIB\\shared.bas", "proj/lib/Shared.bas"},
        {"Forms", ""},                                // a folder is not a file
        {"Forms\\Gone.frm", ""},
        {"Nowhere\\Main.frm", ""},
        {"C:\\VB\\Main.frm", ""},                     // a drive of the machine it was written on
        {"", ""},
    };
    FolderIndex index; // one index for every lookup, as one open uses it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const QString want = *c.found ? QDir::cleanPath(temp.filePath(QString::fromLatin1(c.found))) : QString();
        EXPECT_EQ(index.resolve(root, QString::fromLatin1(c.entry)).toStdString(), want.toStdString());
    }
    // An absolute path, in another case below its root.
    EXPECT_EQ(index.resolve(QStringLiteral("/"), root + QStringLiteral("/FORMS/main.FRM")),
              QDir::cleanPath(root + QStringLiteral("/Forms/Main.FRM")));
}

// Names that differ only in case: the exact one wins, else the first in the folder's listing.
TEST(FolderIndex, AnExactNameWinsOverOneInAnotherCase) {
    QTemporaryDir temp;
    for (const char* file : {"MAIN.FRM", "main.frm", "Main.frm"})
        touchFile(temp.filePath(QString::fromLatin1(file)));
    FolderIndex index;
    EXPECT_EQ(index.resolve(temp.path(), QStringLiteral("main.frm")), temp.filePath(QStringLiteral("main.frm")));
    EXPECT_EQ(index.resolve(temp.path(), QStringLiteral("Main.frm")), temp.filePath(QStringLiteral("Main.frm")));
    const QString other = index.resolve(temp.path(), QStringLiteral("mAIN.frm"));
    EXPECT_EQ(other, temp.filePath(QDir(temp.path()).entryList(QDir::Files).first()));
}

// The suite's own files, each kind found relative to the program's folder: together in the build
// tree's bin/, spread over PREFIX/bin, PREFIX/lib/vbsuite and PREFIX/share/vbsuite when installed,
// from a program as from a library loaded out of lib/vbsuite.
#include "platform/core/paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets the program folder for as long as it lives and sets it back to an empty string when its
// scope ends, so each case below and any later test begin without the folder chosen here.
struct ProgramFolder {
    explicit ProgramFolder(const QString& folder) { vb::setProgramFolder(folder); }
    ~ProgramFolder() { vb::setProgramFolder(QString()); }
};

} // namespace

TEST(SuitePaths, EachKindIsFoundRelativeToTheProgram) {
    QTemporaryDir temp;
    const QString built = temp.path() + QStringLiteral("/build");
    // The prefix holds a space, and every expected path below must carry it through unchanged.
    const QString prefix = temp.path() + QStringLiteral("/moved prefix");
    // The folders are made on disk first, so each layout the cases expect really exists.
    for (const QString& folder :
         {built + QStringLiteral("/bin"), prefix + QStringLiteral("/bin"),
          prefix + QStringLiteral("/lib/vbsuite"), prefix + QStringLiteral("/share/vbsuite")})
        ASSERT_TRUE(QDir().mkpath(folder));

    // Each case gives the folder the program runs from and the folders where programs, libraries
    // and shared files must then be found; in the build tree all three are the same bin folder.
    struct Case {
        QString programFolder;
        QString bin, lib, share;
    } cases[] = {
        {built + QStringLiteral("/bin"), built + QStringLiteral("/bin"), built + QStringLiteral("/bin"),
         built + QStringLiteral("/bin")},
        {prefix + QStringLiteral("/bin"), prefix + QStringLiteral("/bin"),
         prefix + QStringLiteral("/lib/vbsuite"), prefix + QStringLiteral("/share/vbsuite")},
        // pendrel10.so sets the program folder to its own.
        {prefix + QStringLiteral("/lib/vbsuite"), prefix + QStringLiteral("/bin"),
         prefix + QStringLiteral("/lib/vbsuite"), prefix + QStringLiteral("/share/vbsuite")},
        {prefix + QStringLiteral("/bin/"), prefix + QStringLiteral("/bin"),
         prefix + QStringLiteral("/lib/vbsuite"), prefix + QStringLiteral("/share/vbsuite")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programFolder.toStdString());
        // The fourth case ends in a slash, and no result may carry a doubled one.
        ProgramFolder program(c.programFolder);
        EXPECT_EQ(vb::suiteProgram(QStringLiteral("fern32")), c.bin + QStringLiteral("/fern32"));
        EXPECT_EQ(vb::suiteLibrary(QStringLiteral("fern32_gui.so")),
                  c.lib + QStringLiteral("/fern32_gui.so"));
        // Helper programs resolve to the library folder, not to bin.
        EXPECT_EQ(vb::suiteHelperProgram(QStringLiteral("vbsuite-access-reader")),
                  c.lib + QStringLiteral("/vbsuite-access-reader"));
        EXPECT_EQ(vb::suiteDataFile(QStringLiteral("pendrel10.dat")),
                  c.share + QStringLiteral("/pendrel10.dat"));
        EXPECT_EQ(vb::suiteHelpFile(QStringLiteral("SCRIV1.HLP")), c.share + QStringLiteral("/SCRIV1.HLP"));
        EXPECT_EQ(vb::suiteSampleFolder(), c.share + QStringLiteral("/samples/Sample"));
    }
}

// Options and position in the per-user settings store, and the file-name rule of passing.
#include "platform/core/settings.h"

#include "tallowick32/core/passing.h"
#include "tallowick32/core/startup.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tallowick32/tests/qstring_printer.h"

#include <gtest/gtest.h>

namespace {

// Every test works under this application name; SetUp and TearDown delete all of its settings, so
// each case starts from an empty store and leaves none behind.
const QString kApp = QStringLiteral("Tallowick95");
const QString kSec = QStringLiteral("StartUp");

class StartUp : public ::testing::Test {
protected:
    void SetUp() override { vb::DeleteSetting(kApp); }
    void TearDown() override { vb::DeleteSetting(kApp); }
};

// With nothing stored, the options come back as 0, 1, 300 and a set check box, and both position
// texts come back empty so the window centres itself.
TEST_F(StartUp, FirstStartValues) {
    const tallowick::StartUpValues v = tallowick::readStartUpValues();
    EXPECT_EQ(v.carriageReturn, QStringLiteral("0"));
    EXPECT_EQ(v.blankLines, QStringLiteral("1"));
    EXPECT_EQ(v.length, QStringLiteral("300"));
    EXPECT_EQ(v.stayOnLine, 1);
    const tallowick::StoredPosition p = tallowick::readStoredPosition();
    EXPECT_TRUE(p.left.isEmpty());
    EXPECT_TRUE(p.top.isEmpty());
}

// Texts are stored and read back as they stand, with no numeric check: 2.5 and abc survive, and an
// empty length stays empty rather than falling back to 300.
TEST_F(StartUp, RoundTripKeepsTextsAsTheyStand) {
    tallowick::StartUpValues v;
    v.carriageReturn = QStringLiteral("2.5");
    v.blankLines = QStringLiteral("abc");
    v.length = QString();
    v.stayOnLine = 2;
    tallowick::saveStartUp(v, 1200, 45);
    const tallowick::StartUpValues r = tallowick::readStartUpValues();
    EXPECT_EQ(r.carriageReturn, QStringLiteral("2.5"));
    EXPECT_EQ(r.blankLines, QStringLiteral("abc"));
    EXPECT_EQ(r.length, QString());
    EXPECT_EQ(r.stayOnLine, 2);
    EXPECT_EQ(vb::GetSetting(kApp, kSec, QStringLiteral("Left")), QStringLiteral("1200"));
    EXPECT_EQ(vb::GetSetting(kApp, kSec, QStringLiteral("Top")), QStringLiteral("45"));
    EXPECT_EQ(vb::GetSetting(kApp, kSec, QStringLiteral("Stay On Line")), QStringLiteral("2"));
}

TEST_F(StartUp, StayValueACheckBoxCannotTakeLeavesTheField) {
    struct Case {
        const char* stored;
        int expected; // starting from the window's own 0
    };
    // Stored text is taken as a number and rounded, so 1.5 gives 2; anything outside 0 to 2, or
    // anything that is not a number, leaves the starting 0.
    const Case cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"1.5", 2}, {"3", 0}, {"-1", 0}, {"yes", 0}};
    for (const Case& c : cases) {
        vb::SaveSetting(kApp, kSec, QStringLiteral("Stay On Line"), QString::fromLatin1(c.stored));
        EXPECT_EQ(tallowick::readStartUpValues().stayOnLine, c.expected) << c.stored;
    }
}

TEST_F(StartUp, DamagedStoreReadsAsFirstStart) {
    // Binary garbage and a stray section where the file should be: nothing usable, nothing fatal.
    const QString path = vb::settingsFile(kApp);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The explicit length of 28 is needed because the data begins with a NUL byte, where the
    // QByteArray constructor without a length would stop.
    f.write(QByteArray("\x00\xff\xfe[Start\r\n=\r\n[StartUp\r\nLength\r\n\x01\x02", 28));
    f.close();
    const tallowick::StartUpValues v = tallowick::readStartUpValues();
    EXPECT_EQ(v.carriageReturn, QStringLiteral("0"));
    EXPECT_EQ(v.length, QStringLiteral("300"));
    EXPECT_EQ(v.stayOnLine, 1);
    // Saving over it still works.
    tallowick::saveStartUp(tallowick::StartUpValues{}, 0, 0);
    // A default StartUpValues saves a length of 400, so reading 400 rather than the first-start
    // 300 shows that the save replaced the damaged file.
    EXPECT_EQ(tallowick::readStartUpValues().length, QStringLiteral("400"));
}

TEST(Position, StoredCoordinates) {
    struct Case {
        const char* stored;
        double expected;
    };
    // limit 8640 (screen 15360 - window 6720), centred 4320
    const Case cases[] = {{"", 4320}, {"1200", 1200}, {"-300", 0},  {"8641", 0},       {"8640", 8640},
                          {"0", 0},   {"abc", 0},     {"12abc", 0}, {"1200.5", 1200.5}};
    // placeCoordinate returns the centre for empty text and the number itself from 0 up to and
    // including the limit; it returns 0 for negative, over-limit or partly numeric text, and
    // fractions are kept.
    for (const Case& c : cases)
        EXPECT_EQ(tallowick::placeCoordinate(QString::fromLatin1(c.stored), 8640, 4320), c.expected)
            << c.stored;
}

TEST(ExtractName, Table) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\Work\\Billing.vbp", "Billing"},
        {"C:\\Work\\my.app.vbp", "my"},
        {"C:\\Work.old\\Billing", "Billing"},
        {"Billing.vbp", "Billing"},
        {"Billing", "Billing"},
        {"", ""},
        {"C:\\Work\\", ""},
        {"C:\\Work\\.vbp", ""},
        {"/home/ann/work.d/Billing.vbp", "Billing"},
        {"/home/ann/Été.vbp", "Été"},
    };
    // Extract_Name keeps what follows the last backslash or slash, up to its first dot. Dots in
    // folder names are ignored, a trailing separator or a leading dot gives empty, and fromUtf8
    // keeps the accented name intact.
    for (const Case& c : cases)
        EXPECT_EQ(tallowick::Extract_Name(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

} // namespace

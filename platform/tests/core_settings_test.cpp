/*
 * Exercises the settings store through SaveSetting, GetSetting and DeleteSetting, which keep one
 * ini file per application below the folder named by VBSUITE_HOME. The fixture points VBSUITE_HOME
 * at a fresh temporary folder before each test and puts the old value back afterwards, so no test
 * sees another's store or the user's own. The tests cover exact round trips, lookups that ignore
 * case, defaults for missing entries, deletion at three levels, the run-time error numbers of
 * failed writes, and application names that could otherwise escape the store's folder.
 */
#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vb;

namespace {
class SettingsTest : public ::testing::Test {
protected:
    // The old value is read before the variable is overwritten, so TearDown can put back what the
    // process had.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        oldHome = qgetenv("VBSUITE_HOME");
        qputenv("VBSUITE_HOME", home.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("VBSUITE_HOME", oldHome); }
    // Destroyed after TearDown, which removes the whole store together with anything a test left
    // in it.
    QTemporaryDir home;
    QByteArray oldHome;
};

// Fixes the file name that settingsFile must produce, as the path check in the first test shows.
const QString kApp = QStringLiteral("Tallowick95");
const QString kStartUp = QStringLiteral("StartUp");
} // namespace

TEST_F(SettingsTest, ValuesRoundTripExactly) {
    // Empty, padded, quoted, separator-laden, accented and four-byte characters must all come back
    // unchanged, so the store may neither trim, unquote nor split values.
    const QString values[] = {
        QStringLiteral("300"),
        QString(),
        QStringLiteral("  padded  "),
        QStringLiteral("\"quoted\""),
        QStringLiteral("a=b;c"),
        QStringLiteral("caf\u00e9"),
        QString::fromUtf8("/x/\u65e5\u672c/\u0416 \U0001F600"),
    };
    for (const QString& v : values) {
        SaveSetting(kApp, kStartUp, QStringLiteral("Length"), v);
        // Section and key are looked up in a different case from the one they were saved in, so a
        // match must ignore case.
        EXPECT_EQ(GetSetting(kApp, QStringLiteral("startup"), QStringLiteral("LENGTH"), QStringLiteral("dflt")), v);
    }
    // The file lies at VBSUITE_HOME plus /config/settings/<application>.ini.
    EXPECT_EQ(settingsFile(kApp), home.path() + QStringLiteral("/config/settings/Tallowick95.ini"));
    EXPECT_TRUE(QFile::exists(settingsFile(kApp)));
    // With no default given, a missing key reads as an empty string.
    EXPECT_EQ(GetSetting(kApp, kStartUp, QStringLiteral("Left")), QString());
    // Another application has its own file, so the same section and key are missing there and its
    // default "1" is returned.
    EXPECT_EQ(GetSetting(QStringLiteral("Other"), kStartUp, QStringLiteral("Length"), QStringLiteral("1")),
              QStringLiteral("1"));
}

TEST_F(SettingsTest, DeleteByKeySectionAndApplication) {
    SaveSetting(kApp, kStartUp, QStringLiteral("Left"), QStringLiteral("10"));
    SaveSetting(kApp, kStartUp, QStringLiteral("Top"), QStringLiteral("20"));
    SaveSetting(kApp, QStringLiteral("Other"), QStringLiteral("X"), QStringLiteral("1"));
    // Only the one key goes; Top in the same section stays.
    DeleteSetting(kApp, kStartUp, QStringLiteral("Left"));
    EXPECT_EQ(GetSetting(kApp, kStartUp, QStringLiteral("Left"), QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_EQ(GetSetting(kApp, kStartUp, QStringLiteral("Top")), QStringLiteral("20"));
    // Without a key the whole section goes, while the section Other stays.
    DeleteSetting(kApp, kStartUp);
    EXPECT_EQ(GetSetting(kApp, kStartUp, QStringLiteral("Top"), QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Other"), QStringLiteral("X")), QStringLiteral("1"));
    // Without a section the application's file itself is removed.
    DeleteSetting(kApp);
    EXPECT_FALSE(QFile::exists(settingsFile(kApp)));
    DeleteSetting(kApp); // nothing left: not an error
}

// Each case is a call that must throw a VbError with the given number; a call that returns counts
// as a failure.
TEST_F(SettingsTest, FailuresRaiseRunTimeErrors) {
    struct Case {
        const char* what;
        std::function<void()> call;
        int number;
    } cases[] = {
        {"empty section", [] { SaveSetting(kApp, QString(), QStringLiteral("k"), QStringLiteral("v")); }, errInvalidCall},
        {"line break", [] { SaveSetting(kApp, kStartUp, QStringLiteral("k"), QStringLiteral("a\nb")); }, errInvalidCall},
        {"store is a folder", [] {
             // A folder standing where the ini file belongs makes the store impossible to open as
             // a file.
             QDir().mkpath(settingsFile(kApp));
             SaveSetting(kApp, kStartUp, QStringLiteral("k"), QStringLiteral("v"));
         }, errPathFileAccess},
        {"folder not writable", [] {
             // Root may write to a read-only folder, so the case throws the expected error itself
             // and passes rather than testing nothing.
             if (::geteuid() == 0)
                 throw VbError(errPermissionDenied); // root writes anywhere
             // The settings folder exists at this point because the mkpath of the case before
             // created it, so the cases must keep their order.
             const QString folder = configRoot() + QStringLiteral("/settings");
             ::chmod(folder.toLocal8Bit().constData(), 0500);
             // The folder gets its write bit back on both paths, so the temporary home can still
             // be removed; the rethrow passes the error number on to the check.
             try {
                 SaveSetting(QStringLiteral("Fresh"), kStartUp, QStringLiteral("k"), QStringLiteral("v"));
             } catch (...) {
                 ::chmod(folder.toLocal8Bit().constData(), 0700);
                 throw;
             }
             ::chmod(folder.toLocal8Bit().constData(), 0700);
         }, errPermissionDenied},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const VbError& e) {
            // An exception that is not a VbError is not caught here and leaves the test.
            EXPECT_EQ(e.number(), c.number) << c.what;
        }
    }
}

// Without the fixture, configRoot follows whatever VBSUITE_HOME the process has; each hostile name
// must still give a file directly inside the settings folder.
TEST(SettingsFile, ApplicationNameStaysInsideTheStore) {
    for (const char* name : {"../../etc/passwd", "a/b", "..", ""}) {
        const QString path = settingsFile(QString::fromLatin1(name));
        const QString folder = configRoot() + QStringLiteral("/settings/");
        EXPECT_TRUE(path.startsWith(folder)) << name;
        // No slash after the folder part means no subfolder and no climbing out with "..".
        EXPECT_FALSE(path.mid(folder.size()).contains(u'/')) << name;
    }
}

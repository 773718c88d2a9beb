/*
 * Tests the host's add-in registration against a scratch Windows folder and configuration root. It
 * covers the [Add-Ins32] line in VB.INI, which isRegistered reads and registerIfMissing writes,
 * and the class entries that registerClass, findClass and unregisterClass keep under
 * HKEY_CLASSES_ROOT. The fixture points VBSUITE_WINDIR and VBSUITE_HOME into a temporary folder
 * and reloads the registry, so each test starts empty. The four entries differ in buffer size and
 * read mode, which decide how much of a stored value is compared with the "NotFound" marker.
 * Further tests cover name case, unwritable files reported per file, and refused progIds.
 */
#include "shared/host/registration.h"

#include "platform/core/profile.h"
#include "platform/core/registry.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace host;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same.
QByteArray slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh Windows folder and configuration root per test.
class RegistrationTest : public ::testing::Test {
protected:
    // The old values are saved for TearDown; registryReload comes after the variables change so
    // the registry is read from the new home.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        oldWindir = qgetenv("VBSUITE_WINDIR");
        oldHome = qgetenv("VBSUITE_HOME");
        windir = dir.filePath(QStringLiteral("windows"));
        ASSERT_TRUE(QDir().mkpath(windir));
        qputenv("VBSUITE_WINDIR", windir.toLocal8Bit());
        qputenv("VBSUITE_HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
        vb::registryReload();
    }
    void TearDown() override {
        vb::registryReload();
        qputenv("VBSUITE_WINDIR", oldWindir);
        qputenv("VBSUITE_HOME", oldHome);
    }
    // VB.INI lives directly in the Windows folder.
    QString iniPath() const { return windir + QStringLiteral("/VB.INI"); }
    void writeIni(const QByteArray& text) const {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // QTemporaryDir removes the folder and everything under it when the fixture is destroyed.
    QTemporaryDir dir;
    QString windir;
    QByteArray oldWindir, oldHome;
};

// Each entry pairs a progId with a buffer size, a read mode and the value written when the line is
// missing; Fern reads its first 12 characters, Pendrel its first 40, the others up to the first
// NUL within 255.
const RegistrationEntry kScriv{QStringLiteral("Scrivane.Connect"), 255, ReadMode::UpToNul,
                               QStringLiteral("1")};
const RegistrationEntry kPendrel{QStringLiteral("Pendrel.clsMain1"), 40, ReadMode::FirstN,
                                 QStringLiteral("0")};
const RegistrationEntry kTallow{QStringLiteral("Tallowick32.Connector"), 255, ReadMode::UpToNul,
                                QStringLiteral("0")};
const RegistrationEntry kFern{QStringLiteral("Ferngate.FernClass"), 12, ReadMode::FirstN,
                              QStringLiteral("0")};

TEST_F(RegistrationTest, MissingFileIsCreatedWithTheSectionAndTheLine) {
    ASSERT_FALSE(QFile::exists(iniPath()));
    EXPECT_FALSE(isRegistered(kTallow));
    EXPECT_TRUE(registerIfMissing(kTallow));

    const QByteArray text = slurp(iniPath());
    EXPECT_TRUE(text.contains("[Add-Ins32]")) << text.constData();
    EXPECT_TRUE(text.contains("Tallowick32.Connector=0")) << text.constData();
    EXPECT_TRUE(isRegistered(kTallow));
    // A second start finds the entry and writes nothing.
    EXPECT_FALSE(registerIfMissing(kTallow));
    EXPECT_EQ(slurp(iniPath()), text);
}

// Every deliverable's way of reading, over values a user may have left in VB.INI.
TEST_F(RegistrationTest, PresentValuesAreKeptAndOnlyTheMarkerIsRewritten) {
    struct Case {
        const char* stored; // the line's value; null: no line at all
        bool present;       // counts as registered
    };
    const QByteArray longValue(100, 'x');
    // By this table a line counts as missing only when absent or exactly "NotFound"; any other
    // value, an empty one too, counts as present.
    const Case cases[] = {
        {nullptr, false},
        {"0", true},
        {"1", true},
        {"", true},
        {"NotFound", false},
        {"notfound", true},      // the comparison is case-sensitive
        {"NotFoundExtra", true}, // longer than the marker: cut to N (12 or more) it still differs
        {longValue.constData(), true},
    };
    // Each entry meets each stored value: a present line leaves the file byte for byte unchanged;
    // a missing one is written with entry.value and the other lines kept.
    for (const RegistrationEntry& entry : {kScriv, kPendrel, kTallow, kFern}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(entry.progId.toStdString() + " = " + (c.stored ? c.stored : "(none)"));
            // CRLF lines, a comment, another section and another add-in, so the rewrite can be
            // checked to keep them all.
            QByteArray ini =
                "; host settings\r\n[Options]\r\nFontSize=10\r\n[Add-Ins32]\r\nOther.Thing=1\r\n";
            if (c.stored)
                ini += entry.progId.toLatin1() + '=' + c.stored + "\r\n";
            writeIni(ini);

            EXPECT_EQ(isRegistered(entry), c.present);
            EXPECT_EQ(registerIfMissing(entry), !c.present);
            const QByteArray after = slurp(iniPath());
            if (c.present) {
                EXPECT_EQ(after, ini);
            } else {
                // The "?" default tells a line that is still missing apart from the value just
                // written.
                EXPECT_EQ(vb::GetPrivateProfileString(QStringLiteral("Add-Ins32"), entry.progId,
                                                      QStringLiteral("?"), QStringLiteral("VB.INI")),
                          entry.value);
                for (const char* kept : {"; host settings", "FontSize=10", "Other.Thing=1"})
                    EXPECT_TRUE(after.contains(kept)) << kept;
                EXPECT_TRUE(isRegistered(entry));
            }
        }
    }
}

TEST_F(RegistrationTest, KeyNamesCompareWithoutRegardToCase) {
    // Both the section and the key are lowercase here, and the entry is still found.
    writeIni("[add-ins32]\r\nferngate.fernclass=1\r\n");
    EXPECT_TRUE(isRegistered(kFern));
}

TEST_F(RegistrationTest, BufferSizeBoundsTheTextRead) {
    // With a buffer of 8 the value "NotFoundX" is cut to the marker itself and counts as missing;
    // a buffer of 12 sees the whole value.
    writeIni("[Add-Ins32]\r\nFerngate.FernClass=NotFoundX\r\n");
    RegistrationEntry small = kFern;
    small.bufferSize = 8;
    // Cut to 8 characters, "NotFoundX" becomes "NotFound" whichever read mode is used, so both
    // modes call it missing.
    EXPECT_FALSE(isRegistered(small));
    small.readMode = ReadMode::UpToNul;
    EXPECT_FALSE(isRegistered(small));
    EXPECT_TRUE(isRegistered(kFern));
}

TEST_F(RegistrationTest, UnreadableFileCountsAsMissingAndAFailedWriteIsNotNoticed) {
    // With a folder where VB.INI should be, reading finds nothing, and registerIfMissing still
    // answers true and throws nothing; the folder stays.
    ASSERT_TRUE(QDir().mkpath(iniPath())); // a folder where the file should be
    EXPECT_FALSE(isRegistered(kPendrel));
    EXPECT_NO_THROW(EXPECT_TRUE(registerIfMissing(kPendrel)));
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
}

TEST_F(RegistrationTest, ClassRegistrationRoundTripsThroughTheRegistry) {
    const ClassRegistration local{QStringLiteral("Ferngate.FernClass"),
                                  QStringLiteral("/opt/vbsuite/bin/fern32"), ServerKind::LocalServer,
                                  QStringLiteral("Ferngate procedure browser")};
    const ClassRegistration inproc{QStringLiteral("Pendrel.clsMain1"),
                                   QStringLiteral("/opt/vbsuite/lib/libpendrel10.so"), ServerKind::InProcess,
                                   QStringLiteral("Pendrel - Add-In Visual Basic 4.0 32bit")};
    // Folder names in any script are ordinary: the path comes back whole.
    const ClassRegistration abroad{
        QStringLiteral("Tallowick32.Connector"),
        QString::fromUtf8("/x/\u65e5\u672c/\u0394\u03ad\u03bd\u03c4\u03c1\u03bf/tallowick32"),
        ServerKind::LocalServer, QString::fromUtf8("\u041a\u043e\u043c\u043c\u0435\u043d\u0442")};
    ClassRegistration found;
    EXPECT_FALSE(findClass(local.progId, &found));
    ASSERT_TRUE(registerClass(local));
    ASSERT_TRUE(registerClass(inproc));
    ASSERT_TRUE(registerClass(abroad));

    // Dropping what was loaded makes the checks below read what was saved.
    vb::registryReload(); // read back from the file, as the next program would
    for (const ClassRegistration& r : {local, inproc, abroad}) {
        // Lookups in upper case find each class, so progIds compare without case.
        ASSERT_TRUE(findClass(r.progId.toUpper(), &found)) << r.progId.toStdString();
        EXPECT_EQ(found.path, r.path);
        EXPECT_EQ(found.kind, r.kind);
        EXPECT_EQ(found.description, r.description);
    }
    vb::HKEY key = 0;
    // The kind is stored as readable text, "LocalServer", under a key named by the progId.
    ASSERT_EQ(vb::RegOpenKeyEx(vb::HKEY_CLASSES_ROOT, local.progId, 0, vb::KEY_QUERY_VALUE, &key),
              vb::ERROR_SUCCESS);
    QString kind;
    EXPECT_EQ(vb::RegQueryString(key, QStringLiteral("Kind"), &kind), vb::ERROR_SUCCESS);
    EXPECT_EQ(kind, QStringLiteral("LocalServer"));
    vb::RegCloseKey(key);

    // Each start registers again: a moved program is found at its new path.
    ClassRegistration moved = local;
    moved.path = QStringLiteral("/usr/local/bin/fern32");
    ASSERT_TRUE(registerClass(moved));
    ASSERT_TRUE(findClass(local.progId, &found));
    EXPECT_EQ(found.path, moved.path);

    // Unregistering answers true once and false when nothing is left, and leaves the other
    // classes; findClass accepts a null result to ask only whether the class exists.
    EXPECT_TRUE(unregisterClass(local.progId));
    EXPECT_FALSE(findClass(local.progId, &found));
    EXPECT_FALSE(unregisterClass(local.progId));
    EXPECT_TRUE(findClass(inproc.progId, nullptr));
}

// A program started on its own to register itself learns what could not be written, by file;
// the host's own way of registering (registerIfMissing) still notices nothing.
TEST_F(RegistrationTest, AStartThatCannotWriteSaysWhichFileAndWhy) {
    // The file HKEY_CLASSES_ROOT is saved to, which the third case replaces with a link to
    // /dev/full.
    const QString registryFile = vb::registryFile(vb::HKEY_CLASSES_ROOT);
    const ClassRegistration cls{kTallow.progId, QStringLiteral("/bin/true"), ServerKind::LocalServer,
                                QString()};
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        QString file;   // the file the message names
        int entryError; // the error registerIfMissingOrRaise raises, 0 for none
    } cases[] = {
        {"VB.INI is a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(iniPath()).constData(), 0600), 0); },
         iniPath(), vb::errPathFileAccess},
        {"VB.INI is /dev/full", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), iniPath())); },
         iniPath(), vb::errPathFileAccess},
        {"the registry is /dev/full",
         [&] {
             ASSERT_TRUE(QDir().mkpath(QFileInfo(registryFile).absolutePath()));
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), registryFile));
         },
         registryFile, 0},
    };
    // Each case starts with neither file present, then breaks one: registerAtStart must answer one
    // line starting with that file's path and ": ".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(iniPath());
        QFile::remove(registryFile);
        vb::registryReload();
        c.breakIt();
        const QString said = registerAtStart(cls, kTallow);
        EXPECT_TRUE(said.startsWith(c.file + QStringLiteral(": "))) << said.toStdString();
        EXPECT_EQ(said.count(QLatin1Char('\n')), 0) << said.toStdString();
        int raised = 0;
        try {
            // Only a broken VB.INI makes this raise errPathFileAccess; a broken registry file
            // leaves it silent.
            registerIfMissingOrRaise(kTallow);
        } catch (const vb::VbError& e) {
            raised = e.number();
        }
        EXPECT_EQ(raised, c.entryError);
        EXPECT_NO_THROW(registerIfMissing(kTallow));
    }
    QFile::remove(iniPath());
    QFile::remove(registryFile);
    vb::registryReload();
    // With nothing broken, registerAtStart answers an empty string and both the INI line and the
    // class are in place.
    EXPECT_EQ(registerAtStart(cls, kTallow), QString());
    EXPECT_TRUE(isRegistered(kTallow));
    EXPECT_TRUE(findClass(kTallow.progId, nullptr));
}

TEST_F(RegistrationTest, BadProgIdsAreRefusedWithoutTouchingTheRegistry) {
    // An empty progId, a blank one, and one holding a backslash are all refused and never found.
    for (const QString& progId : {QString(), QStringLiteral("  "), QStringLiteral("Evil\\CLSID")}) {
        EXPECT_FALSE(
            registerClass({progId, QStringLiteral("/bin/true"), ServerKind::LocalServer, QString()}));
        EXPECT_FALSE(findClass(progId, nullptr));
    }
    vb::HKEY key = 0;
    // The backslash did not split into a key path: no "Evil" key was made.
    EXPECT_NE(vb::RegOpenKeyEx(vb::HKEY_CLASSES_ROOT, QStringLiteral("Evil"), 0, vb::KEY_QUERY_VALUE, &key),
              vb::ERROR_SUCCESS);
}

} // namespace

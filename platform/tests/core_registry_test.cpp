/*
 * Tests the registry functions, which keep each root key in its own REGEDIT4 text file under the
 * folder named by VBSUITE_HOME; the fixture points that at a fresh temporary folder and calls
 * registryReload so nothing cached carries over between tests. The cases cover error numbers for
 * missing keys and bad handles, chains of created keys, the text form of each value type and its
 * round trip through reload, text in any script, buffer sizing, interrupted and failing rewrites,
 * damaged and hand-edited files, deletion, concurrent processes and case-insensitive lookup among
 * many keys.
 */
#include "core_child_process.h"

#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/userfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vb;
using vbtest::runInChild;

namespace {
// Created under HKEY_LOCAL_MACHINE, its names appear in the file in the case written here.
const QString kScrivane = QStringLiteral("Software\\Ottermoor\\Scrivane\\1.0");

QByteArray slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folder first, since a root's file may sit in a folder not yet created.
void spit(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A fresh configuration root per test, and nothing remembered from the test before.
class RegistryTest : public ::testing::Test {
protected:
    // registryReload comes after VBSUITE_HOME changes, so the registry is read afresh from the new
    // home; TearDown reloads again before putting the old home back.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        oldHome = qgetenv("VBSUITE_HOME");
        qputenv("VBSUITE_HOME", home.path().toLocal8Bit());
        registryReload();
    }
    void TearDown() override {
        registryReload();
        qputenv("VBSUITE_HOME", oldHome);
    }
    // A failure is recorded as a non-fatal expectation, and the handle returned then stays 0.
    HKEY create(HKEY root, const QString& path) {
        HKEY h = 0;
        unsigned long disposition = 0;
        EXPECT_EQ(RegCreateKeyEx(root, path, 0, {}, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &h,
                                 &disposition),
                  ERROR_SUCCESS);
        return h;
    }
    // The size counts one byte past the text, the terminating NUL that QByteArray keeps after its
    // data, as REG_SZ sizes do.
    static long setString(HKEY h, const char* name, const QByteArray& text) {
        return RegSetValueEx(h, QString::fromLatin1(name), 0, REG_SZ,
                             reinterpret_cast<const unsigned char*>(text.constData()),
                             (unsigned long)(text.size() + 1));
    }
    static QString query(HKEY h, const char* name, long* rc = nullptr) {
        QString v;
        const long r = RegQueryString(h, QString::fromLatin1(name), &v);
        if (rc)
            *rc = r;
        return v;
    }

    QTemporaryDir home;
    QByteArray oldHome;
};
} // namespace

// The cases are initialised in the listed order, after the close, so each call runs on a handle
// that is no longer valid or was never given out.
TEST_F(RegistryTest, MissingKeysAndValuesAndBadHandlesGiveTheirNumbers) {
    HKEY h = 0;
    // Opening before anything is created gives ERROR_FILE_NOT_FOUND, as does querying a value
    // never set.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kScrivane, 0, KEY_ALL_ACCESS, &h), ERROR_FILE_NOT_FOUND);
    h = create(HKEY_LOCAL_MACHINE, kScrivane);
    unsigned long type = 0, size = 255;
    unsigned char buf[255];
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("Current File"), nullptr, &type, buf, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    struct Case {
        const char* what;
        long rc;
    } cases[] = {
        {"closed handle", RegQueryValueEx(h, QStringLiteral("x"), nullptr, &type, buf, &size)},
        {"closed twice", RegCloseKey(h)},
        {"made-up handle", RegSetString(0x4242, QStringLiteral("x"), QStringLiteral("y"))},
        {"unknown root", RegOpenKeyEx(HKEY(0x80000009), QStringLiteral("x"), 0, KEY_ALL_ACCESS, &h)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rc, ERROR_INVALID_HANDLE) << c.what;
}

TEST_F(RegistryTest, CreatesAChainOfKeysThatPersists) {
    unsigned long disposition = 0;
    HKEY h = 0;
    // One call creates every missing key on the way, so disposition reports a new key.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kScrivane + QStringLiteral("\\Window Positions"), 0, {}, 0,
                             KEY_ALL_ACCESS, nullptr, &h, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(h);
    // Different case, same keys: the existing chain is opened, and the file keeps the names as
    // first written.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\ottermoor"), 0, {}, 0, KEY_ALL_ACCESS,
                             nullptr, &h, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Relative to an open key, names in any case.
    HKEY sub = 0;
    EXPECT_EQ(RegOpenKeyEx(h, QStringLiteral("scrivane\\1.0\\WINDOW POSITIONS"), 0, KEY_ALL_ACCESS, &sub),
              ERROR_SUCCESS);
    RegCloseKey(sub);
    RegCloseKey(h);

    // Traced: REGEDIT4 and a blank line, then each key of the chain as its own header followed by
    // a blank line, parents first.
    EXPECT_EQ(slurp(registryFile(HKEY_LOCAL_MACHINE)),
              QByteArray("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n"
                         "[HKEY_LOCAL_MACHINE\\Software\\Ottermoor]\r\n\r\n"
                         "[HKEY_LOCAL_MACHINE\\Software\\Ottermoor\\Scrivane]\r\n\r\n"
                         "[HKEY_LOCAL_MACHINE\\Software\\Ottermoor\\Scrivane\\1.0]\r\n\r\n"
                         "[HKEY_LOCAL_MACHINE\\Software\\Ottermoor\\Scrivane\\1.0\\Window Positions]\r\n\r\n"));
    // After dropping what is in memory, the key is found again from the file alone.
    registryReload();
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kScrivane + QStringLiteral("\\Window Positions"), 0,
                           KEY_ALL_ACCESS, &h),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile) {
    HKEY h = create(HKEY_LOCAL_MACHINE, kScrivane);
    ASSERT_EQ(setString(h, "Current File", "C:\\VB\\SCRIV.TXT"), ERROR_SUCCESS);
    ASSERT_EQ(RegSetString(h, QString(), QStringLiteral("say \"hi\" caf\u00e9")), ERROR_SUCCESS);
    const quint32 d = 42;
    ASSERT_EQ(RegSetValueEx(h, QStringLiteral("Count"), 0, REG_DWORD, reinterpret_cast<const unsigned char*>(&d), 4),
              ERROR_SUCCESS);
    const unsigned char bin[] = {0x00, 0xff, 0x10};
    ASSERT_EQ(RegSetValueEx(h, QStringLiteral("Blob"), 0, REG_BINARY, bin, 3), ERROR_SUCCESS);
    ASSERT_EQ(RegSetString(h, QStringLiteral("Lines"), QStringLiteral("a\r\nb")), ERROR_SUCCESS);
    // mid(8) skips the header, its blank line and the three parent keys with their blanks. Traced:
    // backslashes and quotes are escaped, the unnamed value is written as @, é as its two UTF-8
    // bytes, 42 as eight hex digits, and a string with a line break as hex(1) bytes ending in the
    // terminator 00.
    EXPECT_EQ(slurp(registryFile(HKEY_LOCAL_MACHINE)).split('\n').mid(8).join('\n'),
              QByteArray("[HKEY_LOCAL_MACHINE\\Software\\Ottermoor\\Scrivane\\1.0]\r\n"
                         "\"Current File\"=\"C:\\\\VB\\\\SCRIV.TXT\"\r\n"
                         "@=\"say \\\"hi\\\" caf\xc3\xa9\"\r\n"
                         "\"Count\"=dword:0000002a\r\n"
                         "\"Blob\"=hex:00,ff,10\r\n"
                         "\"Lines\"=hex(1):61,0d,0a,62,00\r\n\r\n"));
    RegCloseKey(h);

    registryReload();
    HKEY r = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kScrivane, 0, KEY_QUERY_VALUE, &r), ERROR_SUCCESS);
    EXPECT_EQ(query(r, "current file"), QStringLiteral("C:\\VB\\SCRIV.TXT"));
    EXPECT_EQ(query(r, ""), QStringLiteral("say \"hi\" caf\u00e9"));
    // A DWORD read as a string comes back in decimal.
    EXPECT_EQ(query(r, "Count"), QStringLiteral("42"));
    EXPECT_EQ(query(r, "Lines"), QStringLiteral("a\r\nb"));
    unsigned long type = 0, size = 16;
    unsigned char buf[16] = {};
    ASSERT_EQ(RegQueryValueEx(r, QStringLiteral("Blob"), nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    // size, given as 16, comes back as the three bytes stored.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), int(size)), QByteArray("\x00\xff\x10", 3));
    // Read-only handle.
    EXPECT_EQ(RegSetString(r, QStringLiteral("x"), QStringLiteral("y")), ERROR_ACCESS_DENIED);
    RegCloseKey(r);
}

// Paths and names in any script are kept whole, in the file as in memory; the byte functions
// give them in the code page as their ANSI forms do; a file written before in the code page reads
// as it did and is in UTF-8 once written again.
TEST_F(RegistryTest, AnyTextIsKeptWholeAndOldFilesStillRead) {
    // Scripts outside the code page, an emoji beyond 16 bits, backslash and quote, and a line
    // break.
    const QString texts[] = {
        QString::fromUtf8("/x/\u65e5\u672c/fern32"),
        QString::fromUtf8("/home/\u03b1\u03b2/\u0436\u0443\u0440\u043d\u0430\u043b.svl"),
        QString::fromUtf8("caf\u00e9 \U0001F600 \\ \"q\""),
        QString::fromUtf8("\u65e5\r\n\u672c"),
    };
    const QString keyName = QString::fromUtf8("Software\\\u65e5\u672c");
    HKEY h = create(HKEY_CLASSES_ROOT, keyName);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(RegSetString(h, QStringLiteral("Path"), text), ERROR_SUCCESS);
        // The handle opened before the reload is still used after it.
        registryReload();
        EXPECT_EQ(query(h, "Path"), text);
        // Texts with a line break or quote are skipped here, since the file holds them escaped or
        // as hex.
        if (!text.contains(u'\n') && !text.contains(u'"')) {
            EXPECT_TRUE(slurp(registryFile(HKEY_CLASSES_ROOT)).contains(text.toUtf8()));
        }
    }
    EXPECT_TRUE(
        slurp(registryFile(HKEY_CLASSES_ROOT)).contains(("[HKEY_CLASSES_ROOT\\" + keyName + "]").toUtf8()));
    ASSERT_EQ(RegSetString(h, QStringLiteral("Path"), texts[0]), ERROR_SUCCESS);
    unsigned long type = 0, size = 64;
    unsigned char buf[64] = {};
    ASSERT_EQ(RegQueryValueEx(h, QStringLiteral("Path"), nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), int(size)), QByteArray("/x/?\?/fern32", 13));
    RegCloseKey(h);

    // A root written in the code page before: its strings, hex strings and key names read as such.
    spit(registryFile(HKEY_LOCAL_MACHINE), "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Caf\xe9]"
                                           "\r\n\"Current File\"=\"C:\\\\r\xe9sum\xe9.svl\"\r\n"
                                           "\"Lines\"=hex(1):e9,0d,0a,62,00\r\n\r\n");
    // The E9 bytes in the key name, in the string and in the hex(1) data are all read as é.
    registryReload();
    HKEY old = 0;
    ASSERT_EQ(
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, QString::fromUtf8("Software\\Caf\u00e9"), 0, KEY_ALL_ACCESS, &old),
        ERROR_SUCCESS);
    EXPECT_EQ(query(old, "Current File"), QString::fromUtf8("C:\\r\u00e9sum\u00e9.svl"));
    EXPECT_EQ(query(old, "Lines"), QString::fromUtf8("\u00e9\r\nb"));
    ASSERT_EQ(RegSetString(old, QStringLiteral("New"), texts[0]), ERROR_SUCCESS);
    const QByteArray rewritten = slurp(registryFile(HKEY_LOCAL_MACHINE));
    // One write rewrites the whole root in UTF-8, old lines included: the single E9 in the hex(1)
    // data becomes c3,a9, so that value grows by a byte.
    EXPECT_TRUE(rewritten.contains("Caf\xc3\xa9]")) << rewritten.constData();
    EXPECT_TRUE(rewritten.contains("r\xc3\xa9sum\xc3\xa9.svl")) << rewritten.constData();
    EXPECT_TRUE(rewritten.contains("hex(1):c3,a9,0d,0a,62,00")) << rewritten.constData();
    registryReload();
    EXPECT_EQ(query(old, "Current File"), QString::fromUtf8("C:\\r\u00e9sum\u00e9.svl"));
    EXPECT_EQ(query(old, "New"), texts[0]);
    RegCloseKey(old);
}

TEST_F(RegistryTest, StringSizesAndSmallBuffers) {
    HKEY h = create(HKEY_LOCAL_MACHINE, kScrivane);
    // 1000 x's then E9, n, d make 1003 bytes, so needed is 1004 with the NUL.
    const QByteArray longValue = QByteArray(1000, 'x') + "\xe9nd"; // past the old 255 limit
    ASSERT_EQ(setString(h, "Current File", longValue), ERROR_SUCCESS);
    const unsigned long needed = (unsigned long)longValue.size() + 1;

    unsigned long type = 0, size = 0;
    // A null data pointer asks only for the size.
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("Current File"), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, needed);

    QByteArray buf(2000, '#');
    auto* data = reinterpret_cast<unsigned char*>(buf.data());
    size = 255;
    // 255 is too small: ERROR_MORE_DATA, with size set to what is needed.
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("Current File"), nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);
    size = needed;
    ASSERT_EQ(RegQueryValueEx(h, QStringLiteral("Current File"), nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(buf.left(int(needed)), longValue + QByteArray(1, '\0'));
    // The byte after the terminator is still '#', so nothing was written beyond size.
    EXPECT_EQ(buf[int(needed)], '#');

    registryReload();
    // After reload the E9 byte reads as é, matching a Latin-1 reading of the bytes set.
    EXPECT_EQ(query(h, "Current File"), QString::fromLatin1(longValue));
    RegCloseKey(h);
}

TEST_F(RegistryTest, CrashBeforeRenameLeavesTheOldFile) {
    HKEY h = create(HKEY_LOCAL_MACHINE, kScrivane);
    ASSERT_EQ(setString(h, "Current File", "old"), ERROR_SUCCESS);
    const QString file = registryFile(HKEY_LOCAL_MACHINE);
    const QByteArray before = slurp(file);
    const QStringList alone = QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden);

    // A program killed after it wrote half a new file, before the rename: the old file is what
    // counts, and the next change removes the half-written one.
    EXPECT_EQ(runInChild([&] {
                  // new and _exit leave the rewrite neither finished nor destroyed, as if the
                  // program were killed mid-write; the return after _exit is never reached and
                  // only gives the lambda its type.
                  auto* rewrite = new FileRewrite(file);
                  rewrite->write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\half");
                  ::_exit(0);
                  return 0;
              }),
              0);
    registryReload();
    EXPECT_EQ(query(h, "Current File"), QStringLiteral("old"));
    // alone was listed before the crash, so equality shows the half-written file is gone after
    // this change.
    ASSERT_EQ(setString(h, "Current File", "newer"), ERROR_SUCCESS);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden), alone);
    EXPECT_EQ(query(h, "Current File"), QStringLiteral("newer"));

    // A write that cannot finish (a full disk) reports 1013 and leaves both the file and what
    // later reads see untouched.
    const QByteArray good = slurp(file);
    // Ignoring SIGXFSZ makes a write past the 16-byte size limit fail instead of killing the
    // child; the limit, set in the child only, is smaller than the file, so the rewrite cannot
    // finish, and the child also checks that its own later read still sees newer.
    EXPECT_EQ(runInChild([&] {
                  ::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{16, 16};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  if (setString(h, "Current File", "lost") != ERROR_CANTWRITE)
                      return 1;
                  return query(h, "Current File") == QStringLiteral("newer") ? 0 : 2;
              }),
              0);
    EXPECT_EQ(slurp(file), good);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden), alone);
    // The first rewrite did change the file, so comparing with good afterwards proves something.
    EXPECT_NE(before, good);
    RegCloseKey(h);
}

TEST_F(RegistryTest, DamagedFileGivesBadDbAndIsNotOverwritten) {
    const QString file = registryFile(HKEY_LOCAL_MACHINE);
    // Traced: a wrong first line, a value before any key, an unterminated quote, a key under a
    // root other than the file's, hex that is not hex, nine DWORD digits, and a NUL byte inside a
    // key name.
    const QByteArray damaged[] = {
        "not a registry file\r\n",
        "REGEDIT4\r\n\r\n\"Orphan\"=\"value before any key\"\r\n",
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\"Unterminated=\"x\r\n",
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n",
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\"H\"=hex:zz\r\n",
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\"D\"=dword:123456789\r\n",
        QByteArray("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\0]\r\n\"a\"", 50),
    };
    for (const QByteArray& bytes : damaged) {
        spit(file, bytes);
        registryReload();
        HKEY h = 0;
        // Both open and create give ERROR_BADDB, and neither rewrites the file; the
        // HKEY_CURRENT_USER file is separate and still works.
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Software"), 0, KEY_ALL_ACCESS, &h), ERROR_BADDB)
            << bytes.constData();
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kScrivane, 0, {}, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
                  ERROR_BADDB);
        EXPECT_EQ(slurp(file), bytes) << "the user's file is kept for mending";
        // Other roots are not affected.
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kScrivane, 0, {}, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    }
}

TEST_F(RegistryTest, HandEditedFileIsSeen) {
    HKEY h = create(HKEY_LOCAL_MACHINE, kScrivane);
    ASSERT_EQ(setString(h, "Current File", "before"), ERROR_SUCCESS);
    // Edited with another program while we run: LF line ends, comments, continued hex, blanks.
    spit(registryFile(HKEY_LOCAL_MACHINE),
         "REGEDIT4\n; edited by hand\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ottermoor\\Scrivane\\1.0]\n"
         "\"Current File\" = \"C:\\\\edited.txt\"\n\"Bytes\"=hex:01,02,\\\n  03\n"
         "\"Expand\"=hex(2):25,50,25,00\n");
    // No registryReload: an edit made while the handle is open is seen on the next query. Traced:
    // LF ends, a comment, spaces around '=', SOFTWARE in another case, hex continued with a
    // trailing backslash, and hex(2) returned as %P% without expansion.
    EXPECT_EQ(query(h, "Current File"), QStringLiteral("C:\\edited.txt"));
    EXPECT_EQ(query(h, "Expand"), QStringLiteral("%P%"));
    unsigned long type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(h, QStringLiteral("Bytes"), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    // 01,02 and the continued 03 make three bytes.
    EXPECT_EQ(size, 3u);
    // A key removed by hand under an open handle.
    spit(registryFile(HKEY_LOCAL_MACHINE), "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n");
    long rc = 0;
    query(h, "Current File", &rc);
    // The open handle's key is gone from the file, so the query reports ERROR_KEY_DELETED.
    EXPECT_EQ(rc, ERROR_KEY_DELETED);
    RegCloseKey(h);
}

TEST_F(RegistryTest, DeletesValuesAndLeafKeys) {
    HKEY h = create(HKEY_LOCAL_MACHINE, kScrivane + QStringLiteral("\\Windows Loaded"));
    ASSERT_EQ(RegSetString(h, QStringLiteral("frmMain"), QStringLiteral("1")), ERROR_SUCCESS);
    // Value names match regardless of case, and deleting again gives ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegDeleteValue(h, QStringLiteral("FRMMAIN")), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(h, QStringLiteral("frmMain")), ERROR_FILE_NOT_FOUND);
    RegCloseKey(h);
    // A key with subkeys is refused with ERROR_ACCESS_DENIED, while the leaf below, named in
    // another case, is deleted.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Ottermoor")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, kScrivane + QStringLiteral("\\windows loaded")), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kScrivane + QStringLiteral("\\Windows Loaded"), 0, KEY_ALL_ACCESS, &h),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nope")), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ProgramsStartingTogetherKeepEachOthersKeys) {
    // Eight first starts on a fresh home, each registering itself and reading back at once: none
    // may see a damaged root or miss a key it has just made, and every key stays.
    constexpr int kPrograms = 8;
    // Return codes 1 to 4 name the failed step: create, set, reopen, read back.
    const std::vector<int> statuses = vbtest::runTogether(kPrograms, [&](int i) {
        for (int round = 0; round < 5; ++round) {
            const QString path = kScrivane + QStringLiteral("\\Program%1\\Round%2").arg(i).arg(round);
            HKEY h = 0;
            if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, {}, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
                ERROR_SUCCESS)
                return 1;
            if (RegSetString(h, QStringLiteral("Current File"), QString::number(i)) != ERROR_SUCCESS)
                return 2;
            RegCloseKey(h);
            if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS)
                return 3;
            if (query(h, "Current File") != QString::number(i))
                return 4;
            RegCloseKey(h);
        }
        return 0;
    });
    EXPECT_EQ(statuses, std::vector<int>(kPrograms, 0));
    // Reloaded, so the check reads what the eight writers left in the file, not this process's
    // memory.
    registryReload();
    for (int i = 0; i < kPrograms; ++i) {
        HKEY h = 0;
        const QString path = kScrivane + QStringLiteral("\\Program%1\\Round4").arg(i);
        ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS) << i;
        EXPECT_EQ(query(h, "Current File"), QString::number(i));
        RegCloseKey(h);
    }
}

TEST_F(RegistryTest, ManyKeysUnderOneParentAreFoundInAnyCase) {
    // Past the few keys that are searched one by one, the lookups go through an index that must
    // follow every change.
    HKEY parent = create(HKEY_CLASSES_ROOT, QStringLiteral("CLSID"));
    for (int i = 0; i < 100; ++i) {
        HKEY h = create(parent, QStringLiteral("Server%1").arg(i));
        ASSERT_EQ(RegSetString(h, QStringLiteral("Value%1").arg(i), QStringLiteral("v")), ERROR_SUCCESS);
        RegCloseKey(h);
    }
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(RegSetString(parent, QStringLiteral("Name%1").arg(i), QString::number(i)), ERROR_SUCCESS);
    // SERVER7 and name3 differ in case from how they were created; server7 is made again empty, so
    // Value7 is gone and i == 7 expects ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegDeleteKey(parent, QStringLiteral("SERVER7")), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(parent, QStringLiteral("name3")), ERROR_SUCCESS);
    HKEY again = create(parent, QStringLiteral("server7"));
    RegCloseKey(again);
    // The same checks run on the state in memory and again after reading it from disk.
    for (const bool fromDisk : {false, true}) {
        if (fromDisk)
            registryReload();
        for (int i = 0; i < 100; ++i) {
            HKEY h = 0;
            ASSERT_EQ(RegOpenKeyEx(parent, QStringLiteral("SERVER%1").arg(i), 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
            QString v;
            EXPECT_EQ(RegQueryString(h, QStringLiteral("VALUE%1").arg(i), &v), i == 7 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
            RegCloseKey(h);
        }
        long rc = 0;
        EXPECT_EQ(query(parent, "NAME39"), QStringLiteral("39"));
        query(parent, "NAME3", &rc);
        EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
    }
    RegCloseKey(parent);
}

TEST(RegistryText, ParsesAndWritesBackTheSameText) {
    // hex(0) with no bytes is a value too and must be written back exactly.
    const QByteArray text = "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\Scrivane.Connect]\r\n@=\"Scrivane\"\r\n\r\n"
                            "[HKEY_CLASSES_ROOT\\Scrivane.Connect\\Program]\r\n\"Path\"=\"\\\\x\"\r\n"
                            "\"Kind\"=dword:00000001\r\n\"None\"=hex(0):\r\n\r\n";
    const RegistryParseResult r = parseRegistryText(text);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Parsing then serialising gives back the very same bytes.
    EXPECT_EQ(r.serialised, text);
    const RegistryParseResult bad = parseRegistryText("REGEDIT4\r\n[HKEY_NOWHERE]\r\n");
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.error.startsWith(QStringLiteral("line 2"))) << bad.error.toStdString();
}

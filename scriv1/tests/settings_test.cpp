// The settings key: its creation, the current library, and the registry error messages.
#include "platform/core/registry.h"
#include "platform/testing/scripted_ports.h"
#include "scriv1/library/settings.h"
#include "scriv1/shell/report.h"
#include "test_util.h"

using namespace scriv1;
using namespace scriv1::testing;

namespace {

// Tests the settings key in the registry: creating it with its sub-keys, keeping the current
// library value when the keys are created again, reading that value through Code(), and the
// message ShowRegErr gives for each registry error number before it ends the program.
// currentFileValue reads the stored value directly, so tests can check what Code() and
// setCurrentLibrary leave in the registry. It returns an empty string and leaves the failing code
// in rc when the key cannot be opened, and it closes the key after reading.
QString currentFileValue(long* rc) {
    vb::HKEY key = 0;
    *rc = vb::RegOpenKeyEx(vb::HKEY_LOCAL_MACHINE, kSettingsKey, 0, vb::KEY_ALL_ACCESS, &key);
    if (*rc != vb::ERROR_SUCCESS)
        return {};
    QString value;
    *rc = vb::RegQueryString(key, kCurrentFileValue, &value);
    vb::RegCloseKey(key);
    return value;
}

TEST(SettingsKeys, CreatedOnceWithBothSubKeys) {
    TempFolder dir;
    createSettingsKeys();
    // The main key and both sub-keys must each open.
    for (const QString& k : {kSettingsKey, kPositionsKey, kLoadedKey}) {
        vb::HKEY key = 0;
        EXPECT_EQ(vb::RegOpenKeyEx(vb::HKEY_LOCAL_MACHINE, k, 0, vb::KEY_ALL_ACCESS, &key), vb::ERROR_SUCCESS)
            << k.toStdString();
        vb::RegCloseKey(key);
    }
    setCurrentLibrary(QStringLiteral("/x/y.svl"));
    createSettingsKeys(); // again: nothing stored is lost
    long rc = 0;
    EXPECT_EQ(currentFileValue(&rc), "/x/y.svl");
}

// On a first run Code() returns an empty string, leaves an empty value that reads back without
// error, and shows no message.
TEST(Code, FirstRunCreatesTheValueEmpty) {
    TempFolder dir;
    vb::testing::ScriptedPorts ports;
    createSettingsKeys();
    EXPECT_EQ(Code(), "");
    long rc = 0;
    EXPECT_EQ(currentFileValue(&rc), "");
    EXPECT_EQ(rc, vb::ERROR_SUCCESS);
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

// Only spaces around the path are removed, so a leading tab stays. A path of over 400 characters
// comes back whole.
TEST(Code, ReturnsThePathWithoutBlanksAroundAndOfAnyLength) {
    TempFolder dir;
    vb::testing::ScriptedPorts ports;
    createSettingsKeys();
    const QString longPath = QStringLiteral("/") + QString(400, u'd') + QStringLiteral("/lib.svl");
    const struct {
        QString stored;
        QString returned;
    } cases[] = {
        {QStringLiteral("  /home/me/code.svl  "), QStringLiteral("/home/me/code.svl")},
        {longPath, longPath},
        {QStringLiteral("\t/tab.svl"), QStringLiteral("\t/tab.svl")},
    };
    for (const auto& c : cases) {
        setCurrentLibrary(c.stored);
        EXPECT_EQ(Code(), c.returned);
    }
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

// Without createSettingsKeys the key is absent, so Code() reports registry error 2 with the
// generic text and ends the program.
TEST(Code, MissingKeyEndsTheProgramWithTheRegistryMessage) {
    TempFolder dir;
    vb::testing::ScriptedPorts ports;
    EXPECT_THROW(Code(), vb::ProgramEnded);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown[0].text, "Undefined Key Error Code #2");
    EXPECT_EQ(ports.messageBox.shown[0].icon(), vb::vbInformation);
    EXPECT_EQ(ports.messageBox.shown[0].title, "Scrivane 1.0");
    EXPECT_TRUE(ports.system.ended);
}

// Numbers without a message of their own fall back to the generic text with the number appended. A
// fresh ScriptedPorts per case keeps one message per number.
TEST(ShowRegErr, MessagesByNumber) {
    const struct {
        long number;
        const char* text;
    } cases[] = {
        {1009, "Corrupt Registry Database!"},
        {1010, "Key name is bad."},
        {1011, "Cannot Open Key."},
        {1012, "Cannot Read Key."},
        {1013, "Cannot Write Key."},
        {5, "Access to Registry Denied."},
        {14, "Out of Memory."},
        {87, "Invalid Parameter"},
        {2, "Undefined Key Error Code #2"},
        {234, "Undefined Key Error Code #234"},
    };
    for (const auto& c : cases) {
        vb::testing::ScriptedPorts ports;
        EXPECT_THROW(ShowRegErr(c.number), vb::ProgramEnded);
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        EXPECT_EQ(ports.messageBox.shown[0].text, QString::fromUtf8(c.text));
        EXPECT_TRUE(ports.system.ended);
    }
}

} // namespace

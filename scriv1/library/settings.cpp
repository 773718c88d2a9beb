/*
 * Keeps the program's settings under kSettingsKey in the machine-wide registry. createSettingsKeys
 * builds the key chain, Code reads the current library from it, and setCurrentLibrary writes it.
 * Code needs the key to exist and ends the program through ShowRegErr otherwise, so the main
 * window's load runs createSettingsKeys first. setCurrentLibrary creates the keys itself when they
 * are missing.
 */
#include "scriv1/library/settings.h"

#include "platform/core/registry.h"
#include "scriv1/shell/report.h"

namespace scriv1 {

void createSettingsKeys() {
    using namespace vb;
    bool present = true;
    // present stays true only when both sub-keys open.
    for (const QString& key : {kPositionsKey, kLoadedKey}) {
        HKEY h = 0;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS)
            RegCloseKey(h);
        else
            present = false;
    }
    if (present)
        return;
    // Build the chain a level at a time; creating a key that exists opens it.
    HKEY software = 0;
    // The software key is opened first and created only when the open left the handle zero.
    RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("software"), 0, KEY_ALL_ACCESS, &software);
    if (!software)
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("software"), 0, {}, REG_OPTION_NON_VOLATILE,
                       KEY_ALL_ACCESS, nullptr, &software, nullptr);
    HKEY parent = software;
    for (const char* name : {"Ottermoor", "Scrivane", "1.0"}) {
        HKEY child = 0;
        unsigned long disposition = 0;
        RegCreateKeyEx(parent, QString::fromLatin1(name), 0, {}, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                       nullptr, &child, &disposition);
        // Each parent is closed once its child's handle is taken. After the loop, parent therefore
        // holds the deepest key, and that is the only handle closed at the end.
        if (parent)
            RegCloseKey(parent);
        parent = child;
    }
    for (const char* name : {"Window Positions", "Windows Loaded"}) {
        HKEY child = 0;
        unsigned long disposition = 0;
        // Both sub-keys' handles are closed at once, and a failed creation is passed over
        // silently.
        if (RegCreateKeyEx(parent, QString::fromLatin1(name), 0, {}, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &child, &disposition) == ERROR_SUCCESS)
            RegCloseKey(child);
    }
    if (parent)
        RegCloseKey(parent);
}

// Listed error numbers map to fixed texts, and any other number is shown with its value; for
// example, 2 gives "Undefined Key Error Code #2".
QString regErrorMessage(long number) {
    switch (number) {
    case 1009:
        return QStringLiteral("Corrupt Registry Database!");
    case 1010:
        return QStringLiteral("Key name is bad.");
    case 1011:
        return QStringLiteral("Cannot Open Key.");
    case 1012:
        return QStringLiteral("Cannot Read Key.");
    case 1013:
        return QStringLiteral("Cannot Write Key.");
    case 5:
        return QStringLiteral("Access to Registry Denied.");
    case 14:
        return QStringLiteral("Out of Memory.");
    case 87:
        return QStringLiteral("Invalid Parameter");
    default:
        return QStringLiteral("Undefined Key Error Code #") + QString::number(number);
    }
}

void ShowRegErr(long number) {
    guarded(QStringLiteral("Sub ShowRegErr"), [&] { ShowMessage(regErrorMessage(number)); });
    // EndProgram runs outside guarded, so the program ends with status 1 after the message.
    vb::EndProgram(1);
}

QString Code() {
    return guarded(QStringLiteral("Function Code"), [&] {
        using namespace vb;
        HKEY key = 0;
        long rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_ALL_ACCESS, &key);
        // A key that cannot be opened is fatal here, because ShowRegErr does not return.
        if (rc != ERROR_SUCCESS)
            ShowRegErr(rc);
        QString value;
        rc = RegQueryString(key, kCurrentFileValue, &value);
        // A missing value is created empty and read as the empty text.
        if (rc == ERROR_FILE_NOT_FOUND) {
            RegSetString(key, kCurrentFileValue, QString());
            value.clear();
        } else if (rc != ERROR_SUCCESS) {
            RegCloseKey(key);
            ShowRegErr(rc);
        }
        RegCloseKey(key);
        // A value stored by another tool may still carry its terminating zero.
        const qsizetype nul = value.indexOf(QChar(0));
        if (nul >= 0)
            value.truncate(nul);
        // Trimming makes a value of only blanks count as no library.
        return trimBlanks(value);
    });
}

long setCurrentLibrary(const QString& path) {
    using namespace vb;
    HKEY key = 0;
    long rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS) {
        // The main window makes the key when it loads; the command line may come first.
        createSettingsKeys();
        rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_ALL_ACCESS, &key);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    // The result is the write's status, and the key is closed before it is returned.
    rc = RegSetString(key, kCurrentFileValue, path);
    RegCloseKey(key);
    return rc;
}

} // namespace scriv1

#pragma once
// The registry: keys under predefined roots, with the platform's functions and error numbers.
// Each root is kept in a text file in REGEDIT4 form under <configRoot>/registry/, rewritten
// atomically after each change, and readable and editable by hand. Values have no length limit.
// Names and strings are kept whole (the file is UTF-8; one written before in the ANSI code page
// still reads); only the byte functions hand strings out and take them in the code page.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vb {

using HKEY = std::uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
constexpr HKEY HKEY_USERS = 0x80000003;

enum RegError : long {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_OUTOFMEMORY = 14,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_BADDB = 1009,
    ERROR_BADKEY = 1010,
    ERROR_CANTOPEN = 1011,
    ERROR_CANTREAD = 1012,
    ERROR_CANTWRITE = 1013,
    ERROR_KEY_DELETED = 1018,
};

enum RegType : unsigned long {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

constexpr unsigned long KEY_QUERY_VALUE = 0x1;
constexpr unsigned long KEY_SET_VALUE = 0x2;
constexpr unsigned long KEY_ALL_ACCESS = 0xF003F;
constexpr unsigned long REG_OPTION_NON_VOLATILE = 0;
constexpr unsigned long REG_CREATED_NEW_KEY = 1;
constexpr unsigned long REG_OPENED_EXISTING_KEY = 2;

// sub-key paths use '\' between names, compare without regard to case.
long RegOpenKeyEx(HKEY key, const QString& subKey, unsigned long options, unsigned long access, HKEY* result);
long RegCreateKeyEx(HKEY key, const QString& subKey, unsigned long reserved, const QString& className,
                    unsigned long options, unsigned long access, void* security, HKEY* result,
                    unsigned long* disposition);
// Reads a value. With `data` null, only type and size are returned. For REG_SZ the size counts
// bytes including the terminating NUL (the text in the ANSI code page); a buffer too small gives
// ERROR_MORE_DATA with the size needed.
long RegQueryValueEx(HKEY key, const QString& valueName, unsigned long* reserved, unsigned long* type,
                     unsigned char* data, unsigned long* size);
long RegSetValueEx(HKEY key, const QString& valueName, unsigned long reserved, unsigned long type,
                   const unsigned char* data, unsigned long size);
long RegCloseKey(HKEY key);
long RegDeleteValue(HKEY key, const QString& valueName);
long RegDeleteKey(HKEY key, const QString& subKey);

// Convenience for code of our own: string values without buffers, any text kept whole.
long RegQueryString(HKEY key, const QString& valueName, QString* value);
long RegSetString(HKEY key, const QString& valueName, const QString& value);

// The file that keeps a root ("HKEY_LOCAL_MACHINE.reg" ...), for tools and tests.
QString registryFile(HKEY root);
// Drops what was read from disk so the next call reads the files again (tests, hand edits).
void registryReload();

// REGEDIT4 text, exposed for the fuzz target: parses and re-serialises one root's file.
struct RegistryParseResult {
    bool ok = false;
    QString error;          // where and why the text is damaged
    QByteArray serialised;  // the text as it would be written back (when ok)
};
RegistryParseResult parseRegistryText(const QByteArray& text);

} // namespace vb

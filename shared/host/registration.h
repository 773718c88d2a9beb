#pragma once
// Self-registration of the add-ins: the entry in the host's VB.INI (section "Add-Ins32") and the
// class registration (ProgID -> program) in the registry's HKEY_CLASSES_ROOT.
#include <QString>

namespace host {

// How the text read from VB.INI is taken.
enum class ReadMode {
    UpToNul, // the buffer up to its first NUL
    FirstN,  // the first n characters, n being the count the read returned
};

struct RegistrationEntry {
    QString progId;     // "Ferngate.FernClass"
    int bufferSize;     // N: a buffer of N NULs, read with a size of N + 1
    ReadMode readMode;
    QString value;      // written when missing: "0" or "1"
};

constexpr const char* kAddInsSection = "Add-Ins32";
constexpr const char* kHostIniFile = "VB.INI";
constexpr const char* kMissingMarker = "NotFound";

// The common check: true when the entry counts as present (the text read is not exactly
// "NotFound").
bool isRegistered(const RegistrationEntry& entry);
// Writes the entry's value (the write's failure is not noticed, as the host's own tools do).
void writeRegistration(const RegistrationEntry& entry);
// The check, then the write when missing. Returns true when it wrote.
bool registerIfMissing(const RegistrationEntry& entry);
// The same for a program started on its own to enter itself, which must be able to say that it
// could not: raises the file's error (75 for a VB.INI that is a FIFO, 61 on a full disk).
bool registerIfMissingOrRaise(const RegistrationEntry& entry);

// Class registration, done at every start: ProgID -> program path and kind. Kept in the registry
// stand-in as the key HKEY_CLASSES_ROOT\<ProgID> with the default value = the description,
// "Path" = the program's (or library's) full path and "Kind" = "InprocServer" or "LocalServer".
enum class ServerKind { InProcess, LocalServer };
struct ClassRegistration {
    QString progId;
    QString path;
    ServerKind kind;
    QString description;
};
// False when the registry could not be written or the ProgID is empty or holds a backslash; nothing is
// raised, so a program still starts.
bool registerClass(const ClassRegistration& registration);
// Removes the key; false when it was not there or could not be removed.
bool unregisterClass(const QString& progId);
// Looks a ProgID up; false when it is not registered.
bool findClass(const QString& progId, ClassRegistration* registration);

// What a local server does at every start: the class registration, then the VB.INI entry when it
// is missing. Returns what could not be written, a line per failure naming its file ("" when all
// is in place), so that a program started on its own to register itself can say so.
QString registerAtStart(const ClassRegistration& registration, const RegistrationEntry& entry);

} // namespace host

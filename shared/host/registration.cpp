/*
 * Reads and writes an add-in's entry in VB.INI through the profile functions, and its class key
 * under HKEY_CLASSES_ROOT through the registry functions. registerAtStart chains both steps and
 * gathers failures as text, while the other entry points report through a bool or a raised
 * VbError. The ProgID is checked before any registry call, so a blank or nested key is never
 * touched.
 */
#include "shared/host/registration.h"

#include "platform/core/profile.h"
#include "platform/core/registry.h"
#include "platform/core/vberror.h"

#include <QList>
#include <QStringList>

namespace host {

namespace {

constexpr const char* kKindInProcess = "InprocServer";
constexpr const char* kKindLocalServer = "LocalServer";

// A backslash would make the ProgID a path to a nested key, and a blank one would name no class.
bool validProgId(const QString& progId) {
    return !progId.trimmed().isEmpty() && !progId.contains(QLatin1Char('\\'));
}

} // namespace

// With a bufferSize shorter than "NotFound", the text read can never equal the marker, so the
// entry always counts as present. For example, bufferSize 3 keeps at most 3 characters.
bool isRegistered(const RegistrationEntry& entry) {
    // The buffer the add-ins pass: N NULs, read with a size of N + 1 (the string's own terminator).
    const qsizetype n = qMax(0, entry.bufferSize);
    QList<QChar> buffer(n + 1, QChar(u'\0'));
    const qsizetype copied = vb::GetPrivateProfileString(QString::fromLatin1(kAddInsSection), entry.progId,
                                                         QString::fromLatin1(kMissingMarker), buffer.data(),
                                                         n + 1, QString::fromLatin1(kHostIniFile));
    QString text;
    // UpToNul ignores the returned count and scans at most n characters. FirstN trusts the count
    // but clamps it to 0..n, so a negative or oversized return cannot read past the buffer.
    if (entry.readMode == ReadMode::UpToNul) {
        qsizetype end = 0;
        while (end < n && buffer[end] != QChar(u'\0'))
            ++end;
        text = QString(buffer.constData(), end);
    } else {
        const qsizetype count = qBound<qsizetype>(0, copied, n);
        text = QString(buffer.constData(), count);
    }
    return text != QLatin1String(kMissingMarker);
}

void writeRegistration(const RegistrationEntry& entry) {
    // As the host's own tools do, a failed write is not noticed.
    (void)vb::WritePrivateProfileString(QString::fromLatin1(kAddInsSection), entry.progId, entry.value,
                                        QString::fromLatin1(kHostIniFile));
}

// A raised VbError is swallowed and reported as a write, so a caller only learns whether the entry
// had been found.
bool registerIfMissing(const RegistrationEntry& entry) {
    try {
        return registerIfMissingOrRaise(entry);
    } catch (const vb::VbError&) {
        return true; // as the host's own tools do, a failed write is not noticed
    }
}

// The entry is written only after the read says it is missing; an entry that is present, whatever
// its value, is left unchanged.
bool registerIfMissingOrRaise(const RegistrationEntry& entry) {
    if (isRegistered(entry))
        return false;
    vb::writePrivateProfileOrRaise(QString::fromLatin1(kAddInsSection), entry.progId, entry.value,
                                   QString::fromLatin1(kHostIniFile));
    return true;
}

bool registerClass(const ClassRegistration& registration) {
    if (!validProgId(registration.progId))
        return false;
    vb::HKEY key = 0;
    unsigned long disposition = 0;
    if (vb::RegCreateKeyEx(vb::HKEY_CLASSES_ROOT, registration.progId, 0, QString(),
                           vb::REG_OPTION_NON_VOLATILE, vb::KEY_ALL_ACCESS, nullptr, &key,
                           &disposition) != vb::ERROR_SUCCESS)
        return false;
    const QString kind =
        QString::fromLatin1(registration.kind == ServerKind::InProcess ? kKindInProcess : kKindLocalServer);
    // The call comes before "&& ok" on each line so every value is still written after an earlier
    // one fails. The key is closed in either case.
    bool ok = vb::RegSetString(key, QString(), registration.description) == vb::ERROR_SUCCESS;
    ok = vb::RegSetString(key, QStringLiteral("Path"), registration.path) == vb::ERROR_SUCCESS && ok;
    ok = vb::RegSetString(key, QStringLiteral("Kind"), kind) == vb::ERROR_SUCCESS && ok;
    vb::RegCloseKey(key);
    return ok;
}

bool unregisterClass(const QString& progId) {
    if (!validProgId(progId))
        return false;
    return vb::RegDeleteKey(vb::HKEY_CLASSES_ROOT, progId) == vb::ERROR_SUCCESS;
}

// registration may be null to test for presence only. Description and Kind that cannot be read
// come back empty rather than failing the lookup.
bool findClass(const QString& progId, ClassRegistration* registration) {
    if (!validProgId(progId))
        return false;
    vb::HKEY key = 0;
    if (vb::RegOpenKeyEx(vb::HKEY_CLASSES_ROOT, progId, 0, vb::KEY_QUERY_VALUE, &key) != vb::ERROR_SUCCESS)
        return false;
    QString description, path, kind;
    // A key without a "Path" is not a class registration of ours.
    const bool found = vb::RegQueryString(key, QStringLiteral("Path"), &path) == vb::ERROR_SUCCESS;
    if (found) {
        if (vb::RegQueryString(key, QString(), &description) != vb::ERROR_SUCCESS)
            description.clear();
        if (vb::RegQueryString(key, QStringLiteral("Kind"), &kind) != vb::ERROR_SUCCESS)
            kind.clear();
    }
    vb::RegCloseKey(key);
    if (!found)
        return false;
    if (registration) {
        registration->progId = progId;
        registration->path = path;
        // Any Kind other than "InprocServer" in any case, including an empty one, is read back as
        // LocalServer.
        registration->kind = kind.compare(QLatin1String(kKindInProcess), Qt::CaseInsensitive) == 0
                                 ? ServerKind::InProcess
                                 : ServerKind::LocalServer;
        registration->description = description;
    }
    return true;
}

// Both steps always run, so a failed class registration does not stop the VB.INI entry. Two
// failures give two lines joined by "\n", and none gives an empty string.
QString registerAtStart(const ClassRegistration& registration, const RegistrationEntry& entry) {
    QStringList failures;
    if (!registerClass(registration))
        failures.append(QStringLiteral("%1: the class registration of %2 could not be written")
                            .arg(vb::registryFile(vb::HKEY_CLASSES_ROOT), registration.progId));
    try {
        registerIfMissingOrRaise(entry);
    } catch (const vb::VbError& e) {
        failures.append(vb::profilePath(QString::fromLatin1(kHostIniFile)) + QStringLiteral(": ") +
                        e.description());
    }
    return failures.join(QLatin1Char('\n'));
}

} // namespace host

#include "platform/core/settings.h"

#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/core/userfile.h"
#include "platform/core/vberror.h"

#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace vb {

namespace {
void requireName(const QString& name) {
    if (name.isEmpty())
        raise(errInvalidCall);
}

// Values go back exactly as given: blanks at the ends or a pair of quotes around would be lost to
// the profile reader's trimming, so such values are written inside quotes of their own.
QString storedForm(const QString& value) {
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    if (quoted || value != value.trimmed())
        return u'"' + value + u'"';
    return value.isNull() ? QStringLiteral("") : value; // a null value would delete the key
}
} // namespace

QString settingsFile(const QString& appName) {
    // The application name is a file name here: keep it inside the settings folder.
    QString name = appName;
    name.replace(u'/', u'_').replace(u'\\', u'_');
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(u'_');
    return configRoot() + QStringLiteral("/settings/") + name + QStringLiteral(".ini");
}

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    requireName(appName);
    requireName(section);
    requireName(key);
    return GetPrivateProfileString(section, key, defaultValue, settingsFile(appName));
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
    requireName(appName);
    requireName(section);
    requireName(key);
    const QString path = settingsFile(appName);
    makePath(QFileInfo(path).absolutePath());
    writePrivateProfileOrRaise(section, key, storedForm(value), path);
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key) {
    requireName(appName);
    const QString path = settingsFile(appName);
    if (!QFileInfo::exists(path))
        return;
    if (section.isEmpty()) {
        const FileLock lock(path); // not while another program is changing it
        if (::unlink(path.toLocal8Bit().constData()) != 0 && errno != ENOENT)
            raiseFileError(errno, path);
        return;
    }
    writePrivateProfileOrRaise(section, key.isEmpty() ? QString() : key, QString(), path);
}

} // namespace vb

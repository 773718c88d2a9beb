#include "platform/core/paths.h"

#include "platform/core/vberror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

namespace vb {

namespace {
QString envPath(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

QString xdg(const char* var, const char* fallbackUnderHome) {
    const QString v = envPath(var);
    if (!v.isEmpty())
        return v;
    return QDir::homePath() + u'/' + QLatin1String(fallbackUnderHome);
}

QString& programFolderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString configRoot() {
    const QString home = envPath("VBSUITE_HOME");
    if (!home.isEmpty())
        return home + QStringLiteral("/config");
    return xdg("XDG_CONFIG_HOME", ".config") + QStringLiteral("/vbsuite");
}

QString dataFolder(const QString& tool) {
    const QString home = envPath("VBSUITE_HOME");
    if (!home.isEmpty())
        return home + QStringLiteral("/data/") + tool;
    return xdg("XDG_DATA_HOME", ".local/share") + QStringLiteral("/vbsuite/") + tool;
}

QString windowsFolder() {
    const QString w = envPath("VBSUITE_WINDIR");
    if (!w.isEmpty())
        return w;
    return configRoot() + QStringLiteral("/windows");
}

QString programFolder() {
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void setProgramFolder(const QString& folder) { programFolderOverride() = folder; }

void makePath(const QString& folder) {
    if (QFileInfo(folder).isDir())
        return;
    QString sofar;
    const QStringList parts = folder.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            sofar += u'/';
        sofar += parts[i];
        if (parts[i].isEmpty())
            continue;
        if (::mkdir(sofar.toLocal8Bit().constData(), 0777) != 0 && errno != EEXIST)
            raiseFileError(errno, sofar);
    }
    if (!QFileInfo(folder).isDir())
        raise(errPathFileAccess);
}

QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

} // namespace vb

/*
 * Resolves the per-user folders from environment variables with XDG fallbacks, and finds the
 * suite's own files relative to the running program's folder. programFolder uses a process-wide
 * override set by setProgramFolder, else the application's folder, else the folder of
 * /proc/self/exe. installPrefix decides from that folder whether an installed tree applies, and
 * suiteFolder then picks the installed or build-tree subpath from kKinds. makePath creates folders
 * one component at a time and raises the run-time's file errors.
 */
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

// An empty variable counts as unset. For example, with XDG_CONFIG_HOME unset and home /home/u, the
// result is /home/u/.config.
QString xdg(const char* var, const char* fallbackUnderHome) {
    const QString v = envPath(var);
    if (!v.isEmpty())
        return v;
    return QDir::homePath() + u'/' + QLatin1String(fallbackUnderHome);
}

// A function-local static shared by the whole process; empty means no override is set.
QString& programFolderOverride() {
    static QString folder;
    return folder;
}

// Where each kind of file lies under an installed prefix; in the build tree every kind lies in the
// program's own folder (the sample in a subfolder of it).
enum class Kind { Program, Library, HelperProgram, DataFile, HelpFile, Sample };
struct KindPlace {
    Kind kind;
    const char* installed; // under the prefix
    const char* buildTree; // under the program's folder of the build tree
};
// Searched linearly by suiteFolder. An empty buildTree means the program's folder itself.
constexpr KindPlace kKinds[] = {
    {Kind::Program, "bin", ""},
    {Kind::Library, "lib/vbsuite", ""},
    {Kind::HelperProgram, "lib/vbsuite", ""},
    {Kind::DataFile, "share/vbsuite", ""},
    {Kind::HelpFile, "share/vbsuite", ""},
    {Kind::Sample, "share/vbsuite/samples/Sample", "samples/Sample"},
};

// With a program in /opt/x/bin and /opt/x/share/vbsuite present, the prefix is /opt/x and Library
// gives /opt/x/lib/vbsuite. In build/bin the prefix is empty and Sample gives
// build/bin/samples/Sample. The final return is reached only for a kind missing from the table.
QString suiteFolder(Kind kind) {
    const QString base = programFolder();
    const QString prefix = installPrefix(base);
    for (const KindPlace& place : kKinds) {
        if (place.kind != kind)
            continue;
        if (!prefix.isEmpty())
            return prefix + u'/' + QLatin1String(place.installed);
        // Testing the first character tells an empty buildTree from a real subpath.
        return *place.buildTree ? base + u'/' + QLatin1String(place.buildTree) : base;
    }
    return base;
}

QString suiteFile(Kind kind, const QString& name) {
    return joinPath(suiteFolder(kind), name);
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
    // Used when no QCoreApplication exists yet; canonicalPath resolves the link to the
    // executable's real folder.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void setProgramFolder(const QString& folder) { programFolderOverride() = folder; }

// A lib/vbsuite folder yields its prefix without checking for share/vbsuite; only a bin folder
// needs that check.
QString installPrefix(const QString& folder) {
    const QString dir = QDir::cleanPath(folder);
    // A library of the suite, loaded from PREFIX/lib/vbsuite.
    if (dir.endsWith(QLatin1String("/lib/vbsuite")))
        return QDir::cleanPath(dir + QStringLiteral("/../.."));
    // A program in PREFIX/bin. The build tree's programs are in a bin/ too, but no share/vbsuite
    // lies beside it.
    if (dir.endsWith(QLatin1String("/bin"))) {
        const QString prefix = QDir::cleanPath(dir + QStringLiteral("/.."));
        // The check that tells an installed bin from the build tree's bin.
        if (QFileInfo(prefix + QStringLiteral("/share/vbsuite")).isDir())
            return prefix;
    }
    return {};
}

QString suiteProgram(const QString& name) {
    return suiteFile(Kind::Program, name);
}
QString suiteLibrary(const QString& name) {
    return suiteFile(Kind::Library, name);
}
QString suiteHelperProgram(const QString& name) {
    return suiteFile(Kind::HelperProgram, name);
}
QString suiteDataFile(const QString& name) {
    return suiteFile(Kind::DataFile, name);
}
QString suiteHelpFile(const QString& name) {
    return suiteFile(Kind::HelpFile, name);
}
QString suiteSampleFolder() {
    return suiteFolder(Kind::Sample);
}

// "/a/b" splits into "", "a", "b", so mkdir runs on "/a" and then "/a/b". Empty parts from a
// leading or doubled slash extend the path without a mkdir. EEXIST is accepted because earlier
// components usually exist already.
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
    // mkdir also reports EEXIST when a plain file holds the name, so this final check is what
    // catches that case.
    if (!QFileInfo(folder).isDir())
        raise(errPathFileAccess);
}

// An empty folder returns the name unchanged, and a trailing slash is not doubled.
QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

} // namespace vb

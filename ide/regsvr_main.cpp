// vbregsvr: registers add-ins, as their installer would (vbide enters the suite's own at its first
// start on a new account; this is for others and for set-ups).
//   vbregsvr --help
//   vbregsvr [--connect-at-start] LIBRARY PROGID...
// Loads LIBRARY, calls its DllRegisterServer (the class registration), then creates one object of
// each PROGID and releases it, which runs the library's start-up (its VB.INI entry). With
// --connect-at-start the entries are set to "1", so the host connects them when it starts.
//   vbregsvr --local-server [--connect-at-start] PROGRAM PROGID
// Registers PROGRAM as the local server of PROGID and enters PROGID in VB.INI ("0", or "1" with
// --connect-at-start), as the program's own start-up does once its user has agreed; the program
// renews its registration whenever it starts.
#include "shared/host/inproc.h"
#include "platform/core/profile.h"
#include "shared/host/host.h"
#include "shared/host/registration.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <dlfcn.h>

namespace {

const char* const kUsage =
    "Usage: vbregsvr [--connect-at-start] LIBRARY PROGID...\n"
    "       vbregsvr --local-server [--connect-at-start] PROGRAM PROGID\n"
    "\n"
    "  LIBRARY PROGID...      register an in-process add-in library (its DllRegisterServer),\n"
    "                         then create one object of each PROGID, which enters it in VB.INI\n"
    "  --local-server PROGRAM PROGID\n"
    "                         register PROGRAM as the local server of PROGID and enter PROGID\n"
    "                         in VB.INI\n"
    "  --connect-at-start     enter the add-ins so that the host connects them when it starts\n"
    "  --help                 show this text\n"
    "\n"
    "Each registered PROGID is named on standard output. On an error the messages go to\n"
    "standard error and the exit status is 1; a command line that is not understood gives\n"
    "exit status 2.\n";

int fail(const QString& text) {
    std::fprintf(stderr, "vbregsvr: %s\n", text.toUtf8().constData());
    return 1;
}

int usageError(const QString& text) {
    std::fprintf(stderr, "vbregsvr: %s\nTry 'vbregsvr --help'.\n", text.toUtf8().constData());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        if (args.size() != 1)
            return usageError(QStringLiteral("--help takes no arguments"));
        std::fputs(kUsage, stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return fail(QStringLiteral("standard output could not be written"));
        return 0;
    }
    const bool atStart = args.removeAll(QStringLiteral("--connect-at-start")) > 0;
    if (args.removeAll(QStringLiteral("--local-server")) > 0) {
        if (args.size() != 2 || args.first().startsWith(QLatin1Char('-')))
            return usageError(QStringLiteral("--local-server takes a PROGRAM and a PROGID"));
        const QFileInfo program(args[0]);
        if (!program.isFile() || !program.isExecutable())
            return fail(args[0] + QStringLiteral(": not a program"));
        const QString& progId = args[1];
        if (!host::registerClass({progId, program.absoluteFilePath(), host::ServerKind::LocalServer, progId}))
            return fail(progId + QStringLiteral(": the class registration could not be written"));
        if (!vb::WritePrivateProfileString(QString::fromLatin1(host::kAddInsSection), progId,
                                           atStart ? QStringLiteral("1") : QStringLiteral("0"),
                                           QString::fromLatin1(host::kHostIniFile)))
            return fail(progId + QStringLiteral(": VB.INI could not be written"));
        std::printf("%s registered\n", progId.toUtf8().constData());
        return 0;
    }
    if (args.isEmpty())
        return usageError(QStringLiteral("no LIBRARY given"));
    if (args.first().startsWith(QLatin1Char('-')))
        return usageError(QStringLiteral("unknown option \"%1\"").arg(args.first()));
    if (args.size() < 2)
        return usageError(QStringLiteral("%1: no PROGID given").arg(args.first()));
    const QString path = QFileInfo(args.takeFirst()).absoluteFilePath();
    void* lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return fail(QString::fromLocal8Bit(dlerror()));
    auto reg = reinterpret_cast<InProcRegisterServer>(dlsym(lib, "DllRegisterServer"));
    auto create = reinterpret_cast<InProcGetClassObject>(dlsym(lib, "DllGetClassObject"));
    if (!reg || !create)
        return fail(path + QStringLiteral(": not an add-in library"));
    if (reg() != INPROC_S_OK)
        return fail(path + QStringLiteral(": DllRegisterServer failed"));
    int status = 0;
    for (const QString& progId : args) {
        void* object = nullptr;
        const QByteArray id = progId.toUtf8();
        if (create(id.constData(), nullptr, &object) != INPROC_S_OK || !object) {
            status = fail(progId + QStringLiteral(": the library does not serve it"));
            continue;
        }
        delete static_cast<host::AddIn*>(object);
        if (atStart)
            vb::WritePrivateProfileString(QString::fromLatin1(host::kAddInsSection), progId, QStringLiteral("1"),
                                          QString::fromLatin1(host::kHostIniFile));
        std::printf("%s registered\n", id.constData());
    }
    // The library stays loaded until the end: objects of its own may still be going away.
    return status;
}

// vbregsvr: registers add-ins, as their installer would (vbide enters the suite's own at its first
// start on a new account; this is for others and for set-ups).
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
const char kUsage[] =
    "Usage: vbregsvr [--connect-at-start] LIBRARY PROGID...\n"
    "       vbregsvr --local-server [--connect-at-start] PROGRAM PROGID\n"
    "Registers add-ins with the host vbide, as their installer would.\n"
    "\n"
    "With a LIBRARY, calls its DllRegisterServer and creates one object of each PROGID, which\n"
    "enters it in VB.INI. With --local-server, registers PROGRAM as the server of PROGID and\n"
    "enters PROGID in VB.INI.\n"
    "\n"
    "  --connect-at-start  the host connects the add-ins when it starts\n"
    "  --help              show this help and exit\n";

int fail(const QString& text) {
    std::fprintf(stderr, "vbregsvr: %s\n", text.toUtf8().constData());
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args == QStringList{QStringLiteral("--help")} || args == QStringList{QStringLiteral("-h")}) {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    const bool atStart = args.removeAll(QStringLiteral("--connect-at-start")) > 0;
    if (args.removeAll(QStringLiteral("--local-server")) > 0) {
        if (args.size() != 2 || args.first().startsWith(QLatin1Char('-'))) {
            std::fputs("Usage: vbregsvr --local-server [--connect-at-start] PROGRAM PROGID\n", stderr);
            return 2;
        }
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
    if (args.size() < 2 || args.first().startsWith(QLatin1Char('-'))) {
        std::fputs("Usage: vbregsvr [--connect-at-start] LIBRARY PROGID...\n", stderr);
        return 2;
    }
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

// scriv1: start-up (Main) and command-line use.
//   scriv1                 registers the add-in in VB.INI after the disclaimer, when missing
//   scriv1 -Embedding ADDRESS  started by the host: Main, then the add-in object is served
//                          over the host's wire until the host disconnects it
//   scriv1 --library ...   command-line use without windows (--help; see library/command_line.h)
#include "platform/qt/qt_ports.h"
#include "scriv1/library/command_line.h"
#include "scriv1/shell/report.h"
#include "scriv1/shell/startup.h"
#include "scriv1/shell/windows/forms.h"
#include "scriv1/shell/windows/windows.h"
#include "shared/host/registration.h"
#include "shared/host/wire/addin_end.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (scriv1::isCommandLine(args)) {
        QCoreApplication app(argc, argv);
        return scriv1::runCommandLine(args);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(scriv1::kTitle);
    vb::installQtPorts();
    // The class is registered at every start, as local servers do, so the host finds the program
    // wherever it was installed.
    host::registerClass({QStringLiteral("Scrivane.Connect"), QCoreApplication::applicationFilePath(),
                         host::ServerKind::LocalServer, scriv1::kTitle});
    scriv1::Main([] { scriv1::showDisclaimer(); });
    // Started by the host (-Embedding ADDRESS), the program serves its add-in object; started on
    // its own, it has registered itself and has nothing more to do. Disconnection ends it.
    const bool embedding = args.size() == 2 && (args[0].compare(u"-Embedding", Qt::CaseInsensitive) == 0 ||
                                                 args[0].compare(u"/Embedding", Qt::CaseInsensitive) == 0);
    if (!embedding)
        return 0;
    scriv1::Windows windows;
    scriv1::Connect connect(&windows);
    return host::wire::serveAddIn(args[1], &connect);
}

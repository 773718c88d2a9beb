// scriv1_gui.so: start-up with windows, and the add-in served to the host.
#include "scriv1/program/gui.h"

#include "platform/qt/qt_ports.h"
#include "scriv1/shell/report.h"
#include "scriv1/shell/startup.h"
#include "scriv1/shell/windows/forms.h"
#include "scriv1/shell/windows/windows.h"
#include "shared/host/registration.h"
#include "shared/host/wire/addin_end.h"

#include <QApplication>

int scriv1_start(int argc, char** argv) {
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
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool embedding = args.size() == 2 && (args[0].compare(u"-Embedding", Qt::CaseInsensitive) == 0 ||
                                                args[0].compare(u"/Embedding", Qt::CaseInsensitive) == 0);
    if (!embedding)
        return 0;
    scriv1::Windows windows;
    scriv1::Connect connect(&windows);
    return host::wire::serveAddIn(args[1], &connect);
}

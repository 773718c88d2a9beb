// scriv1: start-up (Main) and command-line use.
//   scriv1                 registers the add-in in VB.INI after the disclaimer, when missing
//   scriv1 -Embedding      started by the host: Main, then the add-in object is served
//   scriv1 --library ...   command-line use without windows (--help; see library/command_line.h)
#include "platform/qt/qt_ports.h"
#include "scriv1/library/command_line.h"
#include "scriv1/shell/report.h"
#include "scriv1/shell/startup.h"
#include "scriv1/shell/windows/forms.h"
#include "shared/host/registration.h"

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
    // Registered already: a program started on its own has nothing more to do. Started by the
    // host (-Embedding) it would now serve its add-in object; that wire comes with the host's
    // out-of-process support, so for now it ends as well.
    return 0;
}

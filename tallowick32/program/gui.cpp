// tallowick32_gui.so: the add-in served to the host, with its Comments window.
#include "tallowick32/program/gui.h"

#include "platform/qt/qt_ports.h"
#include "shared/host/wire/addin_end.h"
#include "tallowick32/addin/connector.h"
#include "tallowick32/program/start.h"

#include <QApplication>

int tallowick32_serve(int argc, char** argv, const char* address) {
    QApplication app(argc, argv);
    vb::installQtPorts();
    // The host found the add-in registered, so it serves even when a renewal could not be written.
    (void)tallowick::Main();
    tallowick::Connector connector;
    return host::wire::serveAddIn(QString::fromUtf8(address), &connector);
}

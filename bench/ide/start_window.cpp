// vbide's start as the program does it (ports, main window and its tool windows, the project when
// given), ending as soon as the event loop has run once after the windows are shown.
#include "ide/windows/main_window.h"
#include "platform/qt/helpviewer.h"
#include "platform/qt/qt_ports.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vb::installQtPorts();
    ide::IdeMainWindow window;
    if (app.arguments().size() > 1)
        window.openProject(app.arguments().at(1));
    window.showAll();
    QTimer::singleShot(0, &app, [] { std::_Exit(0); });
    return app.exec();
}

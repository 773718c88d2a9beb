// vbide_gui.so: the host's windows.
#include "ide/program/gui.h"

#include "ide/core/addins.h"
#include "ide/core/cli.h"
#include "ide/windows/go_to_code.h"
#include "ide/windows/main_window.h"
// helpviewer.h first: qt_ports.h keeps QPointers to its classes.
#include "platform/qt/helpviewer.h"
#include "platform/qt/qt_ports.h"

#include <QApplication>

int vbide_windows(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vbide"));
    const ide::CommandLine windows = ide::parseCommandLine(QApplication::arguments().mid(1));
    if (windows.action != ide::CommandLine::Windows)
        return ide::usageError(windows.error.isEmpty() ? QStringLiteral("unexpected arguments")
                                                       : windows.error);
    vb::installQtPorts();
    ide::IdeMainWindow window;
    if (!windows.project.isEmpty())
        window.openProject(windows.project);
    window.showAll();
    // A new account finds the suite's add-ins entered and connected; later starts keep the user's
    // choices.
    window.addIns()->enterAtFirstStart();
    window.addIns()->connectAtStart();
    // Last, so that the code window asked for is the one on top with the keyboard.
    if (!windows.gotoComponent.isEmpty() && window.project() && !window.project()->filePath().isEmpty())
        ide::goToCode(window, windows.gotoComponent, windows.gotoLine);
    return app.exec();
}

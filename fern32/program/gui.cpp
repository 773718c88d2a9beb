// fern32_gui.so: the browser window and the add-in served to the host.
#include "fern32/program/gui.h"

#include "fern32/addin/FernClass.h"
#include "fern32/program/start.h"
#include "fern32/windows/frmFern.h"
// helpviewer.h first: qt_ports.h keeps QPointers to its classes.
#include "platform/qt/helpviewer.h"
#include "platform/qt/qt_ports.h"
#include "shared/host/wire/addin_end.h"

#include <QApplication>
#include <QTimer>

int fern32_browse(int argc, char** argv, const char* file, int allKinds, int quitAfter) {
    QApplication app(argc, argv);
    vb::installQtPorts();
    fern::ParserOptions options;
    options.allKinds = allKinds != 0;
    fern::frmFern* window = fern::frmFern::load(options);
    window->show();
    if (file)
        window->openFile(QString::fromLocal8Bit(file));
    if (quitAfter >= 0)
        QTimer::singleShot(quitAfter, window, &QWidget::close);
    return app.exec();
}

int fern32_serve(int argc, char** argv, const char* address) {
    QApplication app(argc, argv);
    vb::installQtPorts();
    // The host found the add-in registered, so it serves even when a renewal could not be written.
    (void)fern::Main();
    fern::FernClass object;
    return host::wire::serveAddIn(QString::fromLocal8Bit(address), &object);
}

// The baseline: an empty Qt main window of the same size, shown the same way, ending after the
// given milliseconds (0: as soon as the event loop runs, after the window is shown) the way the
// suite's programs end, without tearing the application down.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int quitAfter = args.size() > 1 ? args[1].toInt() : 0;
    QMainWindow window;
    window.resize(485, 307);
    window.show();
    QCoreApplication::processEvents();
    QTimer::singleShot(quitAfter, &app, [] {
        std::fflush(stdout);
        std::_Exit(0);
    });
    return app.exec();
}

// Times how long the main window is busy listing a large library: reading the titles, sorting
// them, and handing them to the list. Run: scriv1_window_fill_bench LIBRARY (QT_QPA_PLATFORM=offscreen).
#include "platform/testing/scripted_ports.h"
#include "scriv1/library/library_file.h"
#include "scriv1/library/settings.h"
#include "scriv1/shell/windows/forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 1;
    }
    const QString lib = QString::fromLocal8Bit(argv[1]);
    vb::testing::ScriptedPorts ports;
    QElapsedTimer t;
    t.start();
    QStringList titles = scriv1::readTitles(lib);
    const qint64 read = t.restart();
    scriv1::sortTitles(titles);
    const qint64 sorted = t.restart();
    scriv1::createSettingsKeys();
    scriv1::setCurrentLibrary(lib);
    scriv1::Windows w;
    t.restart();
    w.showMain();
    QApplication::processEvents();
    const qint64 shown = t.restart();
    w.main()->lstTitles()->scrollToBottom();
    QApplication::processEvents();
    const qint64 scrolled = t.elapsed();
    std::printf(
        "titles %lld: read %lld ms, sort %lld ms, load and show the main window (read, sort, list) %lld ms, "
        "scroll to the end %lld ms\n",
        static_cast<long long>(titles.size()), static_cast<long long>(read), static_cast<long long>(sorted),
        static_cast<long long>(shown), static_cast<long long>(scrolled));
    return 0;
}

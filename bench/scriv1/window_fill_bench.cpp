// Times how long the main window is busy listing a large library: reading the titles, sorting
// them, and handing them to the list. Run: scriv1_window_fill_bench LIBRARY (QT_QPA_PLATFORM=offscreen).
// Each step is shown in wall time and in this process's processor time, which a busy machine
// disturbs less.
#include "platform/testing/scripted_ports.h"
#include "scriv1/library/library_file.h"
#include "scriv1/library/settings.h"
#include "scriv1/shell/windows/forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>

#include <cstdio>
#include <ctime>

namespace {

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall and processor milliseconds of one step.
struct Step {
    QElapsedTimer wall;
    double cpu0 = 0;
    void start() {
        wall.start();
        cpu0 = cpuMs();
    }
    void print(const char* name) {
        std::printf("  %-58s %6lld ms wall %6.0f ms cpu\n", name, static_cast<long long>(wall.elapsed()),
                    cpuMs() - cpu0);
        start();
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 1;
    }
    const QString lib = QString::fromLocal8Bit(argv[1]);
    vb::testing::ScriptedPorts ports;
    Step s;
    s.start();
    QStringList titles = scriv1::readTitles(lib);
    std::printf("titles %lld\n", static_cast<long long>(titles.size()));
    s.print("read");
    scriv1::sortTitles(titles);
    s.print("sort");
    scriv1::createSettingsKeys();
    scriv1::setCurrentLibrary(lib);
    scriv1::Windows w;
    s.start();
    w.showMain();
    QApplication::processEvents();
    s.print("load and show the main window (read, sort, list)");
    w.main()->refreshTitles();
    QApplication::processEvents();
    s.print("hand the sorted titles to the list again and paint");
    w.main()->lstTitles()->scrollToBottom();
    QApplication::processEvents();
    s.print("scroll to the end");
    return 0;
}

// Start-up: the command-line forms, or the main window (one at a time). The window lives in
// sorrelbin_gui.so beside the program, loaded only for it: the command-line forms load QtCore alone.
#include "shared/startup/windows_library.h"
#include "sorrelbin/core/commandline.h"
#include "sorrelbin/core/instancelock.h"
#include "sorrelbin/program/gui.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
// The window's toolkit takes options of its own (-platform, -style ...) out of the arguments when
// its application starts; the program's own options begin with "--".
bool mayHoldToolkitOptions(const QStringList& args) {
    for (const QString& a : args)
        if (a.startsWith(u'-') && !a.startsWith(QStringLiteral("--")) && a != QStringLiteral("-h"))
            return true;
    return false;
}
} // namespace

int main(int argc, char** argv) {
    using namespace sorrelbin;
    // The commands, --help and a wrong argument never start the window's application nor wait
    // for the single-instance lock, so they work without a display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    CommandLine command = ParseCommandLine(args);
    if (command.action != CommandLine::Action::Window ||
        (!command.error.isEmpty() && !mayHoldToolkitOptions(args))) {
        QCoreApplication app(argc, argv);
        return RunCommand(command, stdin, stdout, stderr);
    }

    // A second start while one runs ends at once, showing nothing.
    InstanceLock lock;
    if (!lock.acquired())
        return 0;

    auto* window =
        vb::loadWindowsEntry<SorrelbinWindow>("sorrelbin", SORRELBIN_GUI_LIBRARY, "sorrelbin_window");
    return window ? window(argc, argv) : 1;
}

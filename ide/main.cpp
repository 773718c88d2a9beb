// vbide: start-up and command-line use.
// The windows (and with them the add-in hosting and the add-in programs' wire) live in vbide_gui.so
// beside the program, loaded only for them: the command-line forms load QtCore alone.
#include "ide/core/cli.h"
#include "ide/program/gui.h"
#include "shared/startup/windows_library.h"
#include "shared/vbproject/project.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

namespace {

QStringList arguments(int argc, char** argv) {
    QStringList list;
    for (int i = 1; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

} // namespace

int main(int argc, char** argv) {
    // The forms without windows come first: they need no display.
    const QStringList raw = arguments(argc, argv);
    const ide::CommandLine line = ide::parseCommandLine(raw);
    // A single-dash option may be one of Qt's own (-platform, -style ...): the windows' application
    // takes those first, and what is left is read again there.
    const bool qtOption = std::any_of(raw.cbegin(), raw.cend(), [](const QString& argument) {
        return argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1String("--"));
    });
    switch (line.action) {
    case ide::CommandLine::UsageError:
        if (!qtOption)
            return ide::usageError(line.error);
        break;
    case ide::CommandLine::Help:
        std::fputs(ide::kUsage, stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case ide::CommandLine::Describe: {
        QCoreApplication app(argc, argv);
        return vbproject::describeProject(line.project, stdout, stderr);
    }
    case ide::CommandLine::Resave: {
        QCoreApplication app(argc, argv);
        return vbproject::resaveProject(line.project, line.folder, stderr);
    }
    case ide::CommandLine::Windows:
        break;
    }

    auto* windows = vb::loadWindowsEntry<VbideWindows>("vbide", VBIDE_GUI_LIBRARY, "vbide_windows");
    return windows ? windows(argc, argv) : 1;
}

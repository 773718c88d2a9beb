// vbide: start-up and command-line use.
#include "ide/core/cli.h"
#include "ide/windows/main_window.h"
// helpviewer.h first: qt_ports.h keeps QPointers to its classes.
#include "platform/qt/helpviewer.h"
#include "platform/qt/qt_ports.h"
#include "shared/vbproject/project.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

namespace {

int usageError(const QString& message) {
    std::fprintf(stderr, "vbide: %s\nTry 'vbide --help'.\n", message.toUtf8().constData());
    return 2;
}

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
    // A single-dash option may be one of Qt's own (-platform, -style ...): the application takes
    // those first, and what is left is read again below.
    const bool qtOption = !raw.isEmpty() && raw.first().startsWith(QLatin1Char('-')) &&
                          !raw.first().startsWith(QLatin1String("--"));
    switch (line.action) {
    case ide::CommandLine::UsageError:
        if (!qtOption)
            return usageError(line.error);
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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vbide"));
    const ide::CommandLine windows = ide::parseCommandLine(QApplication::arguments().mid(1));
    if (windows.action != ide::CommandLine::Windows)
        return usageError(windows.error.isEmpty() ? QStringLiteral("unexpected arguments") : windows.error);
    vb::installQtPorts();
    ide::IdeMainWindow window;
    if (!windows.project.isEmpty())
        window.openProject(windows.project);
    window.showAll();
    window.addIns()->connectAtStart();
    return app.exec();
}

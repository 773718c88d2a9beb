// Start-up: the command-line forms, or the main window (one at a time).
#include "platform/core/paths.h"
#include "platform/core/vberror.h"
#include "platform/qt/qt_ports.h"
#include "sorrelbin/core/commandline.h"
#include "sorrelbin/core/instancelock.h"
#include "sorrelbin/core/programfolder.h"
#include "sorrelbin/core/snippets.h"
#include "sorrelbin/windows/form1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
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

    QApplication app(argc, argv);
    command = ParseCommandLine(app.arguments().mid(1));
    if (!command.error.isEmpty())
        return RunCommand(command, stdin, stdout, stderr);
    vb::installQtPorts();

    Snippets snippets;
    QString folder = command.folder;
    try {
        if (folder.isEmpty())
            folder = PrepareProgramFolder();
    } catch (const vb::VbError& e) {
        vb::MsgBox(vb::dataFolder(QStringLiteral("sorrelbin")) + u'\r' + e.description(),
                   vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Sorrelbin"));
        folder = vb::dataFolder(QStringLiteral("sorrelbin"));
    }
    folder = FolderWithoutSeparator(folder);

    Form1 form(snippets);
    if (command.quitAfterMs >= 0)
        QTimer::singleShot(command.quitAfterMs, &form, &Form1::QuitProgram);
    form.Start(folder);
    return app.exec();
}

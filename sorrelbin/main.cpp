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
bool wantsWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--list" || a == "--read" || a == "--save")
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    using namespace sorrelbin;
    if (!wantsWindow(argc, argv)) {
        QCoreApplication app(argc, argv);
        return RunCommand(ParseCommandLine(app.arguments().mid(1)), stdin, stdout, stderr);
    }

    // A second start while one runs ends at once, showing nothing.
    InstanceLock lock;
    if (!lock.acquired())
        return 0;

    QApplication app(argc, argv);
    const CommandLine command = ParseCommandLine(app.arguments().mid(1));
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

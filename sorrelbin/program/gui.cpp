// sorrelbin_gui.so: the main window.
#include "sorrelbin/program/gui.h"

#include "platform/core/paths.h"
#include "platform/core/vberror.h"
#include "platform/qt/qt_ports.h"
#include "sorrelbin/core/commandline.h"
#include "sorrelbin/core/programfolder.h"
#include "sorrelbin/core/snippets.h"
#include "sorrelbin/windows/form1.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

// Entered through the library that main loads, and only once the instance lock is held; returns
// the window's event-loop status, or a command status when the remaining arguments are wrong.
int sorrelbin_window(int argc, char** argv) {
    using namespace sorrelbin;
    QApplication app(argc, argv);
    // The toolkit has taken its own options (-platform, -style ...) out of the arguments.
    const CommandLine command = ParseCommandLine(app.arguments().mid(1));
    // An argument that is still wrong after the toolkit took its own is reported as the command
    // line reports it, so no window opens.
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
        // A folder that could not be prepared is still used, so the window starts after the
        // warning.
        folder = vb::dataFolder(QStringLiteral("sorrelbin"));
    }
    // ProgramFolder is kept without a closing separator, and a --folder argument may end in one.
    folder = FolderWithoutSeparator(folder);

    Form1 form(snippets);
    if (command.quitAfterMs >= 0)
        QTimer::singleShot(command.quitAfterMs, &form, &Form1::QuitProgram);
    form.Start(folder);
    return app.exec();
}

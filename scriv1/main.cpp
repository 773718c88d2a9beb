// scriv1: start-up (Main) and command-line use.
//   scriv1                 registers the add-in in VB.INI after the disclaimer, when missing
//   scriv1 -Embedding ADDRESS  started by the host: Main, then the add-in object is served
//                          over the host's wire until the host disconnects it
//   scriv1 --library ...   command-line use without windows (--help; see library/command_line.h)
// Everything but the command-line forms lives in scriv1_gui.so beside the program, loaded only
// then: the command-line forms load QtCore alone.
#include "scriv1/library/command_line.h"
#include "scriv1/program/gui.h"
#include "shared/startup/windows_library.h"

#include <QStringList>

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The command-line forms need no application object: without one they start sooner.
    if (scriv1::isCommandLine(args))
        return scriv1::runCommandLine(args);
    auto* start = vb::loadWindowsEntry<Scriv1Start>("scriv1", SCRIV1_GUI_LIBRARY, "scriv1_start");
    return start ? start(argc, argv) : 1;
}

#pragma once
// The entry point of vbide_gui.so, the library beside vbide that holds the host's windows, its
// add-in hosting and its end of the add-in programs' wire.
// The program is given the library's file name as VBIDE_GUI_LIBRARY (vbsuite_add_windows_library).

extern "C" {
// The windows' form: the application takes Qt's own options (-platform, -style ...) from the
// command line, what is left is read again, and the main window opens on the project it names (a
// new project without one; with --goto, the code window asked for on top), with the add-ins VB.INI
// sets to connect at start. Returns the exit status.
typedef int VbideWindows(int argc, char** argv);

__attribute__((visibility("default"))) VbideWindows vbide_windows;
}

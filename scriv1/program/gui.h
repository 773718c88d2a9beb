#pragma once
// The entry point of scriv1_gui.so, the library beside scriv1 that holds its windows and its end
// of the host's wire.

// The program is given the library's file name as SCRIV1_GUI_LIBRARY (vbsuite_add_windows_library).

extern "C" {
// Every start that is not a command-line form: the class registration and Main (the disclaimer
// when the add-in is not yet in VB.INI), then, with -Embedding ADDRESS, the add-in served to the
// host until it disconnects it. Returns the exit status.
typedef int Scriv1Start(int argc, char** argv);

__attribute__((visibility("default"))) Scriv1Start scriv1_start;
}

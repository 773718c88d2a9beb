#pragma once
// The entry point of sorrelbin_gui.so, the library beside sorrelbin that holds its main window.

// The program is given the library's file name as SORRELBIN_GUI_LIBRARY (vbsuite_add_windows_library).

extern "C" {
// The main window, once the program holds the single-instance lock. Returns the exit status.
typedef int SorrelbinWindow(int argc, char** argv);

__attribute__((visibility("default"))) SorrelbinWindow sorrelbin_window;
}

#pragma once
// The entry point of tallowick32_gui.so, the library beside tallowick32 that holds its Comments
// window and its end of the host's wire.

// The program is given the library's file name as TALLOWICK32_GUI_LIBRARY (vbsuite_add_windows_library).

extern "C" {
// -Embedding ADDRESS: Main, then the add-in served to the host at `address` until the host
// disconnects it and the last Comments window has closed. Returns the exit status.
typedef int Tallowick32Serve(int argc, char** argv, const char* address);

__attribute__((visibility("default"))) Tallowick32Serve tallowick32_serve;
}

#pragma once
// The entry points of fern32_gui.so, the library beside fern32 that holds its window and its end
// of the host's wire. Each one runs the window's application and returns the exit status.
#include <cstdint>

// The program is given the library's file name as FERN32_GUI_LIBRARY (vbsuite_add_windows_library).

extern "C" {
// --browse [FILE]: `file` null for none; `quitAfter` negative for never.
typedef int Fern32Browse(int argc, char** argv, const char* file, int allKinds, int quitAfter);
// -Embedding ADDRESS: Main, then the add-in served to the host at `address`.
typedef int Fern32Serve(int argc, char** argv, const char* address);

__attribute__((visibility("default"))) Fern32Browse fern32_browse;
__attribute__((visibility("default"))) Fern32Serve fern32_serve;
}

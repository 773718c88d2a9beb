#pragma once
// A program's windows (and its end of the host's wire) live in a shared library of the suite's,
// loaded only when a window opens or the host is served: the command-line forms then
// load QtCore alone. Header only, so that the program needs nothing but QtCore (and the platform's
// paths) to use it.
//
// The library is built hidden (-fvisibility=hidden, --exclude-libs,ALL) and exports only its
// extern "C" entry points, so its copy of the suite's code never mixes with the program's.
#include "platform/core/paths.h"

#include <QFile>
#include <dlfcn.h>

#include <cstdio>

namespace vb {

// Loads `library` from the suite's libraries (vb::suiteLibrary: beside the program in the build
// tree, in PREFIX/lib/vbsuite when installed) and returns its entry point `symbol`; on failure
// says why on standard error ("PROGRAM: cannot load the windows: CAUSE") and returns null.
template <typename Function>
Function* loadWindowsEntry(const char* program, const char* library, const char* symbol) {
    const QByteArray file = QFile::encodeName(suiteLibrary(QString::fromLocal8Bit(library)));
    const char* path = file.constData();
    // Never unloaded: the windows' toolkit keeps state until the program ends.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        std::fprintf(stderr, "%s: cannot load the windows: %s\n", program, why ? why : path);
        return nullptr;
    }
    void* entry = dlsym(handle, symbol);
    if (!entry) {
        std::fprintf(stderr, "%s: cannot load the windows: %s has no entry point %s\n", program, path,
                     symbol);
        return nullptr;
    }
    return reinterpret_cast<Function*>(entry);
}

} // namespace vb

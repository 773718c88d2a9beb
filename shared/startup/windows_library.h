#pragma once
// A program's windows (and its end of the host's wire) live in a shared library beside the
// program, loaded only when a window opens or the host is served: the command-line forms then
// load QtCore alone. Header only, so that the program needs nothing but QtCore to use it.
//
// The library is built hidden (-fvisibility=hidden, --exclude-libs,ALL) and exports only its
// extern "C" entry points, so its copy of the suite's code never mixes with the program's.
#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace vb {

// The folder of the running program's file (symbolic links resolved), with a trailing '/';
// empty when it cannot be found.
inline std::string programFolder() {
    char path[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0)
        return {};
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    return slash ? std::string(path, size_t(slash - path) + 1) : std::string();
}

// Loads `library` from beside the program and returns its entry point `symbol`; on failure says
// why on standard error ("PROGRAM: cannot load the windows: CAUSE") and returns null.
template <typename Function>
Function* loadWindowsEntry(const char* program, const char* library, const char* symbol) {
    const std::string folder = programFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "%s: cannot load the windows: the program's own folder is unknown\n", program);
        return nullptr;
    }
    const std::string path = folder + library;
    // Never unloaded: the windows' toolkit keeps state until the program ends.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        std::fprintf(stderr, "%s: cannot load the windows: %s\n", program, why ? why : path.c_str());
        return nullptr;
    }
    void* entry = dlsym(handle, symbol);
    if (!entry) {
        std::fprintf(stderr, "%s: cannot load the windows: %s has no entry point %s\n", program, path.c_str(),
                     symbol);
        return nullptr;
    }
    return reinterpret_cast<Function*>(entry);
}

} // namespace vb

#pragma once
// The entry points of an in-process add-in library, as the host calls them. A library exports
// DllGetClassObject, DllCanUnloadNow, DllRegisterServer and DllUnregisterServer with C linkage;
// the object that DllGetClassObject hands back is a host::AddIn* that the host owns and deletes.
// Result codes: 0 done (DllCanUnloadNow: may be unloaded), 1 objects still alive, negative failures.

extern "C" {

// What the host lends the library so that its windows and messages go through the host's own
// services: `ports` is a const vb::Ports*, `modalPort` a vb::ModalPort* (null: the default).
struct InProcHostServices {
    unsigned size;
    const void* ports;
    void* modalPort;
};

using InProcGetClassObject = int (*)(const char* progId, const InProcHostServices* services, void** object);
using InProcCanUnloadNow = int (*)();
using InProcRegisterServer = int (*)();
}

namespace ide {
constexpr int kInProcOk = 0;
constexpr int kInProcFalse = 1;
} // namespace ide

#pragma once
/* The binary interface between the host and an in-process add-in library. The library exports
 * DllGetClassObject, DllCanUnloadNow, DllRegisterServer and DllUnregisterServer with C linkage;
 * the object that DllGetClassObject hands back is a host::AddIn* that the host owns and deletes,
 * and the host unloads the library only when DllCanUnloadNow answers INPROC_S_OK. No C++
 * exception crosses these functions: failures come back as the result codes below.
 */
#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
#define INPROC_S_OK 0            /* done; DllCanUnloadNow: the library may be unloaded */
#define INPROC_S_FALSE 1         /* DllCanUnloadNow: objects are still alive */
#define INPROC_E_INVALIDARG (-1) /* a null pointer, or a services block too small */
#define INPROC_E_NOCLASS (-2)    /* no class of that ProgID in this library */
#define INPROC_E_FAIL (-3)       /* the class object or the registration could not be made */

/* What the host lends the library so that its windows and messages go through the host's own
 * services. `size` is sizeof(InProcHostServices); null members keep the library's defaults. */
typedef struct InProcHostServices {
    unsigned size;
    const void* ports; /* const vb::Ports*: message box, file dialog, clipboard, help, keys, system */
    void* modalPort;   /* vb::ModalPort*: how windows are shown modally */
} InProcHostServices;

typedef int (*InProcGetClassObject)(const char* progId, const InProcHostServices* services, void** object);
typedef int (*InProcCanUnloadNow)(void);
typedef int (*InProcRegisterServer)(void);
typedef int (*InProcUnregisterServer)(void);

#ifdef __cplusplus
}
#endif

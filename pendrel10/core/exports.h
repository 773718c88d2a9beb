#pragma once
/* The entry points of the pendrel10 shared library, for the host that loads it.
 *
 *   void* lib = dlopen(".../pendrel10.so", RTLD_NOW | RTLD_LOCAL);
 *   PendrelHostServices services = { sizeof services, &hostPorts, hostModalPort };
 *   void* object = 0;
 *   if (DllGetClassObject("Pendrel.clsMain1", &services, &object) == PENDREL_S_OK) {
 *       host::AddIn* addIn = static_cast<host::AddIn*>(object);
 *       addIn->ConnectAddIn(instance); ... addIn->DisconnectAddIn(mode);
 *       delete addIn;                       // then, when DllCanUnloadNow() == PENDREL_S_OK:
 *   }                                       // dlclose(lib)
 *
 * The library runs its start-up (help file beside the library; the "Pendrel.clsMain1" entry of
 * VB.INI written as "0" when missing) on the first DllGetClassObject. No C++ exception leaves
 * these functions: failures come back as the result codes below.
 */
#ifdef __cplusplus
extern "C" {
#endif

#define PENDREL_EXPORT __attribute__((visibility("default")))

/* Result codes. */
#define PENDREL_S_OK 0           /* done; DllCanUnloadNow: the library may be unloaded */
#define PENDREL_S_FALSE 1        /* DllCanUnloadNow: objects are still alive */
#define PENDREL_E_INVALIDARG (-1) /* a null pointer, or a services block too small */
#define PENDREL_E_NOCLASS (-2)   /* no class of that ProgID in this library */
#define PENDREL_E_FAIL (-3)      /* the class object or the registration could not be made */

/* What the host lends the library so that its windows and messages go through the host's own
 * services. `size` is sizeof(PendrelHostServices); null members keep the library's defaults. */
typedef struct PendrelHostServices {
    unsigned size;
    const void* ports;  /* const vb::Ports*: message box, file dialog, clipboard, help, keys, system */
    void* modalPort;    /* vb::ModalPort*: how windows are shown modally */
} PendrelHostServices;

/* Creates the add-in object of `progId` ("Pendrel.clsMain1", compared without regard to case)
 * and stores it in *object as a host::AddIn*, which the caller owns and deletes. `services`
 * may be null. */
PENDREL_EXPORT int DllGetClassObject(const char* progId, const PendrelHostServices* services, void** object);
/* PENDREL_S_OK when no object of the library is alive any more, else PENDREL_S_FALSE. */
PENDREL_EXPORT int DllCanUnloadNow(void);
/* Registers "Pendrel.clsMain1" as an in-process class served by this library file. */
PENDREL_EXPORT int DllRegisterServer(void);
/* Removes that registration. */
PENDREL_EXPORT int DllUnregisterServer(void);

typedef int (*PendrelDllGetClassObject)(const char*, const PendrelHostServices*, void**);
typedef int (*PendrelDllCanUnloadNow)(void);
typedef int (*PendrelDllRegisterServer)(void);
typedef int (*PendrelDllUnregisterServer)(void);

#ifdef __cplusplus
}
#endif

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
#include "shared/host/inproc.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PENDREL_EXPORT __attribute__((visibility("default")))

/* The host binding's result codes under this library's names. */
#define PENDREL_S_OK INPROC_S_OK
#define PENDREL_S_FALSE INPROC_S_FALSE
#define PENDREL_E_INVALIDARG INPROC_E_INVALIDARG
#define PENDREL_E_NOCLASS INPROC_E_NOCLASS
#define PENDREL_E_FAIL INPROC_E_FAIL

typedef InProcHostServices PendrelHostServices;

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

typedef InProcGetClassObject PendrelDllGetClassObject;
typedef InProcCanUnloadNow PendrelDllCanUnloadNow;
typedef InProcRegisterServer PendrelDllRegisterServer;
typedef InProcUnregisterServer PendrelDllUnregisterServer;

#ifdef __cplusplus
}
#endif

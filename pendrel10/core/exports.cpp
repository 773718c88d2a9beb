/*
 * Exports the C entry points a host uses to load the add-in. DllGetClassObject installs the ports
 * and modal port the host passes, runs the one-time start-up, and returns a new clsMain1.
 * DllCanUnloadNow answers from clsMain1's live count. Registration finds this library's own file
 * through dladdr and records it under the add-in's ProgID. Every entry point turns exceptions into
 * result codes.
 */
#include "pendrel10/core/exports.h"

#include "pendrel10/aboutgen/aboutpreview.h"
#include "pendrel10/aboutgen/frmabout.h"
#include "pendrel10/apidecl/frmapi.h"
#include "pendrel10/core/addin.h"
#include "pendrel10/core/frmaproposde.h"
#include "pendrel10/core/state.h"
#include "pendrel10/dbrecreate/frmdbcreate.h"
#include "platform/core/paths.h"
#include "platform/core/ports.h"
#include "platform/qt/modal.h"
#include "shared/host/registration.h"

#include <QFileInfo>
#include <QString>
#include <dlfcn.h>
#include <mutex>

namespace {

// The full path of this library file.
QString libraryPath() {
    Dl_info info{};
    // dladdr on an exported function of this library yields the library's own file name. A failure
    // gives an empty path.
    if (dladdr(reinterpret_cast<void*>(&DllCanUnloadNow), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

void startUp() {
    static std::once_flag once;
    // std::call_once runs the start-up once per process. If the lambda throws, the flag stays
    // unset and the next DllGetClassObject tries again.
    std::call_once(once, [] {
        const QString path = libraryPath();
        // The program and add-in folders are set only when the library's path is known. The window
        // factories and Main() are installed either way.
        if (!path.isEmpty()) {
            vb::setProgramFolder(QFileInfo(path).absolutePath());
            // The catalogue and the help file: beside the library in the build tree, in the
            // suite's data folder when installed.
            pendrel::setAddinFolder(
                QFileInfo(vb::suiteDataFile(QStringLiteral("pendrel10.dat"))).absolutePath());
        }
        pendrel::installCoreWindows();
        pendrel::installAboutWizard();
        pendrel::installAboutPreview();
        pendrel::installApiWizard();
        pendrel::installDbWizard();
        pendrel::Main();
    });
}

} // namespace

extern "C" {

int DllGetClassObject(const char* progId, const PendrelHostServices* services, void** object) {
    if (!progId || !object)
        return PENDREL_E_INVALIDARG;
    *object = nullptr;
    // A services block whose stated size is smaller than this structure is rejected. *object is
    // already null at this point, so every failure after the argument check leaves it null.
    if (services && services->size < sizeof(PendrelHostServices))
        return PENDREL_E_INVALIDARG;
    if (QString::fromUtf8(progId).compare(QLatin1String(pendrel::kProgId), Qt::CaseInsensitive) != 0)
        return PENDREL_E_NOCLASS;
    // A throw from port installation, start-up or allocation returns PENDREL_E_FAIL with *object
    // still null.
    try {
        if (services && services->ports)
            vb::installPorts(*static_cast<const vb::Ports*>(services->ports));
        if (services && services->modalPort)
            vb::installModalPort(static_cast<vb::ModalPort*>(services->modalPort));
        startUp();
        *object = static_cast<host::AddIn*>(new pendrel::clsMain1());
        return PENDREL_S_OK;
    } catch (...) {
        return PENDREL_E_FAIL;
    }
}

int DllCanUnloadNow(void) {
    // Uses the same count that clsMain1's constructor and destructor keep.
    return pendrel::clsMain1::liveObjects() == 0 ? PENDREL_S_OK : PENDREL_S_FALSE;
}

int DllRegisterServer(void) {
    try {
        const QString path = libraryPath();
        // Without its own path the library cannot register itself, so it fails here instead of
        // registering an empty path.
        if (path.isEmpty())
            return PENDREL_E_FAIL;
        const bool ok =
            host::registerClass({QString::fromLatin1(pendrel::kProgId), path, host::ServerKind::InProcess,
                                 QStringLiteral("Pendrel - Add-In Visual Basic 4.0 32bit")});
        return ok ? PENDREL_S_OK : PENDREL_E_FAIL;
    } catch (...) {
        return PENDREL_E_FAIL;
    }
}

int DllUnregisterServer(void) {
    try {
        return host::unregisterClass(QString::fromLatin1(pendrel::kProgId)) ? PENDREL_S_OK : PENDREL_E_FAIL;
    } catch (...) {
        return PENDREL_E_FAIL;
    }
}

} // extern "C"

// The shared library as the host loads it: only its four entry points, nothing linked in.
#include "pendrel10/core/exports.h"
#include "pendrel10/tests/test_support.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"
#include "shared/host/registration.h"
#include "shared/testing/simulated_host.h"

#include <QApplication>
#include <QPushButton>
#include <dlfcn.h>

namespace {

// Loads the built add-in library the way a host would and looks up its four exported entry points
// by name. If dlopen fails, every pointer stays null, so the test can report dlerror() instead of
// crashing.
class Library {
public:
    Library() {
        // The path comes from the VBSUITE_BIN_DIR environment variable. The QByteArray is kept in
        // a named local because dlopen reads from its constData().
        const QByteArray path = (pendrel::testing::binDir() + QStringLiteral("/pendrel10.so")).toLocal8Bit();
        // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather
        // than at the first call. RTLD_LOCAL keeps the library's symbols out of later symbol
        // lookups.
        handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        // dlsym yields null for an absent name. The assertion after construction checks all four
        // pointers together.
        getClassObject = reinterpret_cast<PendrelDllGetClassObject>(dlsym(handle, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<PendrelDllCanUnloadNow>(dlsym(handle, "DllCanUnloadNow"));
        registerServer = reinterpret_cast<PendrelDllRegisterServer>(dlsym(handle, "DllRegisterServer"));
        unregisterServer = reinterpret_cast<PendrelDllUnregisterServer>(dlsym(handle, "DllUnregisterServer"));
    }
    ~Library() {
        if (handle)
            dlclose(handle);
    }
    void* handle = nullptr;
    PendrelDllGetClassObject getClassObject = nullptr;
    PendrelDllCanUnloadNow canUnloadNow = nullptr;
    PendrelDllRegisterServer registerServer = nullptr;
    PendrelDllUnregisterServer unregisterServer = nullptr;
};

} // namespace

// The order of steps matters: canUnloadNow reports S_OK only while no object handed out by
// getClassObject is still alive.
TEST(Library, ServesTheAddInThroughItsEntryPoints) {
    int argc = 1;
    char name[] = "pendrel10_library_tests";
    char* argv[] = {name, nullptr};
    // QApplication keeps references to argc and argv, so both are locals that live as long as app.
    QApplication app(argc, argv);
    vb::testing::ScriptedPorts ports;
    vb::testing::ScriptedModal modal;

    Library lib;
    ASSERT_TRUE(lib.handle) << dlerror();
    ASSERT_TRUE(lib.getClassObject && lib.canUnloadNow && lib.registerServer && lib.unregisterServer);

    // The first field carries the struct's size, which lets the library reject a caller whose
    // struct is too small. The call with size 4 below is rejected even though its class name is
    // valid.
    const PendrelHostServices services = {sizeof(PendrelHostServices), &vb::ports(), &modal};
    // The pointer is preset to a non-null value so that the next check shows a failed lookup
    // writes null back.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(lib.getClassObject("Pendrel.Other", &services, &object), PENDREL_E_NOCLASS);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(lib.getClassObject(nullptr, &services, &object), PENDREL_E_INVALIDARG);
    const PendrelHostServices small = {4, nullptr, nullptr};
    EXPECT_EQ(lib.getClassObject("Pendrel.clsMain1", &small, &object), PENDREL_E_INVALIDARG);
    EXPECT_EQ(lib.canUnloadNow(), PENDREL_S_OK);

    // Class names match without regard to case: "pendrel.CLSMAIN1" finds Pendrel.clsMain1.
    ASSERT_EQ(lib.getClassObject("pendrel.CLSMAIN1", &services, &object), PENDREL_S_OK);
    auto* addin = static_cast<host::AddIn*>(object);
    EXPECT_EQ(lib.canUnloadNow(), PENDREL_S_FALSE);

    // Start-up entered the add-in in VB.INI.
    EXPECT_TRUE(host::isRegistered({"Pendrel.clsMain1", 40, host::ReadMode::FirstN, "0"}));

    // The simulated host drives connection, menu clicks and disconnection of the add-in obtained
    // above.
    host::SimulatedHost h;
    // An error raised inside the library reaches the host as the run-time error it is.
    EXPECT_EQ(pendrel::testing::errorOf([&] { addin->ConnectAddIn(nullptr); }), 91);

    h.connectAddIn(*addin);
    EXPECT_TRUE(h.menuDump().startsWith(QStringLiteral("Pendrel >\n  &Assistant A Propos de...\n")));
    EXPECT_TRUE(h.menuDump().contains(QStringLiteral("  ----\n")));
    // The library's windows and help go through the services the host lent it.
    ASSERT_TRUE(h.click({"Pendrel", "&Sommaire"}));
    ASSERT_EQ(ports.help.calls.size(), 1);
    EXPECT_EQ(ports.help.calls[0].file, pendrel::testing::binDir() + QStringLiteral("/pendrel10.hlp"));
    // The next modal dialog is answered by clicking its OK button, and 1 is returned as its
    // result.
    modal.then([](QDialog* d) {
        d->findChild<QPushButton*>("cmdOk")->click();
        return 1;
    });
    ASSERT_TRUE(h.click({"Pendrel", "A Propos de &Pendrel..."}));
    EXPECT_EQ(modal.titles, QStringList{"A Propos de..."});
    // Disconnecting must remove every menu entry the add-in added, leaving an empty dump.
    h.disconnectAddIn(*addin, 1);
    EXPECT_EQ(h.menuDump(), QString());
    // Deleting the only live add-in object is what brings canUnloadNow back to S_OK.
    delete addin;
    EXPECT_EQ(lib.canUnloadNow(), PENDREL_S_OK);

    // Registration records an in-process server whose path points at the loaded .so. Unregistering
    // removes the record, and findClass with a null output only tests whether the record exists.
    ASSERT_EQ(lib.registerServer(), PENDREL_S_OK);
    host::ClassRegistration reg;
    ASSERT_TRUE(host::findClass("Pendrel.clsMain1", &reg));
    EXPECT_EQ(reg.kind, host::ServerKind::InProcess);
    EXPECT_TRUE(reg.path.endsWith(QStringLiteral("/pendrel10.so")));
    EXPECT_EQ(reg.description, QStringLiteral("Pendrel - Add-In Visual Basic 4.0 32bit"));
    ASSERT_EQ(lib.unregisterServer(), PENDREL_S_OK);
    EXPECT_FALSE(host::findClass("Pendrel.clsMain1", nullptr));
}

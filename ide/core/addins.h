#pragma once
// The host's add-in hosting: which add-ins VB.INI offers, and the life of each one — load its
// library, create its object, ConnectAddIn, serve, DisconnectAddIn, delete, unload when the
// library allows. Each step is in one place here, and each failure is reported there in a
// message box and contained: the host and the user's project carry on. Knows no windows.
#include "shared/host/host.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace host::wire {
class WaitIndicator;
}

namespace ide {

class AddInServers;

struct AddInEntry {
    enum Kind { InProcess, OutOfProcess, Unregistered };
    QString progId;      // the key in VB.INI
    QString iniValue;    // its value: "1" connects at start
    QString description; // from the class registration; the ProgID when unregistered
    QString path;        // the library or program registered for it
    Kind kind = Unregistered;
    bool connected = false;
};

// An add-in that comes with the suite: its ProgID and the program (local server) or library (in
// process) of the installation that serves it.
struct BundledAddIn {
    QString progId;
    QString path;
    bool inProcess = false;
};
// The four add-ins of the running installation, in the order the Add-Ins menu shows them.
QList<BundledAddIn> bundledAddIns();

// How the user knows an add-in: its description as the Add-In Manager lists it (the ProgID when
// its class is not registered or has no description).
QString addInDescription(const QString& progId);

// The title of the host's add-in messages.
inline constexpr const char* kAddInManagerTitle = "Add-In Manager";

class AddInHosting {
public:
    explicit AddInHosting(host::HostInstance* instance);
    // Disconnects whatever is still connected (mode 0), in reverse order of connection.
    ~AddInHosting();
    AddInHosting(const AddInHosting&) = delete;
    AddInHosting& operator=(const AddInHosting&) = delete;

    // The Add-Ins32 entries of VB.INI in file order, with their registrations, read afresh.
    QList<AddInEntry> entries() const;
    bool isConnected(const QString& progId) const;
    QStringList connectedInOrder() const;

    // Loads and connects one add-in; false (after a message box) when it cannot.
    bool connect(const QString& progId);
    // DisconnectAddIn(mode), then the object is deleted and its library unloaded when it allows.
    bool disconnect(const QString& progId, int mode);
    // Every connected add-in, last connected first.
    void disconnectAll(int mode);
    // The Add-In Manager's choices: connects the chosen, disconnects the others with mode 1, and
    // VB.INI remembers each change that took ("1" or "0").
    void apply(const QList<QPair<QString, bool>>& choices);
    // Connects every entry whose value is "1"; returns how many connected.
    int connectAtStart();
    // The first start on a new account, whose VB.INI has no add-in list yet: registers each add-in
    // given as its installer would (a program as the local server of its ProgID, a library through
    // its DllRegisterServer) and enters it to connect at start, without a question; returns true.
    // Once the list exists it is the user's: nothing is done and false is returned.
    bool enterAtFirstStart(const QList<BundledAddIn>& addIns = bundledAddIns());
    // Writes the entry's value ("1" connects at next start, "0" not).
    static bool setConnectAtStart(const QString& progId, bool atStart);

    // The add-in whose code the host is running now (connecting, disconnecting, or one of its
    // menu lines' handlers), "" when none; the host charges menu lines and connections to it.
    QString activeAddIn() const { return active_.isEmpty() ? QString() : active_.last(); }
    // Marks a call into an add-in's code for its lifetime.
    class CallScope {
    public:
        CallScope(AddInHosting* hosting, const QString& progId);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        AddInHosting* hosting_;
    };
    // Called once an add-in's object is gone, so the host drops what the add-in left behind.
    void setReleasedCallback(std::function<void(const QString& progId)> callback) {
        released_ = std::move(callback);
    }
    // Where in-process libraries get the modal port they show their windows through (a
    // vb::ModalPort*, read at each load; null: their own default).
    void setModalPortSource(std::function<void*()> source) { modalPort_ = std::move(source); }
    // Whether a library file is still loaded (for tests of unloading).
    bool libraryLoaded(const QString& path) const;
    // The add-in programs serving from their own processes (made on first use).
    AddInServers& servers();
    // Where the user sees that the host waits for an add-in program and can stop waiting.
    void setWaitIndicator(host::wire::WaitIndicator* indicator);

private:
    struct Library;
    struct Connected {
        QString progId;
        host::AddIn* object = nullptr;
        Library* library = nullptr;
        bool remote = false; // served by its own program through AddInServers
    };
    Library* loadLibrary(const QString& progId, const QString& path);
    // Has a loaded library register its classes (its DllRegisterServer).
    static bool registerLibrary(Library* library);
    void release(Connected& connection);
    void report(const QString& text) const;
    // A message about one add-in, which `text` names by its description; its program and ProgID
    // follow as detail.
    void reportAddIn(const QString& progId, const QString& text) const;
    host::AddIn* startServer(const QString& progId, const QString& program);
    void lost(host::AddIn* object, const QString& why);

    host::HostInstance* instance_;
    std::map<QString, std::unique_ptr<Library>> libraries_; // by absolute path
    QList<Connected> connected_;                            // in order of connection
    QStringList active_;
    std::function<void(const QString&)> released_;
    std::function<void*()> modalPort_;
    host::wire::WaitIndicator* waitIndicator_ = nullptr;
    std::unique_ptr<AddInServers> servers_;
};

} // namespace ide

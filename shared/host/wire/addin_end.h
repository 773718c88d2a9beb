#pragma once
// The add-in program's end of the wire: serves its add-in object (and the event handlers it
// connects) to the host, and gives the add-in the host's binding through proxies that forward
// every member as members.h describes it, so the add-in's own code is the same in process and out
// of process.
#include "shared/host/wire/members.h"
#include "shared/host/wire/peer.h"

namespace host::wire {

class AddInEnd final : public Peer {
public:
    AddInEnd(const QDBusConnection& connection, AddIn* object);
    ~AddInEnd() override;

    // True once DisconnectAddIn has run (whether it succeeded or not).
    bool disconnected() const { return disconnected_; }
    // Called after DisconnectAddIn has been answered, from the outermost event loop.
    void setOnDisconnected(std::function<void()> callback) { onDisconnected_ = std::move(callback); }
    void notifyDisconnected();

protected:
    QVariantList dispatch(const QString& kind, void* object, const QString& member,
                          const QVariantList& args) override;
    RemoteObject* makeProxy(const QString& kind, const QString& path) override;

private:
    AddIn* object_;
    bool disconnected_ = false;
    std::function<void()> onDisconnected_;
};

// The body of an add-in program started with -Embedding ADDRESS, after its Main: connects to the
// host, serves `object` until the host has disconnected it and the program's last window has
// closed, or until the host goes away. Returns the exit status (0; 1 when the host could not be
// reached, after saying so on standard error). Needs a running QApplication.
int serveAddIn(const QString& address, AddIn* object);

} // namespace host::wire

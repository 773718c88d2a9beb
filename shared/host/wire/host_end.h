#pragma once
// The host's end of an out-of-process add-in: serves the host's whole binding (the instance, its
// menus, projects and components, the window and menu functions, IdeHelper and PathHelper) to
// the add-in program as members.h describes it, and gives the host an AddIn it calls as if the
// add-in were in process.
#include "shared/host/wire/members.h"
#include "shared/host/wire/peer.h"

namespace host::wire {

class HostEnd final : public Peer {
public:
    // `instance` is lent to the add-in when the host connects it (ConnectAddIn's argument).
    HostEnd(const QDBusConnection& connection, HostInstance* instance);
    ~HostEnd() override;

    // The add-in program's object. Owned by this end; valid while it lives.
    AddIn* addIn();

    // True once the add-in program has said that it serves its object.
    bool isReady() const { return ready_; }
    void setOnReady(std::function<void()> callback) { onReady_ = std::move(callback); }

protected:
    RemoteObject* makeProxy(const QString& kind, const QString& path) override;
    void onReady() override;

private:
    AddIn* addIn_ = nullptr;
    bool ready_ = false;
    std::function<void()> onReady_;
};

} // namespace host::wire

#include "shared/host/wire/host_end.h"

namespace host::wire {

namespace {

// The add-in program's object, called as the host calls any add-in. Connecting and disconnecting
// open no window of the add-in, so they answer within the short bound.
class RemoteAddIn final : public Remote<AddIn> {
public:
    using Remote::Remote;
    void ConnectAddIn(HostInstance* instance) override {
        forwardWithin<&AddIn::ConnectAddIn>(hostToAddInShortTimeoutMs(), instance);
    }
    void DisconnectAddIn(int mode) override {
        forwardWithin<&AddIn::DisconnectAddIn>(hostToAddInShortTimeoutMs(), mode);
    }
};

// A handler the add-in connected to a menu line or to the file events.
class RemoteEventHandler final : public Remote<EventHandler> {
public:
    using Remote::Remote;
    void AfterClick() override { forward<&EventHandler::AfterClick>(); }
    void AfterAddFile(const QString& fileName) override { forward<&EventHandler::AfterAddFile>(fileName); }
};

} // namespace

HostEnd::HostEnd(const QDBusConnection& connection, HostInstance* instance)
    : Peer(connection, Side::Host, hostToAddInTimeoutMs()) {
    (void)instance;
}

HostEnd::~HostEnd() {
    releaseProxies();
}

AddIn* HostEnd::addIn() {
    if (!addIn_)
        addIn_ = objectAt<AddIn>(QLatin1String(kAddInObjectPath));
    return addIn_;
}

void HostEnd::onReady() {
    ready_ = true;
    if (onReady_)
        onReady_();
}

RemoteObject* HostEnd::makeProxy(const QString& kind, const QString& path) {
    if (kind == QLatin1String(Kind<AddIn>::name))
        return new RemoteAddIn(this, path);
    if (kind == QLatin1String(Kind<EventHandler>::name))
        return new RemoteEventHandler(this, path);
    return nullptr;
}

} // namespace host::wire

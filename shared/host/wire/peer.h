#pragma once
// One end of a host/add-in conversation: the objects this side lends the other side, the proxies
// it holds for the other side's objects, and the calls between them.
//
// An object crosses as an object path "/o/<Kind>/<id>" ("/o/null" for none); the id is stable for
// the object's life, so the same object always gives the same path and, on the other side, the same
// proxy. Everything lent or held is released when the peer ends (at disconnection). A call is a
// D-Bus method call to the object's path whose member is the binding's member name; a failing
// member comes back as the VB error it raised.
#include "shared/host/wire/wire.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace host::wire {

// Calls the host makes on an add-in may show the user a window and wait for an answer, so they
// wait long; calls an add-in makes on the host answer at once. VBSUITE_WIRE_TIMEOUT_MS overrides
// both (tests of hung peers).
int hostToAddInTimeoutMs();
int addInToHostTimeoutMs();
// Calls that open no window of the add-in (ConnectAddIn, DisconnectAddIn) answer within seconds:
// VBSUITE_WIRE_SHORT_TIMEOUT_MS, else VBSUITE_WIRE_TIMEOUT_MS, else 10 s (a loaded machine or a
// large current library in a hidden window can take several seconds).
int hostToAddInShortTimeoutMs();
// How long a call waits before the user is shown what it waits for: VBSUITE_WIRE_WAIT_NOTICE_MS,
// else 1 s.
int waitNoticeMs();

// The path of the add-in program's object, the first thing its end lends.
inline constexpr const char* kAddInObjectPath = "/o/AddIn/1";

// Where an add-in program says that it serves its object: the host calls it only after that.
inline constexpr const char* kReadyPath = "/o/Ready";

// The interface name of every binding call.
inline constexpr const char* kBindingInterface = "org.vbsuite.Binding";

class Peer : public QDBusVirtualObject {
public:
    Peer(const QDBusConnection& connection, int callTimeoutMs);
    ~Peer() override; // releases every proxy, forgets every lent object, stops serving
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    QDBusConnection& connection() { return connection_; }
    bool isConnected() const { return connection_.isConnected(); }

    // Calls `member` on the other side's object at `path` and returns the reply's arguments;
    // timeoutMs 0 is the peer's own bound.
    QVariantList invoke(const QString& path, const QString& member, const QVariantList& args = {},
                        int timeoutMs = 0);
    // How this side's user is told of a long wait for the other side (none by default).
    void setCallWait(CallWait wait) { wait_ = std::move(wait); }
    // Told of every failure of the wire itself (before the WireError goes on to the caller).
    void setOnWireFailure(std::function<void(const QString& why)> callback) { onFailure_ = std::move(callback); }

    // The path under which the other side reaches `object` of this `kind` (null: "/o/null").
    QDBusObjectPath lend(const QString& kind, void* object);

    // The proxy this side holds for the other side's object at `path` (null for "/o/null"); made
    // on first sight by makeProxy and kept until the peer ends.
    void* proxy(const QDBusObjectPath& path);

    static QString kindOf(const QString& path);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

protected:
    // Serves a call on a lent object; returns the reply's arguments or raises vb::VbError.
    virtual QVariantList dispatch(const QString& kind, void* object, const QString& member,
                                  const QVariantList& args) = 0;
    // Makes a proxy for the other side's object of `kind`; null when the kind is unknown here.
    // `release` is set to what deletes it.
    virtual void* makeProxy(const QString& kind, const QString& path, std::function<void()>* release) = 0;
    // The lent object at `path`; false when there is none (never lent, or forgotten).
    bool resolveLent(const QString& path, QString* kind, void** object) const;
    // The other side has said that it serves (a call to kReadyPath).
    virtual void onReady() {}
    // Releases every proxy now (subclasses call it first in their destructors, while the proxies'
    // classes still exist).
    void releaseProxies();

private:
    struct Lent {
        QString kind;
        void* object = nullptr;
    };
    struct Held {
        void* object = nullptr;
        std::function<void()> release;
    };
    QDBusConnection connection_;
    int timeoutMs_;
    QHash<QString, Lent> lent_;                // by path
    QHash<QPair<QString, const void*>, QString> lentPaths_; // (kind, object) -> path
    quint64 nextId_ = 1;
    QHash<QString, Held> held_;                // by path
    bool registered_ = false;
    std::function<void(const QString&)> onFailure_;
    CallWait wait_;
};

// Marshalling helpers shared by both ends.
QVariant toWireValue(const QVariant& value);   // a property value as a D-Bus variant
QVariant fromWireValue(const QVariant& value); // and back
qint64 argInt(const QVariantList& args, int index);
QString argString(const QVariantList& args, int index);
bool argBool(const QVariantList& args, int index);
QDBusObjectPath argPath(const QVariantList& args, int index);
// A reply that lacks what the member promises is the other side's fault: Automation error.
[[noreturn]] void badReply(const QString& member);

} // namespace host::wire

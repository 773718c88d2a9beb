#pragma once
// One end of a host/add-in conversation: the objects this side lends the other side, the proxies
// it holds for the other side's objects, and the calls between them.
//
// An object crosses as an object path "/o/<Kind>/<id>" ("/o/null" for none); its kind comes from
// its type (members.h) and the id is stable for the object's life, so the same object always gives
// the same path and, on the other side, the same proxy. Everything lent or held is released when
// the peer ends (at disconnection). A call is a D-Bus method call to the object's path whose member
// is the binding's member name as members.h describes it; a failing member comes back as the VB
// error it raised.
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

// The path that stands for no object (Nothing).
inline constexpr const char* kNullObjectPath = "/o/null";

// Where an add-in program says that it serves its object: the host calls it only after that.
inline constexpr const char* kReadyPath = "/o/Ready";

// The interface name of every binding call.
inline constexpr const char* kBindingInterface = "org.vbsuite.Binding";

// Which end of the wire: the host lends the binding's objects, the add-in its add-in object and
// its event handlers.
enum class Side { Host, AddIn };

class Peer;

// Every proxy of the other side's objects derives from this, so its path can be found from
// whichever binding interface the holder has.
class RemoteObject {
public:
    RemoteObject(Peer* peer, QString path) : peer_(peer), path_(std::move(path)) {}
    virtual ~RemoteObject() = default;
    const QString& path() const { return path_; }
    Peer* peer() const { return peer_; }

private:
    Peer* peer_;
    QString path_;
};

class Peer : public QDBusVirtualObject {
public:
    Peer(const QDBusConnection& connection, Side side, int callTimeoutMs);
    ~Peer() override; // releases every proxy, forgets every lent object, stops serving
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    QDBusConnection& connection() { return connection_; }
    bool isConnected() const { return connection_.isConnected(); }
    Side side() const { return side_; }

    // Calls `member` on the other side's object at `path` and returns the reply's arguments;
    // timeoutMs 0 is the peer's own bound.
    QVariantList invoke(const QString& path, const QString& member, const QVariantList& args = {},
                        int timeoutMs = 0);
    // How this side's user is told of a long wait for the other side (none by default).
    void setCallWait(CallWait wait) { wait_ = std::move(wait); }
    // Told of every failure of the wire itself (before the WireError goes on to the caller).
    void setOnWireFailure(std::function<void(const QString& why)> callback) { onFailure_ = std::move(callback); }
    // A failure of the wire found after the call had returned (a garbled reply).
    void reportWireFailure(const QString& why);

    // The path under which the other side reaches `object`: a proxy's own path, or the object
    // lent as the kind its type has (members.h). Null: kNullObjectPath. An object of the other
    // side's kinds that is not one of our proxies is refused (5).
    template <class T> QDBusObjectPath pathOf(T* object);
    template <class T> QDBusObjectPath lend(T* object);
    // The object at `path` as T: one we lent, or our proxy of the other side's. A wrong kind is
    // refused (13, or the wire's error when `inReply`); kNullObjectPath is null.
    template <class T> T* objectAt(const QString& path, bool inReply = false);

    // The proxy this side holds for the other side's object at `path` (null for kNullObjectPath);
    // made on first sight by makeProxy and kept until the peer ends.
    RemoteObject* proxy(const QDBusObjectPath& path);

    static QString kindOf(const QString& path);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // For the description's marshalling: the path of `object` lent as `kind`, and back.
    QDBusObjectPath lendAs(const QString& kind, void* object);
    bool resolveLent(const QString& path, QString* kind, void** object) const;

protected:
    // Serves a call on a lent object from the description's entries; returns the reply's
    // arguments or raises vb::VbError (438 for a member the kind does not have).
    virtual QVariantList dispatch(const QString& kind, void* object, const QString& member,
                                  const QVariantList& args);
    // Makes a proxy for the other side's object of `kind`; null when the kind is unknown here.
    virtual RemoteObject* makeProxy(const QString& kind, const QString& path) = 0;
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
    QDBusConnection connection_;
    Side side_;
    int timeoutMs_;
    QHash<QString, Lent> lent_;                // by path
    QHash<QPair<QString, const void*>, QString> lentPaths_; // (kind, object) -> path
    quint64 nextId_ = 1;
    QHash<QString, RemoteObject*> held_;       // by path, owned
    bool registered_ = false;
    std::function<void(const QString&)> onFailure_;
    CallWait wait_;
};

// True when objects of `kind` are lent by `side` (members.h's kinds).
bool isLentBySide(const QString& kind, Side side);

// Marshalling helpers shared by both ends.
QVariant toWireValue(const QVariant& value);   // a property value as a D-Bus variant
QVariant fromWireValue(const QVariant& value); // and back
// A reply that lacks what the member promises is the other side's fault: a WireError.
[[noreturn]] void badReply(const QString& member);
// An argument that is missing or of the wrong type: the caller's error (13).
[[noreturn]] void badArgument(int index);

} // namespace host::wire

/*
 * Carries one side's object traffic over a D-Bus connection. Local objects are lent under paths of
 * the form "/o/<Kind>/<id>", and incoming method calls on those paths are answered through the
 * member table from members.h. Paths sent by the other side become cached proxies. Outgoing calls
 * go through invoke, which passes wire failures to the failure callback before rethrowing them.
 * Call timeouts come from environment variables with fixed defaults, and the marshalling helpers
 * wrap property values in D-Bus variants and unwrap them again.
 */
#include "shared/host/wire/peer.h"

#include "shared/host/wire/members.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

#include <new>

namespace host::wire {

namespace {

const QString kNullPath = QStringLiteral("/o/null");

// Returns the variable only when it parses as an integer and is positive; otherwise it returns 0,
// which callers read as unset. For example, "-5" and "abc" both give 0.
int positiveSetting(const char* name) {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(name, &ok);
    return ok && ms > 0 ? ms : 0;
}

int timeoutOverride() {
    return positiveSetting("VBSUITE_WIRE_TIMEOUT_MS");
}

} // namespace

int hostToAddInTimeoutMs() {
    const int ms = timeoutOverride();
    return ms ? ms : 120000;
}

// The short variable wins, then the general override, then 10000 ms. For example, with only
// VBSUITE_WIRE_TIMEOUT_MS=5000 set, this returns 5000.
int hostToAddInShortTimeoutMs() {
    if (const int ms = positiveSetting("VBSUITE_WIRE_SHORT_TIMEOUT_MS"))
        return ms;
    const int ms = timeoutOverride();
    return ms ? ms : 10000;
}

int waitNoticeMs() {
    const int ms = positiveSetting("VBSUITE_WIRE_WAIT_NOTICE_MS");
    return ms ? ms : 1000;
}

int addInToHostTimeoutMs() {
    const int ms = timeoutOverride();
    return ms ? ms : 30000;
}

// Registering with SubPath routes calls to "/o" and every path below it into handleMessage. If
// registration fails the constructor throws, so a constructed Peer is always registered.
Peer::Peer(const QDBusConnection& connection, Side side, int callTimeoutMs)
    : connection_(connection), side_(side), timeoutMs_(callTimeoutMs) {
    registered_ = connection_.registerVirtualObject(QStringLiteral("/o"), this,
                                                    QDBusConnection::SubPath);
    if (!registered_)
        throw HostError(kWireErrorNumber, QStringLiteral("Cannot serve objects on the add-in connection"));
}

// Proxies are released first, and the tree is unregistered only if the connection is still up.
Peer::~Peer() {
    releaseProxies();
    if (registered_ && connection_.isConnected())
        connection_.unregisterObject(QStringLiteral("/o"), QDBusConnection::UnregisterTree);
}

void Peer::releaseProxies() {
    // A proxy's release may reach back into this peer; take the table first.
    const QHash<QString, RemoteObject*> held = std::exchange(held_, {});
    for (RemoteObject* h : held)
        delete h;
}

void Peer::reportWireFailure(const QString& why) {
    if (onFailure_)
        onFailure_(why);
}

QVariantList Peer::invoke(const QString& path, const QString& member, const QVariantList& args, int timeoutMs) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString(), path, QLatin1String(kBindingInterface), member);
    message.setArguments(args);
    try {
        // A timeout of zero or less falls back to the peer's own bound. The wait state is handed
        // over only when an indicator is set.
        return call(connection_, message, timeoutMs > 0 ? timeoutMs : timeoutMs_, wait_.indicator ? &wait_ : nullptr)
            .arguments();
    } catch (const WireError& e) {
        if (onFailure_)
            onFailure_(e.description());
        throw;
    }
}

// The key pairs kind and address, so lending the same object as the same kind again returns its
// existing path. The same object lent as two kinds gets two paths. Ids come from one counter
// shared by all kinds, so "/o/Project/3" can be followed by "/o/Form/4".
QDBusObjectPath Peer::lendAs(const QString& kind, void* object) {
    if (!object)
        return QDBusObjectPath(kNullPath);
    const auto key = qMakePair(kind, static_cast<const void*>(object));
    auto found = lentPaths_.constFind(key);
    if (found != lentPaths_.constEnd())
        return QDBusObjectPath(found.value());
    const QString path = QStringLiteral("/o/%1/%2").arg(kind).arg(nextId_++);
    lent_.insert(path, Lent{kind, object});
    lentPaths_.insert(key, path);
    return QDBusObjectPath(path);
}

bool Peer::resolveLent(const QString& path, QString* kind, void** object) const {
    const auto found = lent_.constFind(path);
    if (found == lent_.constEnd())
        return false;
    *kind = found->kind;
    *object = found->object;
    return true;
}

// For example, "/o/Form/4" splits into "", "o", "Form", "4" and gives "Form"; any other shape
// gives an empty string.
QString Peer::kindOf(const QString& path) {
    // "/o/<Kind>/<id>"
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.size() == 4 && parts[1] == QLatin1String("o") ? parts[2] : QString();
}

// An empty or null path gives a null proxy, and a path already held returns the same proxy. A path
// of our own kind, or one that makeProxy cannot build, throws HostError instead of being cached.
RemoteObject* Peer::proxy(const QDBusObjectPath& objectPath) {
    const QString path = objectPath.path();
    if (path == kNullPath || path.isEmpty())
        return nullptr;
    auto found = held_.constFind(path);
    if (found != held_.constEnd())
        return found.value();
    // Only the other side's kinds have proxies here: a path of ours that we never lent is no
    // object of theirs.
    const QString kind = kindOf(path);
    RemoteObject* made = isLentBySide(kind, side_) ? nullptr : makeProxy(kind, path);
    if (!made)
        throw HostError(kWireErrorNumber, QStringLiteral("The other side sent an unknown object %1").arg(path));
    held_.insert(path, made);
    return made;
}

// A kind without that member answers with errNoSuchMember, naming both the kind and the member.
QVariantList Peer::dispatch(const QString& kind, void* object, const QString& member, const QVariantList& args) {
    if (const ServeMember serve = servedMember(side_, kind, member))
        return serve(*this, object, args);
    throw vb::VbError(vb::errNoSuchMember,
                      QStringLiteral("Object doesn't support this property or method (%1.%2)").arg(kind, member));
}

QString Peer::introspect(const QString&) const {
    return {};
}

// Messages that are not method calls return false so that other handlers can see them. A call to
// the ready path gets an empty reply and triggers onReady. The bad_alloc handler must precede
// std::exception because bad_alloc derives from it. A VbError keeps its own number, and any other
// exception becomes an automation error carrying its text.
bool Peer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    QDBusConnection link = connection;
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QString path = message.path();
    const auto found = lent_.constFind(path);
    QDBusMessage reply;
    if (path == QLatin1String(kReadyPath)) {
        reply = message.createReply();
        onReady();
    } else if (found == lent_.constEnd()) {
        reply = vbErrorReply(message, vb::errAutomation,
                             QStringLiteral("The object %1 is no longer available").arg(path));
    } else {
        const Lent target = found.value(); // the table may change while the member runs
        try {
            reply = message.createReply(dispatch(target.kind, target.object, message.member(), message.arguments()));
        } catch (const vb::VbError& e) {
            reply = vbErrorReply(message, e.number(), e.description());
        } catch (const std::bad_alloc&) {
            reply = vbErrorReply(message, vb::errOutOfMemory, vb::errorDescription(vb::errOutOfMemory));
        } catch (const std::exception& e) {
            reply = vbErrorReply(message, vb::errAutomation, QString::fromLocal8Bit(e.what()));
        }
    }
    // The message counts as handled even when no reply is sent, either because none is required or
    // because the connection has dropped.
    if (!message.isReplyRequired())
        return true;
    if (link.isConnected())
        link.send(reply);
    return true;
}

// ---- Marshalling ------------------------------------------------------------------------------

QVariant toWireValue(const QVariant& value) {
    // Scalars are wrapped unchanged, so a double stays a double. Maps are rebuilt with each value
    // wrapped recursively.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return QVariant::fromValue(QDBusVariant(value));
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap in = value.toMap();
        for (auto it = in.begin(); it != in.end(); ++it)
            map.insert(it.key(), toWireValue(it.value()));
        return QVariant::fromValue(QDBusVariant(QVariant(map)));
    }
    default:
        break;
    }
    // An empty value (a property never set) crosses as an empty map marker; anything else as text.
    if (!value.isValid())
        return QVariant::fromValue(QDBusVariant(QVariant(QStringList{})));
    // Any type outside the list above crosses as its toString() text.
    return QVariant::fromValue(QDBusVariant(QVariant(value.toString())));
}

// Unwraps a D-Bus variant and then decodes demarshalled arguments. An "a{sv}" argument becomes a
// map whose values are decoded recursively. Any "as" argument becomes an invalid QVariant, the
// empty-value marker, whatever strings it holds. A plain string list becomes invalid only when it
// is empty.
QVariant fromWireValue(const QVariant& value) {
    QVariant v = value;
    if (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        if (arg.currentSignature() == QLatin1String("a{sv}")) {
            QVariantMap map;
            arg >> map;
            QVariantMap out;
            for (auto it = map.begin(); it != map.end(); ++it)
                out.insert(it.key(), fromWireValue(it.value()));
            return out;
        }
        if (arg.currentSignature() == QLatin1String("as"))
            return QVariant(); // the marker of an empty value
    }
    if (v.typeId() == QMetaType::QStringList && v.toStringList().isEmpty())
        return QVariant();
    if (v.typeId() == QMetaType::QVariantMap) {
        QVariantMap out;
        const QVariantMap in = v.toMap();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), fromWireValue(it.value()));
        return out;
    }
    return v;
}

// WireError marks this as the wire's failure, unlike badArgument's VbError. badArgument reports a
// 1-based position, so index 0 appears as "Argument 1".
void badReply(const QString& member) {
    throw WireError(kWireErrorNumber, QStringLiteral("The other side sent a malformed answer to %1").arg(member));
}

void badArgument(int index) {
    throw vb::VbError(vb::errTypeMismatch, QStringLiteral("Argument %1 is missing or of the wrong type").arg(index + 1));
}

} // namespace host::wire

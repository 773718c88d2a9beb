#include "shared/host/wire/wire.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <unistd.h>

namespace host::wire {

namespace {

QString makePrivateFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir(base).exists())
        base = QDir::tempPath();
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/vbsuite-wire-XXXXXX"));
    // mkdtemp creates the folder with mode 0700, so only our uid can reach the socket inside.
    if (!::mkdtemp(pattern.data()))
        throw HostError(kWireErrorNumber,
                        QStringLiteral("Cannot create the add-in socket folder in %1").arg(base));
    return QFile::decodeName(pattern);
}

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("vbsuite-wire-%1-%2").arg(::getpid()).arg(counter++);
}

[[noreturn]] void raiseFromError(const QDBusMessage& reply, int timeoutMs)
{
    const QString name = reply.errorName();
    if (name == QLatin1String(kVbErrorName)) {
        const QString text = reply.errorMessage();
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        bool ok = false;
        const int number = colon > 0 ? text.left(colon).toInt(&ok) : 0;
        if (ok && number != 0)
            throw HostError(number, text.mid(colon + 1));
        throw WireError(kWireErrorNumber,
                        QStringLiteral("The other side sent a malformed error: %1").arg(text.left(200)));
    }
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        throw WireError(kWireErrorNumber,
                        QStringLiteral("The other side did not answer within %1 ms").arg(timeoutMs));
    if (name == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
        throw WireError(kWireErrorNumber, QStringLiteral("The other side has gone away"));
    throw WireError(kWireErrorNumber, QStringLiteral("%1: %2").arg(name, reply.errorMessage().left(200)));
}

} // namespace

Endpoint::Endpoint(PeerHandler onPeer) : folder_(makePrivateFolder()), onPeer_(std::move(onPeer))
{
    server_ = new QDBusServer(QStringLiteral("unix:dir=") + folder_);
    if (!server_->isConnected()) {
        const QString why = server_->lastError().message();
        delete server_;
        server_ = nullptr;
        QDir(folder_).removeRecursively();
        throw HostError(kWireErrorNumber, QStringLiteral("Cannot listen for add-ins: %1").arg(why));
    }
    context_ = new QObject;
    QObject::connect(server_, &QDBusServer::newConnection, context_,
                     [this](const QDBusConnection& connection) { accept(connection); });
}

Endpoint::~Endpoint()
{
    // Nothing of ours may run for this endpoint any more.
    delete context_;
    // Deleting a QDBusServer in Qt 6.4 races with QtDBus's thread and now and then hangs the process
    // at exit (seen in the tests), so the server is left to the process's end. With its socket file
    // and folder gone nobody can reach it; one endpoint lives per host run, so little is kept.
    QDir(folder_).removeRecursively();
}

QString Endpoint::address() const { return server_->address(); }
QString Endpoint::folder() const { return folder_; }

namespace {

// QtDBus does not expose the peer's credentials; libdbus (which QtDBus is linked against) does.
using DbusQuery = unsigned int (*)(void*);
using DbusGetUnixUser = unsigned int (*)(void*, unsigned long*);

DbusQuery isAuthenticatedFunction()
{
    static const auto f = reinterpret_cast<DbusQuery>(::dlsym(RTLD_DEFAULT, "dbus_connection_get_is_authenticated"));
    return f;
}

DbusGetUnixUser getUnixUserFunction()
{
    static const auto f = reinterpret_cast<DbusGetUnixUser>(::dlsym(RTLD_DEFAULT, "dbus_connection_get_unix_user"));
    return f;
}

bool isAuthenticated(const QDBusConnection& connection)
{
    const DbusQuery f = isAuthenticatedFunction();
    void* raw = connection.internalPointer();
    return f && raw && f(raw);
}

constexpr int kAuthenticationBoundMs = 5000;
constexpr int kAuthenticationPollMs = 2;

} // namespace

void Endpoint::accept(const QDBusConnection& connection)
{
    // A new connection arrives before its authentication has run, so the peer's uid is known only
    // later: wait for it (bounded), then decide. The 0700 folder already keeps other users out and
    // libdbus's EXTERNAL authentication admits only our uid or root; this check refuses root too.
    auto* poll = new QTimer(context_);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, context_, [this, connection, poll, clock] {
        const bool authenticated = isAuthenticated(connection);
        if (!authenticated && connection.isConnected() && clock->elapsed() < kAuthenticationBoundMs)
            return;
        poll->stop();
        poll->deleteLater();
        if (!authenticated || !peerIsOurUser(connection)) {
            QDBusConnection::disconnectFromPeer(connection.name());
            return;
        }
        if (onPeer_)
            onPeer_(connection);
    });
    poll->start(kAuthenticationPollMs);
}

qint64 peerProcessId(const QDBusConnection& connection)
{
    using GetPid = unsigned int (*)(void*, unsigned long*);
    static const auto getPid = reinterpret_cast<GetPid>(::dlsym(RTLD_DEFAULT, "dbus_connection_get_unix_process_id"));
    void* raw = connection.internalPointer();
    unsigned long pid = 0;
    if (!getPid || !raw || !isAuthenticated(connection) || !getPid(raw, &pid))
        return 0;
    return qint64(pid);
}

bool peerIsOurUser(const QDBusConnection& connection)
{
    const DbusGetUnixUser getUnixUser = getUnixUserFunction();
    void* raw = connection.internalPointer();
    unsigned long uid = 0;
    if (!getUnixUser || !raw || !isAuthenticated(connection) || !getUnixUser(raw, &uid))
        return false;
    return uid == static_cast<unsigned long>(::getuid());
}

QDBusConnection connectToHost(const QString& address, int timeoutMs)
{
    const QString name = nextConnectionName();
    QDBusConnection connection = QDBusConnection::connectToPeer(address, name);
    if (!connection.isConnected()) {
        const QString why = connection.lastError().message();
        QDBusConnection::disconnectFromPeer(name);
        throw HostError(kConnectErrorNumber,
                        QStringLiteral("Cannot connect to the host at %1: %2").arg(address, why));
    }
    // The socket is open; a ping proves that authentication passed and the host is serving.
    QDBusMessage ping = QDBusMessage::createMethodCall(QString(), QStringLiteral("/"),
                                                       QStringLiteral("org.freedesktop.DBus.Peer"),
                                                       QStringLiteral("Ping"));
    try {
        call(connection, ping, timeoutMs);
    } catch (const HostError& e) {
        QDBusConnection::disconnectFromPeer(name);
        throw HostError(kConnectErrorNumber, QStringLiteral("Cannot connect to the host at %1: %2")
                                                 .arg(address, e.description()));
    }
    return connection;
}

QDBusMessage call(QDBusConnection& connection, const QDBusMessage& message, int timeoutMs)
{
    if (!connection.isConnected())
        throw WireError(kWireErrorNumber, QStringLiteral("The other side has gone away"));
    QDBusPendingCall pending = connection.asyncCall(message, timeoutMs);
    if (!pending.isFinished()) {
        QEventLoop loop;
        QDBusPendingCallWatcher watcher(pending);
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // libdbus ends the call at timeoutMs; this is only a backstop should that reply never come.
        QTimer backstop;
        backstop.setSingleShot(true);
        QObject::connect(&backstop, &QTimer::timeout, &loop, &QEventLoop::quit);
        backstop.start(timeoutMs + 1000);
        // User input waits: a click must not start a second conversation in the middle of this one.
        if (!pending.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!pending.isFinished())
            throw WireError(kWireErrorNumber,
                            QStringLiteral("The other side did not answer within %1 ms").arg(timeoutMs));
    }
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage)
        raiseFromError(reply, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw WireError(kWireErrorNumber, QStringLiteral("The other side sent no valid reply"));
    return reply;
}

QDBusMessage vbErrorReply(const QDBusMessage& request, int number, const QString& description)
{
    return request.createErrorReply(QLatin1String(kVbErrorName),
                                    QStringLiteral("%1:%2").arg(number).arg(description));
}

} // namespace host::wire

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
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host::wire {

namespace {

const QString kFolderPrefix = QStringLiteral("vbsuite-wire-");
const char kLockName[] = "lock";

bool processGone(qint64 pid)
{
    return pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

// A folder of ours ("vbsuite-wire-<pid>-XXXXXX") whose host has ended: nobody holds its lock, and
// its process is gone (or the lock is too old to be one that its maker is about to take).
bool isStaleFolder(const QString& path, const QString& name)
{
    const QString pidText = name.mid(kFolderPrefix.size()).section(QLatin1Char('-'), 0, 0);
    bool ok = false;
    const qint64 pid = pidText.toLongLong(&ok);
    if (!ok)
        return false; // not made this way: not ours to judge
    const QByteArray folder = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    const QByteArray lock = folder + '/' + kLockName;
    const int fd = ::open(lock.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return processGone(pid); // still being made, or its maker died before it had a lock
    struct stat lockStat {};
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool old = ::fstat(fd, &lockStat) == 0 && ::time(nullptr) - lockStat.st_mtime > 60;
    ::close(fd);
    return free && (processGone(pid) || old);
}

// The folders of hosts that were killed or crashed would pile up: each start removes them.
void removeStaleFolders(const QString& base)
{
    const QDir dir(base);
    const QStringList names = dir.entryList({kFolderPrefix + QLatin1Char('*')},
                                            QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (isStaleFolder(path, name))
            QDir(path).removeRecursively();
    }
}

struct PrivateFolder {
    QString path;
    int lockFd = -1;
};

PrivateFolder makePrivateFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir(base).exists())
        base = QDir::tempPath();
    removeStaleFolders(base);
    QByteArray pattern = QFile::encodeName(base + QLatin1Char('/') + kFolderPrefix
                                           + QStringLiteral("%1-XXXXXX").arg(::getpid()));
    // mkdtemp creates the folder with mode 0700, so only our uid can reach the socket inside.
    if (!::mkdtemp(pattern.data()))
        throw HostError(kWireErrorNumber,
                        QStringLiteral("Cannot create the add-in socket folder in %1").arg(base));
    // Held while this host runs (and not inherited by the programs it starts): the next start
    // tells a live folder from a stale one by it.
    const QByteArray lock = pattern + '/' + kLockName;
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        if (fd >= 0)
            ::close(fd);
        QDir(QFile::decodeName(pattern)).removeRecursively();
        throw HostError(kWireErrorNumber,
                        QStringLiteral("Cannot create the add-in socket folder in %1").arg(base));
    }
    return {QFile::decodeName(pattern), fd};
}

// ---- Removing the folders when the host is terminated --------------------------------------
// A terminating signal ends the process without destructors; its handler may only use
// async-signal-safe calls, so the paths are kept ready as bytes.

constexpr int kFolderSlots = 8;
constexpr std::size_t kPathBytes = 4096;

struct FolderSlot {
    volatile sig_atomic_t used = 0;
    char socket[kPathBytes] = {};
    char lock[kPathBytes] = {};
    char folder[kPathBytes] = {};
};

FolderSlot g_slots[kFolderSlots];

extern "C" void removeFoldersAndDie(int signalNumber)
{
    for (FolderSlot& slot : g_slots) {
        if (!slot.used)
            continue;
        if (slot.socket[0])
            ::unlink(slot.socket);
        ::unlink(slot.lock);
        ::rmdir(slot.folder);
    }
    // SA_RESETHAND has restored the default action: the signal ends the process as it would have.
    ::raise(signalNumber);
}

void installTerminationHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signalNumber, nullptr, &old) != 0)
            continue;
        // Someone else's handler (or an ignored signal) is left as it is.
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = &removeFoldersAndDie;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

bool copyPath(char (&to)[kPathBytes], const QByteArray& from)
{
    if (std::size_t(from.size()) >= kPathBytes)
        return false;
    std::memcpy(to, from.constData(), std::size_t(from.size()) + 1);
    return true;
}

// Returns the slot index, -1 when none is free (the folder is then removed at exit or next start).
int watchFolder(const QString& folder)
{
    for (int i = 0; i < kFolderSlots; ++i) {
        FolderSlot& slot = g_slots[i];
        if (slot.used)
            continue;
        const QDir dir(folder);
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        QByteArray socket;
        for (const QString& entry : entries)
            if (entry != QLatin1String(kLockName))
                socket = QFile::encodeName(dir.filePath(entry));
        slot.socket[0] = 0;
        if (!copyPath(slot.lock, QFile::encodeName(dir.filePath(QLatin1String(kLockName))))
            || !copyPath(slot.folder, QFile::encodeName(folder)) || (!socket.isEmpty() && !copyPath(slot.socket, socket)))
            return -1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.used = 1;
        installTerminationHandlers();
        return i;
    }
    return -1;
}

void unwatchFolder(int index)
{
    if (index >= 0)
        g_slots[index].used = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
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
        int number = 0;
        QString description;
        if (parseVbErrorText(text, &number, &description))
            throw HostError(number, description);
        throw WireError(kWireErrorNumber,
                        QStringLiteral("The other side sent a malformed error: %1").arg(text.left(200)), name);
    }
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        throw WireError(kWireErrorNumber,
                        QStringLiteral("The other side did not answer within %1 ms").arg(timeoutMs), name);
    if (name == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
        throw WireError(kWireErrorNumber, QStringLiteral("The other side has gone away"), name);
    throw WireError(kWireErrorNumber, QStringLiteral("%1: %2").arg(name, reply.errorMessage().left(200)), name);
}

} // namespace

bool parseVbErrorText(const QString& text, int* number, QString* description)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool ok = false;
    const int n = colon > 0 ? text.left(colon).toInt(&ok) : 0;
    if (!ok || n == 0)
        return false;
    *number = n;
    *description = text.mid(colon + 1);
    return true;
}

Endpoint::Endpoint(PeerHandler onPeer) : onPeer_(std::move(onPeer))
{
    const PrivateFolder made = makePrivateFolder();
    folder_ = made.path;
    lockFd_ = made.lockFd;
    server_ = new QDBusServer(QStringLiteral("unix:dir=") + folder_);
    if (!server_->isConnected()) {
        const QString why = server_->lastError().message();
        delete server_;
        server_ = nullptr;
        QDir(folder_).removeRecursively();
        ::close(lockFd_);
        throw HostError(kWireErrorNumber, QStringLiteral("Cannot listen for add-ins: %1").arg(why));
    }
    watchSlot_ = watchFolder(folder_);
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
    unwatchFolder(watchSlot_);
    QDir(folder_).removeRecursively();
    ::close(lockFd_);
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

void announceReady(QDBusConnection& connection, const QString& path, const QString& interface,
                   const QString& member, int timeoutMs)
{
    const QDBusMessage ready = QDBusMessage::createMethodCall(QString(), path, interface, member);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        try {
            call(connection, ready, timeoutMs);
            return;
        } catch (const WireError& e) {
            if (e.busErrorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
                || !connection.isConnected() || clock.elapsed() > timeoutMs)
                throw;
        }
        QEventLoop pause;
        QTimer::singleShot(5, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

WaitResult waitWhileServing(QEventLoop& loop, const std::function<bool()>& done, int boundMs, const CallWait* wait)
{
    if (done())
        return WaitResult::Done;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(boundMs);
    // After a moment the user is shown what the host waits for.
    bool noticeDue = false;
    QTimer notice;
    notice.setSingleShot(true);
    QObject::connect(&notice, &QTimer::timeout, &loop, [&] {
        noticeDue = true;
        loop.quit();
    });
    if (wait && wait->indicator)
        notice.start(qMax(0, wait->showAfterMs));
    // User input waits: a click must not start a second conversation in the middle of this one.
    while (!done() && bound.isActive() && !noticeDue)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    bool stopped = false;
    if (!done() && bound.isActive() && noticeDue) {
        // The indicator takes input now (and keeps it from the rest of the host's windows).
        wait->indicator->waitBegins(wait->who, [&] {
            if (stopped)
                return;
            stopped = true;
            if (wait->onStop)
                wait->onStop();
            loop.quit();
        });
        struct Hide {
            WaitIndicator* indicator;
            ~Hide() { indicator->waitEnds(); }
        } hide{wait->indicator};
        while (!done() && bound.isActive() && !stopped)
            loop.exec();
    }
    if (done())
        return WaitResult::Done;
    return stopped ? WaitResult::Stopped : WaitResult::TimedOut;
}

QDBusMessage call(QDBusConnection& connection, const QDBusMessage& message, int timeoutMs, const CallWait* wait)
{
    if (!connection.isConnected())
        throw WireError(kWireErrorNumber, QStringLiteral("The other side has gone away"));
    QDBusPendingCall pending = connection.asyncCall(message, timeoutMs);
    if (!pending.isFinished()) {
        QEventLoop loop;
        QDBusPendingCallWatcher watcher(pending);
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // libdbus ends the call at timeoutMs; the bound here is only a backstop should that reply
        // never come.
        const WaitResult result =
            waitWhileServing(loop, [&pending] { return pending.isFinished(); }, timeoutMs + 1000, wait);
        if (result == WaitResult::Stopped)
            throw WireError(kWireErrorNumber, QStringLiteral("The user stopped waiting for %1").arg(wait->who));
        if (result == WaitResult::TimedOut)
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

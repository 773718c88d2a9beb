#pragma once
// The out-of-process wire between the host and an add-in program: D-Bus peer to peer over a unix
// socket in a private folder. Every call in either direction goes through call(), which keeps
// serving the other side's calls while it waits, so calls may nest.
#include "shared/host/host.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <functional>
#include <memory>

class QDBusServer;
class QObject;

namespace host::wire {

// The D-Bus error name that carries a VB error; its message is "NUMBER:description".
inline constexpr const char* kVbErrorName = "org.vbsuite.VbError";

// The VB number raised when the other side does not answer in time, has gone away or sent
// something that is not a valid reply: "Automation error", as for a failed remote call.
inline constexpr int kWireErrorNumber = vb::errAutomation;
// The VB number raised when the add-in cannot reach the host: "ActiveX component can't create object".
inline constexpr int kConnectErrorNumber = 429;

// A failure of the wire itself (no answer in time, the other side gone, a malformed message),
// as opposed to a VB error that the other side raised and sent back.
class WireError : public HostError {
public:
    using HostError::HostError;
};

// The host's side: a private listening socket for one host run.
class Endpoint {
public:
    using PeerHandler = std::function<void(QDBusConnection)>;

    // Creates the 0700 folder and listens in it; throws HostError when either fails.
    explicit Endpoint(PeerHandler onPeer);
    ~Endpoint(); // stops listening and removes the folder
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    QString address() const; // what the add-in program is given after -Embedding
    QString folder() const;

private:
    void accept(const QDBusConnection& connection);

    QString folder_;
    QDBusServer* server_ = nullptr;
    QObject* context_ = nullptr; // owns our connections to the server's signals and the auth polls
    PeerHandler onPeer_;
};

// True when the peer on the other end of `connection` runs under our own uid. Fails closed: false
// when the credentials cannot be read.
bool peerIsOurUser(const QDBusConnection& connection);

// The process id of the peer on the other end of `connection`; 0 when it cannot be read.
qint64 peerProcessId(const QDBusConnection& connection);

// The add-in's side: connects to the host's address and waits (up to timeoutMs) until the link is
// authenticated and answering. Throws HostError (kConnectErrorNumber) when it cannot.
QDBusConnection connectToHost(const QString& address, int timeoutMs);

// Sends `message` and waits for the answer with a local event loop, serving nested calls meanwhile.
// A VB error from the other side is raised as HostError with its number and description; no answer
// within timeoutMs, a lost peer or a malformed error raise WireError(kWireErrorNumber).
QDBusMessage call(QDBusConnection& connection, const QDBusMessage& message, int timeoutMs);

// The error reply that carries a VB error back to the caller.
QDBusMessage vbErrorReply(const QDBusMessage& request, int number, const QString& description);

} // namespace host::wire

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
class QEventLoop;
class QObject;

namespace host::wire {

// The D-Bus error name that carries a VB error; its message is "NUMBER:description".
inline constexpr const char* kVbErrorName = "org.vbsuite.VbError";

// The VB number raised when the other side does not answer in time, has gone away or sent
// something that is not a valid reply: "Automation error", as for a failed remote call.
inline constexpr int kWireErrorNumber = vb::errAutomation;
// The VB number raised when the add-in cannot reach the host: "ActiveX component can't create object".
inline constexpr int kConnectErrorNumber = vb::errCantCreateObject;

// A failure of the wire itself (no answer in time, the other side gone, a malformed message),
// as opposed to a VB error that the other side raised and sent back.
class WireError : public HostError {
public:
    using HostError::HostError;
    WireError(int number, const QString& description, QString busErrorName)
        : HostError(number, description), busErrorName_(std::move(busErrorName)) {}
    // The D-Bus error name behind the failure, when the other side's D-Bus answered with one.
    const QString& busErrorName() const { return busErrorName_; }

private:
    QString busErrorName_;
};

// Reads the message of a kVbErrorName error, "NUMBER:description". False when it is not of that
// form or the number is 0 (no error): such an error is a malformed message, not a VB error.
bool parseVbErrorText(const QString& text, int* number, QString* description);

// The host's side: a private listening socket for one host run.
class Endpoint {
public:
    using PeerHandler = std::function<void(QDBusConnection)>;

    // Creates the 0700 folder (in $XDG_RUNTIME_DIR when there is one, else the temporary folder)
    // and listens in it; throws HostError when either fails. The folders of hosts that ended
    // without removing theirs (killed, crashed) are removed first. A terminating signal (TERM,
    // INT, HUP) that has no handler of someone else's removes the folder too.
    explicit Endpoint(PeerHandler onPeer);
    ~Endpoint(); // stops listening and removes the folder
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    QString address() const; // what the add-in program is given after -Embedding
    QString folder() const;

private:
    void accept(const QDBusConnection& connection);

    QString folder_;
    int lockFd_ = -1;    // held while the endpoint lives: its folder is not stale
    int watchSlot_ = -1; // where the terminating signals' handler finds the folder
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

// Tells the other side that this side now serves its objects: a call of `member` on `path`. The
// host takes up a new connection only once it has checked who is on the other end, and until then
// answers that it has no such object; so the word is said again until it is heard, for up to
// timeoutMs. Throws WireError when it is not heard.
void announceReady(QDBusConnection& connection, const QString& path, const QString& interface,
                   const QString& member, int timeoutMs);

// Shows the user that a call waits for someone and offers to stop waiting (the host's windows give
// one). Waits nest, so show and hide come in pairs, innermost last; what shows is the innermost.
class WaitIndicator {
public:
    virtual ~WaitIndicator() = default;
    // The call has waited a moment for `who` (as the user knows it). While shown, the indicator
    // alone takes the user's input; `stop` gives up the wait.
    virtual void waitBegins(const QString& who, std::function<void()> stop) = 0;
    virtual void waitEnds() = 0;
};

// How a caller's user is told of a long wait: after showAfterMs the indicator shows `who`; a stop
// there runs onStop (which should make the other side unable to answer) and fails the call.
struct CallWait {
    WaitIndicator* indicator = nullptr;
    QString who;
    int showAfterMs = 1000;
    std::function<void()> onStop;
};

// Runs `loop` until `done` holds (the caller quits the loop whenever it may), boundMs passes, or
// the user stops waiting through `wait`'s indicator. The other side's calls are served meanwhile;
// the user's input waits, except that given to the indicator once it shows.
enum class WaitResult { Done, TimedOut, Stopped };
WaitResult waitWhileServing(QEventLoop& loop, const std::function<bool()>& done, int boundMs,
                            const CallWait* wait = nullptr);

// Sends `message` and waits for the answer with a local event loop, serving nested calls meanwhile.
// The user's input waits meanwhile, except that given to `wait`'s indicator once it shows. A VB
// error from the other side is raised as HostError with its number and description; no answer
// within timeoutMs, a lost peer, a malformed error or a stop by the user raise
// WireError(kWireErrorNumber).
QDBusMessage call(QDBusConnection& connection, const QDBusMessage& message, int timeoutMs,
                  const CallWait* wait = nullptr);

// The error reply that carries a VB error back to the caller.
QDBusMessage vbErrorReply(const QDBusMessage& request, int number, const QString& description);

} // namespace host::wire

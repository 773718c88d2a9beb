// The wire between the host and an add-in program in a child process.
#include "shared/host/windows.h"
#include "shared/host/wire/addin_end.h"
#include "shared/host/wire/wire.h"

#include <QCoreApplication>
#include <QDBusVirtualObject>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Bound for every call that must be answered; only the hanging call uses its own, shorter bound.
constexpr int kCallTimeoutMs = 5000;
const QString kInterface = QStringLiteral("org.vbsuite.WireTest");

QCoreApplication& app()
{
    // One application for the whole test program, whichever of its files asks first.
    if (QCoreApplication* running = QCoreApplication::instance())
        return *running;
    // The arguments are static because QCoreApplication keeps references to argc and argv for its
    // whole life.
    static int argc = 1;
    static char name[] = "host_wire_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Builds a call to the other end's root object "/", where both HostObject and the peer's object
// are registered. The service stays empty because the connection goes straight to one peer.
QDBusMessage method(const QString& member, const QVariantList& args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(QString(), QStringLiteral("/"), kInterface, member);
    m.setArguments(args);
    return m;
}

// The host's own object: Relay calls the add-in's Echo before answering, the third level of nesting.
class HostObject : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QDBusConnection link = connection;
        // The peer's Ready call is answered with an empty reply and marks the peer as serving. Any
        // member other than Ready and Relay is left unhandled.
        if (message.member() == QLatin1String("Ready")) {
            ready = true;
            link.send(message.createReply());
            return true;
        }
        if (message.member() != QLatin1String("Relay"))
            return false;
        try {
            // Relay calls the peer's Echo with the same arguments while the peer is still inside
            // its own Nested call. Echo's answer comes back upper-cased.
            const QDBusMessage echo = host::wire::call(link, method(QStringLiteral("Echo"), message.arguments()),
                                                       kCallTimeoutMs);
            link.send(message.createReply(echo.arguments().value(0).toString().toUpper()));
        } catch (const host::HostError& e) {
            // A failed inner call goes back to the peer as a VB error with the same number and
            // description, so the peer's Nested reports it instead of waiting.
            link.send(host::wire::vbErrorReply(message, e.number(), e.description()));
        }
        return true;
    }

    bool ready = false; // the peer has said that it serves
};

// Waits with the event loop until `done` holds or the bound passes.
template <typename F>
bool waitFor(F done, int ms)
{
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    tick.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Checks first, so a condition that already holds returns at once without waiting for a tick.
    if (!done())
        loop.exec();
    // Asked once more, so a condition that turns true just as the bound passes still counts.
    return done();
}

class WireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        // Runs when the peer connects. The host object is registered before the connection is
        // stored, so the peer's Ready call finds something to answer it.
        endpoint.emplace([this](QDBusConnection c) {
            c.registerVirtualObject(QStringLiteral("/"), &hostObject);
            peer = c;
        });
        // The peer's error lines, such as its usage text or a failed connection, appear in the
        // test's own output.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    void startPeer()
    {
        // With only the address as argument, the peer program runs as an add-in end. Without
        // `--serve` or `--expect-refused`, it connects and then announces that it is ready.
        process.start(QStringLiteral(WIRE_TEST_PEER), {endpoint->address()});
        // Generous bounds: a loaded machine may take seconds to start a program.
        ASSERT_TRUE(process.waitForStarted(20000));
        // Both the connection and the Ready call are awaited, because a call sent before Ready
        // could reach the peer before it has registered its objects.
        ASSERT_TRUE(waitFor([this] { return peer.has_value() && hostObject.ready; }, 20000))
            << "the peer never said that it serves";
    }

    void TearDown() override
    {
        // Quit makes the peer answer and then leave its event loop. A failure is ignored, since
        // the test may already have ended the peer, for example with Exit.
        if (peer && process.state() == QProcess::Running) {
            try {
                host::wire::call(*peer, method(QStringLiteral("Quit")), kCallTimeoutMs);
            } catch (const host::HostError&) {
            }
        }
        // A peer still running after 5 s is killed, and the second wait collects it.
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(1000);
        if (peer)
            QDBusConnection::disconnectFromPeer(peer->name());
    }

    HostObject hostObject;
    std::optional<host::wire::Endpoint> endpoint;
    std::optional<QDBusConnection> peer;
    QProcess process;
};

TEST_F(WireTest, RoundTripAndThreeLevelsOfNestedCalls)
{
    startPeer();
    ASSERT_TRUE(peer);
    EXPECT_TRUE(host::wire::peerIsOurUser(*peer));
    // The non-ASCII text checks that strings cross the wire unchanged.
    const QDBusMessage echo = host::wire::call(*peer, method(QStringLiteral("Echo"), {QStringLiteral("héllo")}),
                                               kCallTimeoutMs);
    EXPECT_EQ(echo.arguments().value(0).toString(), QStringLiteral("héllo"));
    // host -> Nested -> host Relay -> add-in Echo, all answered while the outer calls wait.
    const QDBusMessage nested = host::wire::call(*peer, method(QStringLiteral("Nested"), {QStringLiteral("abc")}),
                                                 kCallTimeoutMs);
    // "abc" goes to Nested, then to the host's Relay, then to the add-in's Echo, which returns
    // "abc". Relay upper-cases it to "ABC", and Nested appends "!", giving "ABC!".
    EXPECT_EQ(nested.arguments().value(0).toString(), QStringLiteral("ABC!"));
}

// One raw D-Bus error reply and what the host should make of it. A null description means it is
// not checked.
struct ErrorCase {
    const char* errorName;
    const char* message;
    int number;
    const char* description;
};

TEST_F(WireTest, ErrorsCrossWithTheirNumberAndDescriptionAndGarbageStaysAnError)
{
    startPeer();
    ASSERT_TRUE(peer);
    try {
        // The description contains a colon, and it must still come back whole.
        host::wire::call(*peer, method(QStringLiteral("Fail"), {1004, QStringLiteral("Bad: thing")}), kCallTimeoutMs);
        ADD_FAILURE() << "no error";
    } catch (const host::HostError& e) {
        EXPECT_EQ(e.number(), 1004);
        EXPECT_EQ(e.description(), QStringLiteral("Bad: thing"));
    }
    // These cases expect a "number:description" message under the VB error name to keep both
    // parts. A message with no number, a zero number, an empty message or a different error name
    // should become the wire's own error.
    const ErrorCase cases[] = {
        {host::wire::kVbErrorName, "9:Subscript out of range", 9, "Subscript out of range"},
        {host::wire::kVbErrorName, "not a number", host::wire::kWireErrorNumber, nullptr},
        {host::wire::kVbErrorName, "0:zero is no error", host::wire::kWireErrorNumber, nullptr},
        {host::wire::kVbErrorName, "", host::wire::kWireErrorNumber, nullptr},
        {"org.example.Other", "boom", host::wire::kWireErrorNumber, nullptr},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            host::wire::call(*peer, method(QStringLiteral("RawError"),
                                           {QString::fromUtf8(c.errorName), QString::fromUtf8(c.message)}),
                             kCallTimeoutMs);
            ADD_FAILURE() << "no error";
        } catch (const host::HostError& e) {
            EXPECT_EQ(e.number(), c.number);
            if (c.description) {
                EXPECT_EQ(e.description(), QString::fromUtf8(c.description));
            }
        }
    }
}

TEST_F(WireTest, APeerThatDoesNotAnswerTimesOutAndOneThatVanishesIsAnError)
{
    startPeer();
    ASSERT_TRUE(peer);
    try {
        // Hang is never answered, so the call ends after 300 ms, and the error's description names
        // that bound.
        host::wire::call(*peer, method(QStringLiteral("Hang")), 300);
        ADD_FAILURE() << "no timeout";
    } catch (const host::HostError& e) {
        EXPECT_EQ(e.number(), host::wire::kWireErrorNumber);
        EXPECT_TRUE(e.description().contains(QStringLiteral("300 ms"))) << qPrintable(e.description());
    }
    // Still usable after a timeout.
    EXPECT_EQ(host::wire::call(*peer, method(QStringLiteral("Echo"), {QStringLiteral("x")}), kCallTimeoutMs)
                  .arguments()
                  .value(0)
                  .toString(),
              QStringLiteral("x"));
    // Exit ends the peer without a reply, so the call fails. The next call fails too, because the
    // connection is gone.
    EXPECT_THROW(host::wire::call(*peer, method(QStringLiteral("Exit")), kCallTimeoutMs), host::HostError);
    EXPECT_THROW(host::wire::call(*peer, method(QStringLiteral("Echo"), {QStringLiteral("x")}), kCallTimeoutMs),
                 host::HostError);
}

TEST_F(WireTest, AGarbledReplyToAnAddInIsAFailureOfTheWire)
{
    startPeer();
    ASSERT_TRUE(peer);
    // This side as the add-in's end, the peer as a host that answers every member with garbage.
    struct Quiet final : host::AddIn {
        void ConnectAddIn(host::HostInstance*) override {}
        void DisconnectAddIn(int) override {}
    } addIn;
    // This side acts as the add-in's end on the same connection. The peer serves every path under
    // "/o" with a reply that holds only a list of strings.
    host::wire::AddInEnd end(*peer, &addIn);
    auto remote = [&](const char* path) {
        // Proxies are made on first sight from the kind in the path, so Instance and Windows come
        // back as the matching host interfaces.
        return static_cast<host::wire::RemoteObject*>(end.proxy(QDBusObjectPath(QString::fromLatin1(path))));
    };
    auto* instance = dynamic_cast<host::HostInstance*>(remote("/o/Instance/1"));
    auto* windows = dynamic_cast<host::HostWindows*>(remote("/o/Windows/2"));
    ASSERT_TRUE(instance && windows);
    // Each member expects a different kind of reply: an object, a string, a number or a truth
    // value. The list of strings fits none of them.
    const std::pair<const char*, std::function<void()>> members[] = {
        {"an object", [&] { instance->AddInMenu(); }},
        {"a string", [&] { windows->CodeWindowClass(); }},
        {"a number", [&] { windows->GetMenuItemCount(1); }},
        {"a truth value", [&] { windows->BringWindowToTop(1); }},
    };
    for (const auto& [what, member] : members) {
        SCOPED_TRACE(what);
        try {
            member();
            ADD_FAILURE() << "garbage was taken for " << what;
        } catch (const host::wire::WireError& e) {
            EXPECT_EQ(e.number(), host::wire::kWireErrorNumber);
        } catch (const host::HostError& e) {
            ADD_FAILURE() << "a host error, not the wire's: " << qPrintable(e.description());
        }
    }
}

TEST(WireEndpoint, SocketFolderIsPrivateAndRemovedAtTheEnd)
{
    app();
    QString folder;
    {
        // The empty callback leaves any peer that connects unused; only the folder and socket are
        // examined.
        host::wire::Endpoint endpoint({});
        folder = endpoint.folder();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        // Only the permission bits are compared: the folder must be readable, writable and
        // searchable by its owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_TRUE(endpoint.address().contains(folder)) << qPrintable(endpoint.address());
        EXPECT_FALSE(QDir(folder).isEmpty(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)); // the socket
    }
    // Destroying the endpoint removes the folder together with the socket in it.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Sets $XDG_RUNTIME_DIR for one test.
class RuntimeFolder {
public:
    // Whether the variable was set is kept apart from its value, so an unset variable is unset
    // again instead of being left empty.
    RuntimeFolder() : old_(qgetenv("XDG_RUNTIME_DIR")), had_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        // Endpoints made during the test put their folders under the temporary folder, which is
        // removed with this object.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
    }
    ~RuntimeFolder()
    {
        if (had_)
            qputenv("XDG_RUNTIME_DIR", old_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    QString path() const { return dir_.path(); }
    QStringList wireFolders() const
    {
        return QDir(dir_.path()).entryList({QStringLiteral("vbsuite-wire-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir dir_;
    QByteArray old_;
    bool had_;
};

TEST(WireEndpoint, AFolderGoesWithItsHostWhenTerminatedAndAtTheNextStartWhenKilled)
{
    app();
    RuntimeFolder runtime;
    struct Case {
        int signalNumber;
        bool goneAtOnce;
    };
    // After SIGTERM the folder must be gone at once. After SIGKILL it stays until the next
    // endpoint starts.
    for (const Case& c : {Case{SIGTERM, true}, Case{SIGKILL, false}}) {
        SCOPED_TRACE(c.signalNumber);
        QProcess serving;
        serving.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // In `--serve` mode the program prints its endpoint folder on one line and waits, ending
        // by itself after 30 s.
        serving.start(QStringLiteral(WIRE_TEST_PEER), {QStringLiteral("--serve")});
        ASSERT_TRUE(serving.waitForStarted(20000));
        // The wait also ends if the program stops before printing, so a failed start does not hold
        // the test for the full bound.
        ASSERT_TRUE(waitFor([&] { return serving.canReadLine() || serving.state() != QProcess::Running; }, 20000));
        const QString folder = QString::fromLocal8Bit(serving.readLine()).trimmed();
        ASSERT_TRUE(folder.startsWith(runtime.path() + QStringLiteral("/vbsuite-wire-"))) << qPrintable(folder);
        ASSERT_TRUE(QFileInfo(folder).isDir());
        ASSERT_EQ(::kill(pid_t(serving.processId()), c.signalNumber), 0);
        ASSERT_TRUE(waitFor([&] { return serving.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(serving.exitStatus(), QProcess::CrashExit); // ended by the signal, as without a handler
        EXPECT_EQ(QFileInfo::exists(folder), !c.goneAtOnce);

        // The next start removes what a killed host left, and nothing of a host that lives.
        host::wire::Endpoint living({});
        host::wire::Endpoint next({});
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_TRUE(QFileInfo(living.folder()).isDir());
        EXPECT_EQ(runtime.wireFolders().size(), 2) << qPrintable(runtime.wireFolders().join(' '));
    }
    // Both endpoints of each round are destroyed at the end of the loop body, taking their folders
    // with them.
    EXPECT_TRUE(runtime.wireFolders().isEmpty());
}

TEST(WireEndpoint, ConnectingToNothingIsAClearError)
{
    app();
    try {
        // No socket exists at this path, and the 1000 ms bound keeps the failure quick.
        host::wire::connectToHost(QStringLiteral("unix:path=/nonexistent/vbsuite-wire/socket"), 1000);
        ADD_FAILURE() << "connected to nothing";
    } catch (const host::HostError& e) {
        EXPECT_EQ(e.number(), host::wire::kConnectErrorNumber);
        EXPECT_TRUE(e.description().contains(QStringLiteral("Cannot connect to the host")));
    }
}

// Whether uid 65534 can run `program`: a checkout under a private folder (mktemp's) is out of its
// reach.
bool otherUidCanRun(const char* program) {
    // The child sets the group before the user, because after setuid it could no longer change its
    // group. It leaves through _exit, so none of the parent's exit handlers run twice.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && ::access(program, X_OK) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(WireEndpoint, APeerOfAnotherUidIsRefused)
{
    // Only root can start a process under another uid.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a peer under another uid";
    if (!otherUidCanRun(WIRE_TEST_PEER))
        GTEST_SKIP() << "another uid cannot run " << WIRE_TEST_PEER;
    app();
    // With the folder as made, the socket cannot be reached; with the folder and socket opened up,
    // the credentials check must still refuse the peer.
    for (const bool openedUp : {false, true}) {
        SCOPED_TRACE(openedUp ? "folder opened up" : "folder as made");
        bool sawPeer = false;
        host::wire::Endpoint endpoint([&](QDBusConnection) { sawPeer = true; });
        if (openedUp) {
            QDir folder(endpoint.folder());
            // Opening the folder and socket to everyone takes the file permissions out of the way,
            // so only the check of the peer's credentials can keep sawPeer false.
            ASSERT_EQ(::chmod(QFile::encodeName(endpoint.folder()).constData(), 0755), 0);
            for (const QString& entry : folder.entryList(QDir::System | QDir::NoDotAndDotDot))
                ASSERT_EQ(::chmod(QFile::encodeName(folder.filePath(entry)).constData(), 0777), 0);
        }
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // This runs in the child before the program starts. If it cannot drop to the other uid, it
        // ends with a nonzero code, which fails the exit-code check below.
        other.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(7);
        });
        // With `--expect-refused`, the peer exits with 0 only when its connection attempt throws,
        // and with 1 if it connects.
        other.start(QStringLiteral(WIRE_TEST_PEER), {endpoint.address(), QStringLiteral("--expect-refused")});
        ASSERT_TRUE(other.waitForStarted(20000));
        ASSERT_TRUE(waitFor([&] { return other.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(other.exitCode(), 0) << "the other uid's peer was not refused";
        EXPECT_FALSE(sawPeer);
    }
}

} // namespace

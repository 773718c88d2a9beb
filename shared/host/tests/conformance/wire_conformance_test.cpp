// The binding conformance suite over the wire, as the add-in programs reach the host: the suite
// runs in this process on the add-in end's proxies; a SimulatedHost served by the host's end runs
// in another (wire_conformance_host).
#include "shared/host/tests/conformance/binding_conformance.h"
#include "shared/host/wire/addin_end.h"
#include "shared/host/wire/wire.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace {

using namespace host;
using conformance::BindingConformance;

// The bound on every wait here: the host program starting and printing its address, connecting,
// the Ready announcement, each /control call, and the host's exit at teardown.
constexpr int kBoundMs = 30000; // generous: a loaded machine

// Function-local statics build one QCoreApplication on first use and keep argc and argv alive as
// long as it lives, since QCoreApplication holds on to them; each WireUnderTest calls this before
// it makes a QProcess or a connection.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "host_wire_conformance_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Plays the add-in: it only keeps the instance the host hands over in ConnectAddIn, which the
// constructor polls for to know the host is ready.
class Catcher final : public AddIn {
public:
    void ConnectAddIn(HostInstance* instance) override { this->instance = instance; }
    void DisconnectAddIn(int) override {}
    HostInstance* instance = nullptr;
};

// Drives the conformance suite against a SimulatedHost in another process: the instance comes back
// as the add-in end's proxies, and each user action becomes a call to the host's /control object.
class WireUnderTest final : public conformance::HostUnderTest {
public:
    WireUnderTest() {
        // Order matters: start the host, read the one line it prints (its address), connect, build
        // the add-in end around Catcher, announce Ready, then serve until ConnectAddIn arrives; a
        // step that times out throws and fails the test.
        app();
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(WIRE_CONFORMANCE_HOST), {});
        // canReadLine only turns true once the process's output has been read, which needs the
        // event loop to run; waitFor keeps it running.
        if (!process_.waitForStarted(kBoundMs) || !waitFor([&] { return process_.canReadLine(); }))
            throw std::runtime_error("the host program did not start");
        const QString address = QString::fromLocal8Bit(process_.readLine()).trimmed();
        link_ = wire::connectToHost(address, kBoundMs);
        end_ = std::make_unique<wire::AddInEnd>(*link_, &addIn_);
        wire::announceReady(*link_, QLatin1String(wire::kReadyPath), QLatin1String(wire::kBindingInterface),
                            QStringLiteral("Ready"), kBoundMs);
        // The host connects the add-in only after its answer to Ready has left, so the instance
        // arrives here, while waitFor serves, not during announceReady.
        if (!waitFor([&] { return addIn_.instance != nullptr; }))
            throw std::runtime_error("the host never connected the add-in");
    }
    // Asks the host to quit, drops the proxies before closing the link, then waits for the exit
    // and kills the host if it outlives the bound.
    ~WireUnderTest() override {
        try {
            // A HostError from Quit is swallowed because a destructor must not throw; the
            // disconnect and kill below still end the host.
            control(QStringLiteral("Quit"));
        } catch (const HostError&) {
        }
        end_.reset();
        // Closing the link also lets the host's 100 ms watch see it gone and quit by itself.
        QDBusConnection::disconnectFromPeer(link_->name());
        if (!process_.waitForFinished(kBoundMs))
            process_.kill();
        // After a kill, a short wait reaps the process.
        process_.waitForFinished(1000);
    }

    HostInstance* instance() override { return addIn_.instance; }
    void newProject() override { control(QStringLiteral("NewProject")); }
    void openProject(const QString& path) override { control(QStringLiteral("OpenProject"), {path}); }
    void activate(HostComponent* component) override { control(QStringLiteral("Activate"), {component->Name()}); }
    void click(HostMenuLine* line) override { control(QStringLiteral("Click"), {objectPath(line)}); }
    void addFile(const QString& path) override { control(QStringLiteral("AddFile"), {path}); }
    // CloseProject's reply carries no answer, so this reports true every time.
    bool closeProject() override {
        control(QStringLiteral("CloseProject"));
        return true;
    }
    QString code(HostComponent* component) override {
        return control(QStringLiteral("Code"), {objectPath(component)}).value(0).toString();
    }
    // The host answers with the shown window's name and its caret line, or an empty name and -1
    // when the active window is not a code window.
    ShownCode shownCode() override {
        const QVariantList r = control(QStringLiteral("ShownCode"));
        return {r.value(0).toString(), r.value(1).toInt()};
    }

private:
    // Serves the host's calls until `done` holds (looked at every few milliseconds) or the bound passes.
    template <class F> static bool waitFor(F done) {
        QEventLoop loop;
        QTimer poll;
        // The 5 ms timer ends the loop again and again, which is what gets done looked at between
        // the host's calls.
        QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
        poll.start(5);
        return wire::waitWhileServing(loop, done, kBoundMs) == wire::WaitResult::Done;
    }
    // The path the add-in end knows a proxy by; the host resolves the same path to its object with
    // objectAt.
    template <class T> QString objectPath(T* object) { return end_->pathOf(object).path(); }
    // The host's program is asked while this end keeps serving (a click calls back into it).
    QVariantList control(const QString& member, const QVariantList& args = {}) {
        // No service name: the connection is peer to peer, so the call goes straight to the host
        // process without a bus to route it.
        QDBusMessage m = QDBusMessage::createMethodCall(QString(), QStringLiteral("/control"),
                                                        QStringLiteral("org.vbsuite.ConformanceHost"), member);
        m.setArguments(args);
        return wire::call(*link_, m, kBoundMs).arguments();
    }

    QProcess process_;
    Catcher addIn_;
    std::optional<QDBusConnection> link_;
    std::unique_ptr<wire::AddInEnd> end_;
};

// One instantiation, named OverTheWire by the name generator, so test names read
// OverTheWire/BindingConformance.
INSTANTIATE_TEST_SUITE_P(OverTheWire, BindingConformance,
                         ::testing::Values(conformance::HostFactory{
                             "OverTheWire", [] { return std::make_unique<WireUnderTest>(); }}),
                         [](const auto& info) { return info.param.name; });

} // namespace

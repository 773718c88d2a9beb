// The wire's description of the binding walked member by member: every proxy forwards each member
// of its kind under the described name, so no member is served on one end and missing on the other.
#include "shared/host/wire/addin_end.h"
#include "shared/host/wire/host_end.h"
#include "shared/host/wire/wire.h"

#include <QCoreApplication>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace host;
using namespace host::wire;

QCoreApplication& app() {
    // One application for the whole test program, whichever of its files asks first.
    if (QCoreApplication* running = QCoreApplication::instance())
        return *running;
    static int argc = 1;
    static char name[] = "host_wire_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Stands in for the other end: records every call (kind and member) and refuses it with error 5,
// or answers it with something no member promises.
class Recorder final : public QDBusVirtualObject {
public:
    explicit Recorder(bool garble = false) : garble_(garble) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusConnection link = connection;
        calls.append(Peer::kindOf(message.path()) + QLatin1Char('.') + message.member());
        link.send(garble_ ? message.createReply(QVariantList{QStringList{QStringLiteral("garbage")}})
                          : vbErrorReply(message, vb::errInvalidCall, QStringLiteral("recorded")));
        return true;
    }
    QStringList calls;

private:
    bool garble_;
};

// Both ends of a wire in this process.
class Link {
public:
    Link() {
        app();
        endpoint.emplace([this](QDBusConnection c) { hostSide = c; });
        addInSide = connectToHost(endpoint->address(), 20000);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
        poll.start(5);
        waitWhileServing(loop, [this] { return hostSide.has_value(); }, 20000);
    }
    ~Link() {
        if (addInSide)
            QDBusConnection::disconnectFromPeer(addInSide->name());
        if (hostSide)
            QDBusConnection::disconnectFromPeer(hostSide->name());
    }
    std::optional<Endpoint> endpoint;
    std::optional<QDBusConnection> hostSide;
    std::optional<QDBusConnection> addInSide;
};

// Calls every described member of every kind that `lender` lends on the proxies `end` makes for
// them, with empty arguments; returns what reached the other side and what the description expects.
template <class End> std::pair<QStringList, QStringList> walk(End& end, Recorder& recorder, Side lender) {
    QStringList expected;
    forEachKind([&]<class K>(std::type_identity<K>) {
        if (Kind<K>::lentBy != lender)
            return;
        const QString kind = QLatin1String(Kind<K>::name);
        K* proxy = end.template objectAt<K>(QStringLiteral("/o/%1/1").arg(kind));
        EXPECT_NE(proxy, nullptr) << "no proxy for " << qPrintable(kind);
        if (!proxy)
            return;
        forEachMember<K>([&]<auto M>(const Member<M>& member) {
            expected.append(kind + QLatin1Char('.') + QLatin1String(member.name));
            using S = Signature<decltype(M)>;
            [&]<class... P>(TypeList<P...>) {
                std::tuple<Bare<P>...> args{};
                try {
                    std::apply([&](auto&... a) { std::invoke(M, proxy, a...); }, args);
                    ADD_FAILURE() << qPrintable(expected.last()) << " did not reach the other side";
                } catch (const HostError& e) {
                    EXPECT_EQ(e.number(), vb::errInvalidCall) << qPrintable(expected.last());
                }
            }(typename S::Params{});
        });
    });
    return {recorder.calls, expected};
}

TEST(WireDescription, EveryMemberOfTheHostsObjectsIsForwardedUnderItsName) {
    Link link;
    ASSERT_TRUE(link.hostSide && link.addInSide);
    Recorder host;
    ASSERT_TRUE(link.hostSide->registerVirtualObject(QStringLiteral("/o"), &host, QDBusConnection::SubPath));
    struct : AddIn {
        void ConnectAddIn(HostInstance*) override {}
        void DisconnectAddIn(int) override {}
    } quiet;
    AddInEnd end(*link.addInSide, &quiet);
    const auto [calls, expected] = walk(end, host, Side::Host);
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(expected.contains(QStringLiteral("Ide.ShowCode")));
}

TEST(WireDescription, EveryMemberOfTheAddInsObjectsIsForwardedUnderItsName) {
    Link link;
    ASSERT_TRUE(link.hostSide && link.addInSide);
    Recorder addIn;
    ASSERT_TRUE(link.addInSide->registerVirtualObject(QStringLiteral("/o"), &addIn, QDBusConnection::SubPath));
    HostEnd end(*link.hostSide, nullptr);
    const auto [calls, expected] = walk(end, addIn, Side::AddIn);
    EXPECT_EQ(calls, expected);
}

// A garbled reply is a failure of the wire like a lost peer: the end tells its failure callback
// (the host marks the add-in as lost there), and the caller gets a WireError.
TEST(WireDescription, AGarbledReplyIsToldAsAFailureOfTheWireOnBothEnds) {
    // Two wires: on one the host's end talks to a garbler, on the other the add-in's end does.
    Link toAddIn, toHost;
    ASSERT_TRUE(toAddIn.hostSide && toAddIn.addInSide && toHost.hostSide && toHost.addInSide);
    Recorder garbledAddIn(true), garbledHost(true);
    ASSERT_TRUE(
        toAddIn.addInSide->registerVirtualObject(QStringLiteral("/o"), &garbledAddIn, QDBusConnection::SubPath));
    ASSERT_TRUE(toHost.hostSide->registerVirtualObject(QStringLiteral("/o"), &garbledHost, QDBusConnection::SubPath));
    struct : AddIn {
        void ConnectAddIn(HostInstance*) override {}
        void DisconnectAddIn(int) override {}
    } quiet;
    HostEnd hostEnd(*toAddIn.hostSide, nullptr);
    AddInEnd addInEnd(*toHost.addInSide, &quiet);
    QStringList failures;
    hostEnd.setOnWireFailure([&](const QString& why) { failures.append(QStringLiteral("host: ") + why); });
    addInEnd.setOnWireFailure([&](const QString& why) { failures.append(QStringLiteral("add-in: ") + why); });

    const struct {
        const char* end;
        const char* member;
        std::function<void()> call;
    } calls[] = {
        {"host", "AfterClick", [&] { hostEnd.objectAt<EventHandler>(QStringLiteral("/o/Handler/1"))->AfterClick(); }},
        {"add-in", "Count", [&] { addInEnd.objectAt<HostMenuItems>(QStringLiteral("/o/MenuItems/1"))->Count(); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.end);
        failures.clear();
        EXPECT_THROW(c.call(), WireError);
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures[0].startsWith(QLatin1String(c.end) + QStringLiteral(": "))) << qPrintable(failures[0]);
        EXPECT_TRUE(failures[0].contains(QLatin1String(c.member))) << qPrintable(failures[0]);
    }
}

} // namespace

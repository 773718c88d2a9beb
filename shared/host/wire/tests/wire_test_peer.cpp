// A tiny add-in end for the wire tests: connects to the address it is given and serves a few
// methods that answer, call back into the host, fail, hang or vanish.
#include "shared/host/wire/wire.h"

#include <QCoreApplication>
#include <QDBusVirtualObject>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kCallTimeoutMs = 5000;

class PeerObject : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QDBusConnection link = connection;
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (member == QLatin1String("Echo")) {
            link.send(message.createReply(args.value(0)));
        } else if (member == QLatin1String("Nested")) {
            // Calls back into the host before answering; the host calls us again inside that call.
            QDBusMessage back = QDBusMessage::createMethodCall(
                QString(), QStringLiteral("/"), QStringLiteral("org.vbsuite.WireTest"), QStringLiteral("Relay"));
            back << args.value(0);
            try {
                const QDBusMessage reply = host::wire::call(link, back, kCallTimeoutMs);
                link.send(message.createReply(reply.arguments().value(0).toString() + QLatin1Char('!')));
            } catch (const host::HostError& e) {
                link.send(host::wire::vbErrorReply(message, e.number(), e.description()));
            }
        } else if (member == QLatin1String("Fail")) {
            link.send(host::wire::vbErrorReply(message, args.value(0).toInt(), args.value(1).toString()));
        } else if (member == QLatin1String("RawError")) {
            link.send(message.createErrorReply(args.value(0).toString(), args.value(1).toString()));
        } else if (member == QLatin1String("Hang")) {
            // Never answers.
        } else if (member == QLatin1String("Exit")) {
            ::_exit(0);
        } else if (member == QLatin1String("Quit")) {
            link.send(message.createReply());
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        } else {
            return false;
        }
        return true;
    }
};

// Answers every call of the binding with something no member promises: the add-in end's
// proxies must take it as a failure of the wire.
class GarbledBinding : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QDBusConnection link = connection;
        link.send(message.createReply(QVariantList{QStringList{QStringLiteral("garbage")}}));
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: wire_test_peer ADDRESS [--expect-refused] | --serve\n");
        return 2;
    }
    if (args.at(1) == QLatin1String("--serve")) {
        // A host's end alone: listens, says where, and waits to be ended by a signal.
        host::wire::Endpoint endpoint({});
        std::printf("%s\n", qPrintable(endpoint.folder()));
        std::fflush(stdout);
        QTimer::singleShot(30000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    const bool expectRefused = args.size() > 2 && args.at(2) == QLatin1String("--expect-refused");
    std::optional<QDBusConnection> link;
    try {
        link = host::wire::connectToHost(args.at(1), expectRefused ? 1000 : kCallTimeoutMs);
    } catch (const host::HostError& e) {
        std::fprintf(stderr, "%d: %s\n", e.number(), qPrintable(e.description()));
        return expectRefused ? 0 : 3;
    }
    if (expectRefused)
        return 1;
    PeerObject object;
    link->registerVirtualObject(QStringLiteral("/"), &object);
    GarbledBinding garbled;
    link->registerVirtualObject(QStringLiteral("/o"), &garbled, QDBusConnection::SubPath);
    // The host calls us only once we have said that we serve.
    try {
        host::wire::announceReady(*link, QStringLiteral("/"), QStringLiteral("org.vbsuite.WireTest"),
                                  QStringLiteral("Ready"), kCallTimeoutMs);
    } catch (const host::HostError& e) {
        std::fprintf(stderr, "%d: %s\n", e.number(), qPrintable(e.description()));
        return 4;
    }
    // Bounded life, so a test that fails halfway never leaves this process behind.
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    return app.exec();
}

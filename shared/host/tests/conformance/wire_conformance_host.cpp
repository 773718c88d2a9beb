// The host's side of the conformance suite over the wire: a SimulatedHost served by the host's end
// of the wire. Prints the address to connect to, connects the add-in that says it serves, and does
// what the suite's user does (open a project, click a line ...) when asked on /control.
#include "shared/testing/simulated_host.h"
#include "shared/host/wire/host_end.h"
#include "shared/host/wire/wire.h"

#include <QCoreApplication>
#include <QDBusVirtualObject>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

using namespace host;

class Control final : public QDBusVirtualObject {
public:
    Control(SimulatedHost* host, wire::HostEnd* end) : host_(host), end_(end) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusConnection link = connection;
        const QString m = message.member();
        const QVariantList a = message.arguments();
        QVariantList out;
        try {
            if (m == QLatin1String("NewProject")) {
                host_->openProject();
            } else if (m == QLatin1String("OpenProject")) {
                host_->loadProject(a.value(0).toString());
            } else if (m == QLatin1String("Activate")) {
                host_->setCurrent(a.value(0).toString());
            } else if (m == QLatin1String("Click")) {
                host_->click(end_->objectAt<HostMenuLine>(a.value(0).toString()));
            } else if (m == QLatin1String("AddFile")) {
                host_->project()->addFile(a.value(0).toString());
                host_->addFile(a.value(0).toString());
            } else if (m == QLatin1String("CloseProject")) {
                host_->closeProject();
            } else if (m == QLatin1String("Code")) {
                auto* c = dynamic_cast<vbproject::Component*>(end_->objectAt<HostComponent>(a.value(0).toString()));
                out << (c ? c->code() : QString());
            } else if (m == QLatin1String("ShownCode")) {
                const WindowHandle active = host_->activeWindow();
                const bool code = host_->GetClassName(active, 256) == host_->CodeWindowClass();
                const QString name = code ? host_->GetWindowText(active, 256) : QString();
                out << name << (code ? host_->caretLine(name) : -1);
            } else if (m == QLatin1String("Quit")) {
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            } else {
                return false;
            }
            link.send(message.createReply(out));
        } catch (const vb::VbError& e) {
            link.send(wire::vbErrorReply(message, e.number(), e.description()));
        }
        return true;
    }

private:
    SimulatedHost* host_;
    wire::HostEnd* end_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SimulatedHost simulated;
    std::unique_ptr<wire::HostEnd> end;
    std::unique_ptr<Control> control;
    std::optional<QDBusConnection> link;
    wire::Endpoint endpoint([&](QDBusConnection connection) {
        if (end)
            return; // one add-in per run
        link = connection;
        end = std::make_unique<wire::HostEnd>(connection, &simulated);
        control = std::make_unique<Control>(&simulated, end.get());
        link->registerVirtualObject(QStringLiteral("/control"), control.get());
        end->setOnReady([&] {
            // After the answer to Ready has left: the add-in waits for it before it serves.
            QTimer::singleShot(0, &app, [&] {
                try {
                    end->addIn()->ConnectAddIn(&simulated);
                } catch (const vb::VbError& e) {
                    std::fprintf(stderr, "ConnectAddIn: %d %s\n", e.number(), qPrintable(e.description()));
                    QCoreApplication::exit(3);
                }
            });
        });
    });
    std::printf("%s\n", qPrintable(endpoint.address()));
    std::fflush(stdout);
    // The add-in gone ends this host; a bounded life keeps a failed test from leaving it behind.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (link && !link->isConnected())
            QCoreApplication::quit();
    });
    watch.start(100);
    QTimer::singleShot(300000, &app, &QCoreApplication::quit);
    const int status = app.exec();
    if (link)
        link->unregisterObject(QStringLiteral("/control"));
    end.reset();
    return status;
}

#include "ide/core/servers.h"

#include "ide/core/addins.h"

#include "shared/host/registration.h"
#include "shared/host/wire/host_end.h"
#include "shared/host/wire/wire.h"

#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <optional>
#include <vector>

namespace ide {

struct AddInServers::Server {
    QString progId;
    QProcess* process = nullptr; // owned; left running at release when the program shows a window
    std::optional<QDBusConnection> connection;
    std::unique_ptr<host::wire::HostEnd> end;
    host::AddIn* object = nullptr;
    bool lost = false;
    bool stopped = false; // the user stopped waiting for it: it is ended
};

struct AddInServers::State {
    host::HostInstance* instance = nullptr;
    std::unique_ptr<host::wire::Endpoint> endpoint;
    std::vector<std::unique_ptr<Server>> servers;
    std::function<void()> wake; // ends the wait of start() when a program connects
    std::function<void(host::AddIn*, const QString&)> lost;
    std::function<bool(host::AddIn*)> busy;
    host::wire::WaitIndicator* indicator = nullptr;
    QObject context; // the receiver of process signals and timers; goes first at the end

    Server* find(host::AddIn* object) const {
        for (const auto& s : servers)
            if (s->object && s->object == object)
                return s.get();
        return nullptr;
    }
    bool alive(const Server* server) const {
        for (const auto& s : servers)
            if (s.get() == server)
                return true;
        return false;
    }

    void accept(const QDBusConnection& connection) {
        const qint64 pid = host::wire::peerProcessId(connection);
        for (const auto& s : servers) {
            if (!s->connection && s->process && pid != 0 && s->process->processId() == pid) {
                s->connection = connection;
                try {
                    s->end = std::make_unique<host::wire::HostEnd>(connection, instance);
                } catch (const host::HostError&) {
                    return; // start() reports that the program never said it was ready
                }
                s->end->setOnReady([this] {
                    if (wake)
                        wake();
                });
                return;
            }
        }
        // Nobody we started and are waiting for: a stray or late program.
        QDBusConnection::disconnectFromPeer(connection.name());
    }

    static QString exitReason(const QProcess* process) {
        if (process->exitStatus() == QProcess::CrashExit)
            return QStringLiteral("its program crashed");
        return QStringLiteral("its program ended (exit code %1)").arg(process->exitCode());
    }

    void markLost(Server* server) {
        if (server->lost)
            return;
        server->lost = true;
        QTimer::singleShot(0, &context, [this, server] { report(server); });
    }

    // The user gave up waiting: the program is ended at once, so every call still waiting for it
    // ends too, and it is reported as lost once its calls have unwound.
    void stop(Server* server) {
        server->stopped = true;
        if (server->process && server->process->state() != QProcess::NotRunning)
            server->process->kill();
        markLost(server);
    }

    // Tells the host once no code of the program is running in the host any more.
    void report(Server* server) {
        if (!alive(server) || !server->object)
            return;
        if (busy && busy(server->object)) {
            QTimer::singleShot(50, &context, [this, server] { report(server); });
            return;
        }
        QString why;
        // A program that crashed or ended may not have been reaped yet when its wire broke.
        if (server->process && server->process->state() != QProcess::NotRunning)
            server->process->waitForFinished(500);
        if (server->stopped) {
            why = QStringLiteral("its program stopped answering");
            if (server->process && server->process->state() != QProcess::NotRunning)
                server->process->waitForFinished(2000);
        } else if (server->process && server->process->state() != QProcess::NotRunning) {
            // Still running but the wire failed: it hangs. It is ended, as nothing can reach it.
            why = QStringLiteral("its program stopped answering");
            server->process->kill();
            server->process->waitForFinished(2000);
        } else if (server->process) {
            why = exitReason(server->process);
        } else {
            why = QStringLiteral("its program is gone");
        }
        if (lost)
            lost(server->object, why);
    }
};

AddInServers::AddInServers(host::HostInstance* instance) : d_(std::make_unique<State>()) {
    d_->instance = instance;
}

AddInServers::~AddInServers() {
    // Whatever is still here was not released through the hosting (which disconnects all first):
    // end the conversations; programs still running are left to end by themselves.
    for (auto& s : d_->servers) {
        s->end.reset();
        if (s->connection)
            QDBusConnection::disconnectFromPeer(s->connection->name());
        if (s->process) {
            QObject::disconnect(s->process, nullptr, &d_->context, nullptr);
            s->process->setParent(nullptr);
            s->process = nullptr; // deliberately not deleted: deleting a QProcess kills its program
        }
    }
}

int AddInServers::startTimeoutMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VBSUITE_ADDIN_START_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? ms : 15000;
}

void AddInServers::setLostCallback(std::function<void(host::AddIn*, const QString&)> callback) {
    d_->lost = std::move(callback);
}

void AddInServers::setBusyCheck(std::function<bool(host::AddIn*)> check) {
    d_->busy = std::move(check);
}

void AddInServers::setWaitIndicator(host::wire::WaitIndicator* indicator) {
    d_->indicator = indicator;
}

host::AddIn* AddInServers::start(const QString& progId, const QString& program, QString* why) {
    if (!d_->endpoint) {
        try {
            d_->endpoint = std::make_unique<host::wire::Endpoint>(
                [state = d_.get()](QDBusConnection connection) { state->accept(connection); });
        } catch (const host::HostError& e) {
            *why = e.description();
            return nullptr;
        }
    }
    auto owned = std::make_unique<Server>();
    Server* server = owned.get();
    server->progId = progId;
    server->process = new QProcess;
    server->process->setProgram(program);
    server->process->setArguments({QStringLiteral("-Embedding"), d_->endpoint->address()});
    server->process->setProcessChannelMode(QProcess::ForwardedChannels);
    server->process->setInputChannelMode(QProcess::ForwardedInputChannel);
    server->process->start();
    if (!server->process->waitForStarted(10000)) {
        *why = QStringLiteral("its program %1 could not be started: %2").arg(program, server->process->errorString());
        delete server->process;
        return nullptr;
    }
    d_->servers.push_back(std::move(owned));

    // The user knows the add-in by its description, as the Add-In Manager shows it.
    const QString who = addInDescription(progId);
    QEventLoop loop;
    QObject::connect(server->process, &QProcess::finished, &loop, &QEventLoop::quit);
    d_->wake = [&loop] { loop.quit(); };
    auto ready = [server] { return server->end && server->end->isReady(); };
    const host::wire::CallWait startWait{d_->indicator, who, host::wire::waitNoticeMs(),
                                         [server] { server->process->kill(); }};
    const host::wire::WaitResult waited = host::wire::waitWhileServing(
        loop, [&] { return ready() || server->process->state() == QProcess::NotRunning; }, startTimeoutMs(),
        &startWait);
    d_->wake = nullptr;

    auto drop = [&] {
        server->end.reset();
        if (server->process->state() != QProcess::NotRunning) {
            server->process->kill();
            server->process->waitForFinished(2000);
        }
        delete server->process;
        if (server->connection)
            QDBusConnection::disconnectFromPeer(server->connection->name());
        std::erase_if(d_->servers, [server](const auto& s) { return s.get() == server; });
    };
    if (!ready()) {
        if (waited == host::wire::WaitResult::Stopped)
            *why = QStringLiteral("the wait for its program was stopped");
        else if (server->process->state() == QProcess::NotRunning)
            *why = State::exitReason(server->process) + QStringLiteral(" before it connected");
        else
            *why = QStringLiteral("its program did not connect within %1 seconds").arg(startTimeoutMs() / 1000.0);
        drop();
        return nullptr;
    }
    try {
        server->object = server->end->addIn();
    } catch (const host::HostError& e) {
        *why = e.description();
        drop();
        return nullptr;
    }
    server->end->setCallWait({d_->indicator, who, host::wire::waitNoticeMs(),
                              [state = d_.get(), server] { state->stop(server); }});
    server->end->setOnWireFailure([state = d_.get(), server](const QString&) { state->markLost(server); });
    QObject::connect(server->process, &QProcess::finished, &d_->context,
                     [state = d_.get(), server] { state->markLost(server); });
    return server->object;
}

void AddInServers::release(host::AddIn* object) {
    Server* server = d_->find(object);
    if (!server)
        return;
    server->end.reset();
    if (server->connection)
        QDBusConnection::disconnectFromPeer(server->connection->name());
    QProcess* process = server->process;
    QObject::disconnect(process, nullptr, &d_->context, nullptr);
    // A program whose wire failed while it still runs hangs (or was given up): nothing can end it
    // but us.
    if ((server->lost || server->stopped) && process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(2000);
    }
    std::erase_if(d_->servers, [server](const auto& s) { return s.get() == server; });
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    // The program ends by itself once its last window has closed; reaped when it does.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

bool AddInServers::isLost(host::AddIn* object) const {
    const Server* server = d_->find(object);
    return server && (server->lost || server->process->state() == QProcess::NotRunning);
}

bool AddInServers::hasEnded(host::AddIn* object) {
    Server* server = d_->find(object);
    if (!server || !server->process)
        return true;
    return server->process->state() == QProcess::NotRunning || server->process->waitForFinished(1000);
}


} // namespace ide

#pragma once
// Add-in programs that serve their add-in object from their own process: started on demand with
// "-Embedding ADDRESS", reached over the host's private wire endpoint, watched for the whole
// connection. A program that crashes, hangs or ends while connected is reported as lost; the
// host's project never depends on it.
#include "shared/host/host.h"

#include <QString>

#include <functional>
#include <memory>

namespace host::wire {
class WaitIndicator;
}

namespace ide {

class AddInServers {
public:
    explicit AddInServers(host::HostInstance* instance);
    // Programs still running after their disconnection are left to end by themselves.
    ~AddInServers();
    AddInServers(const AddInServers&) = delete;
    AddInServers& operator=(const AddInServers&) = delete;

    // Starts `program` for `progId` and waits for it to connect; returns its add-in object (owned
    // here until release), or null with the reason in *why.
    host::AddIn* start(const QString& progId, const QString& program, QString* why);
    // Ends the conversation with the object's program after DisconnectAddIn (or a failure). A
    // program that still shows a window of its own runs on.
    void release(host::AddIn* object);
    // True when the object's program has ended or its wire has failed.
    bool isLost(host::AddIn* object) const;
    // True when the object's program has ended or ends within a second.
    bool hasEnded(host::AddIn* object);
    // Told (once, outside any call into it) that a connected program was lost, with the reason.
    void setLostCallback(std::function<void(host::AddIn* object, const QString& why)> callback);
    // Whether `progId`'s code is running now (the lost report waits until it is not).
    void setBusyCheck(std::function<bool(host::AddIn* object)> check);
    // Where the user sees that the host waits for a program and can stop waiting; a program the
    // user stopped waiting for is ended and reported as lost ("stopped answering"). Programs
    // started afterwards use it.
    void setWaitIndicator(host::wire::WaitIndicator* indicator);

    // How long a started program may take to connect: $VBSUITE_ADDIN_START_TIMEOUT_MS, else 15 s.
    static int startTimeoutMs();

private:
    struct Server;
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace ide

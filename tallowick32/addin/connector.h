#pragma once
// The add-in class the host creates ("Tallowick32.Connector") and the handler of its menu line.
#include "shared/host/host.h"

#include <memory>

namespace tallowick {

// Answers the menu line: every click opens a new Comments window.
class Create final : public host::EventHandler {
public:
    void AfterClick() override;
    void AfterAddFile(const QString& nomfichier) override;

    host::HostInstance* VBInstance = nullptr;
};

class Connector final : public host::AddIn {
public:
    Connector();
    ~Connector() override;

    void ConnectAddIn(host::HostInstance* VBDriverInstance) override;
    // Closes every Comments window (each saves its settings), then removes the menu line.
    void DisconnectAddIn(int Mode) override;

    static constexpr const char* kMenuCaption = "&Tallowick...";

private:
    host::HostMenuLine* menuLine_ = nullptr;
    long menuConnection_ = 0;
    long fileConnection_ = 0;
    std::unique_ptr<Create> handler_;
    host::HostInstance* host_ = nullptr;
};

} // namespace tallowick

#pragma once
// The add-in class the host creates as "Ferngate.FernClass": one menu line that opens the browser.
#include "shared/host/host.h"

namespace fern {

class FernClass final : public host::AddIn, public host::EventHandler {
public:
    // Adds "Ferngate..." to the Add-Ins menu and connects itself as the line's handler. A failure
    // is shown (OK, no icon, "Ferngate"); the add-in stays loaded, perhaps without its line.
    void ConnectAddIn(host::HostInstance* VBInst) override;
    // Shows the browser window, loading it first when needed.
    void AfterClick() override;
    // Disconnects the handler and removes the line; an open browser window stays open. Errors go
    // back to the host.
    void DisconnectAddIn(int mode) override;

    host::HostMenuLine* menuLine() const { return menuLine_; }
    long connectionId() const { return connectionId_; }

private:
    host::HostInstance* host_ = nullptr;
    host::HostMenuItems* menuItems_ = nullptr;
    host::HostMenuLine* menuLine_ = nullptr;
    long connectionId_ = 0;
};

} // namespace fern

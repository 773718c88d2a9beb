#pragma once
// The add-in class the host creates as "Scrivane.Connect": one line in the Add-Ins menu that
// shows the main window.
#include "platform/core/ports.h"
#include "shared/host/host.h"

namespace scriv1 {

// The program's windows as the add-in class drives them.
class WindowSet {
public:
    virtual ~WindowSet() = default;
    virtual void loadMain() = 0; // loads the main window hidden; its Load runs
    virtual void showMain() = 0; // shows it, not modally (loading it afresh when it was unloaded)
    virtual void showDisclaimer() {} // shows the disclaimer modally
    // Unloading, called in this order at disconnection.
    virtual void unloadMain() = 0;
    virtual void unloadAbout() = 0;
    virtual void unloadClipboard() = 0;
    virtual void unloadPreview() = 0;
    virtual void unloadStore() = 0;
    virtual vb::WindowHandle mainHandle() const { return 0; }
};

inline const QString kMenuCaption = QStringLiteral("Scri&vane 1.0");

class Connect final : public host::AddIn, public host::EventHandler {
public:
    explicit Connect(WindowSet* windows);
    ~Connect() override;

    void ConnectAddIn(host::HostInstance* NewVBInstance) override;
    void DisconnectAddIn(int iConnect) override;
    void AfterClick() override;

    host::HostMenuLine* menuLine() const { return menuLine_; }

private:
    WindowSet* windows_;
    host::HostInstance* instance_ = nullptr;
    host::HostMenuLine* menuLine_ = nullptr;
    long connection_ = 0;
};

} // namespace scriv1

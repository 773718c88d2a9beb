#pragma once
// The add-in classes: clsMain1, which the host creates by the ProgID "Pendrel.clsMain1", and
// clsMenu, the handler bound to each line of the add-in's sub-menu.
#include "shared/host/host.h"

#include <array>
#include <functional>
#include <memory>

namespace pendrel {

// A window that a menu line loads at connection (hidden) and opens when chosen. Destroying it
// unloads the window.
class AddinWindow {
public:
    virtual ~AddinWindow() = default;
    virtual void Load() = 0;     // load without showing (runs the window's load handler)
    virtual void Activate() = 0; // what choosing the line does: show modally, or start the wizard
};
using WindowFactory = std::function<std::unique_ptr<AddinWindow>()>;

// The window of each line (0 the About wizard, 1 the API window, 2 the database wizard, 6 the
// add-in's about box). The library installs them; a line without one loads nothing.
void setWindowFactory(int line, WindowFactory factory);
void clearWindowFactories();

constexpr int kMenuLines = 7;

class clsMenu final : public host::EventHandler {
public:
    clsMenu();
    ~clsMenu() override; // unloads the window Init loaded
    void Init(int pMenu);
    void AfterClick() override;
    int index() const { return index_; }

private:
    int index_ = -1;
    std::unique_ptr<AddinWindow> window_;
};

class clsMain1 final : public host::AddIn {
public:
    clsMain1();
    ~clsMain1() override;
    void ConnectAddIn(host::HostInstance* Vbinst) override;
    void DisconnectAddIn(int Mode) override;

    // How many clsMain1 objects are alive (the library may be unloaded when none is).
    static int liveObjects();

private:
    void ShowProgress(int n);
    void MakeMenuSeparator(int position);

    host::HostSubMenu* subMenu_ = nullptr;
    std::array<host::HostMenuLine*, kMenuLines> lines_{};
    std::array<std::unique_ptr<clsMenu>, kMenuLines> handlers_;
    std::array<long, kMenuLines> connections_{};
};

// The caption of menu line i, and its help topic (0: none).
QString menuCaption(int line);
long menuHelpTopic(int line);

} // namespace pendrel

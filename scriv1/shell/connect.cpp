/*
 * Implements the add-in object the host drives. ConnectAddIn adds a menu line and subscribes this
 * object to its events, AfterClick shows the main window, and DisconnectAddIn undoes the
 * subscription, unloads the windows and ends the program. The host pointers are kept from
 * connection until they are cleared at disconnection.
 */
#include "scriv1/shell/connect.h"

#include "scriv1/shell/report.h"
#include "scriv1/shell/startup.h"

namespace scriv1 {

Connect::Connect(WindowSet* windows) : windows_(windows) {}

Connect::~Connect() = default;

void Connect::ConnectAddIn(host::HostInstance* NewVBInstance) {
    guarded(QStringLiteral("Sub ConnectAddIn"), [&] {
        instance_ = NewVBInstance;
        menuLine_ = instance_->AddInMenu()->MenuItems()->Add(kMenuCaption);
        // The connection number is kept for the DisconnectEvents call at disconnection.
        connection_ = menuLine_->ConnectEvents(this);
        windows_->loadMain();
    });
}

void Connect::AfterClick() {
    guarded(QStringLiteral("Sub AfterClick"), [&] {
        // The disclaimer is offered through showDisclaimerOnce before the main window is shown.
        showDisclaimerOnce([&] { windows_->showDisclaimer(); });
        windows_->showMain();
    });
}

void Connect::DisconnectAddIn(int iConnect) {
    guarded(QStringLiteral("Sub DisconnectAddIn"), [&] {
        if (menuLine_) {
            // The host keeps a line that it removes itself, but must not call back into an
            // ended program.
            menuLine_->DisconnectEvents(connection_);
            // Only a shutdown by the user removes the line from its menu.
            if (iConnect == host::vbext_dm_UserShutdown)
                menuLine_->Parent()->Remove(menuLine_);
        }
        // Help is told to quit for the main window's handle before that window is unloaded.
        winHelp(vb::HELP_QUIT, 0, windows_->mainHandle());
        windows_->unloadMain();
        windows_->unloadAbout();
        windows_->unloadClipboard();
        windows_->unloadPreview();
        windows_->unloadStore();
        menuLine_ = nullptr;
        instance_ = nullptr;
        vb::EndProgram(0);
    });
}

} // namespace scriv1

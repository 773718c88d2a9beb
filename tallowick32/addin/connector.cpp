/*
 * Connects the add-in to the host: ConnectAddIn adds a menu line and hooks one Create handler to
 * both that line's events and the host's file events, and DisconnectAddIn closes the selection
 * windows and removes those hooks. Each menu click creates a new frm_Selection and loads it with
 * the host instance the handler holds.
 */
#include "tallowick32/addin/connector.h"

#include "tallowick32/windows/frm_selection.h"

namespace tallowick {

void Create::AfterClick() {
    // The window lives on its own until it is closed or the add-in disconnects.
    auto* window = new frm_Selection;
    window->Chargement(VBInstance);
}

void Create::AfterAddFile(const QString& nomfichier) {
    (void)nomfichier;
}

Connector::Connector() = default;
Connector::~Connector() = default;

void Connector::ConnectAddIn(host::HostInstance* VBDriverInstance) {
    menuLine_ = VBDriverInstance->AddInMenu()->MenuItems()->Add(QString::fromLatin1(kMenuCaption));
    // The handler is created once and kept across reconnects, so both connections refer to the
    // same object.
    if (!handler_)
        handler_ = std::make_unique<Create>();
    menuConnection_ = menuLine_->ConnectEvents(handler_.get());
    handler_->VBInstance = VBDriverInstance;
    fileConnection_ = VBDriverInstance->FileEventSource()->ConnectEvents(handler_.get());
    host_ = VBDriverInstance;
}

void Connector::DisconnectAddIn(int Mode) {
    (void)Mode;
    // Windows are closed before the host check, so they close even when ConnectAddIn never ran.
    frm_Selection::unloadAll();
    if (!host_)
        return;
    if (menuLine_) {
        menuLine_->DisconnectEvents(menuConnection_);
        host_->AddInMenu()->MenuItems()->Remove(menuLine_);
        menuLine_ = nullptr;
    }
    host_->FileEventSource()->DisconnectEvents(fileConnection_);
    if (handler_)
        handler_->VBInstance = nullptr;
    host_ = nullptr;
}

} // namespace tallowick

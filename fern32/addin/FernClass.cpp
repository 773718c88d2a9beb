#include "fern32/addin/FernClass.h"

#include "fern32/core/parser.h"
#include "fern32/windows/frmFern.h"
#include "platform/core/ports.h"

namespace fern {

void FernClass::ConnectAddIn(host::HostInstance* VBInst) {
    try {
        if (!VBInst)
            vb::raise(vb::errObjectNotSet);
        host_ = VBInst;
        menuItems_ = VBInst->AddInMenu()->MenuItems();
        menuLine_ = menuItems_->Add(QStringLiteral("Ferngate..."));
        connectionId_ = menuLine_->ConnectEvents(this);
    } catch (const vb::VbError& e) {
        vb::MsgBox(e.description(), vb::vbOKOnly, QString::fromLatin1(kAppTitle));
    }
}

void FernClass::AfterClick() {
    frmFern* window = frmFern::load();
    window->setHost(host_);
    window->show();
    window->raise();
    window->activateWindow();
}

void FernClass::DisconnectAddIn(int mode) {
    (void)mode;
    // Without a line (a connection that failed) there is nothing to take away; the host hears of
    // it as it would of an unset object.
    if (!menuLine_ || !menuItems_)
        vb::raise(vb::errObjectNotSet);
    menuLine_->DisconnectEvents(connectionId_);
    menuItems_->Remove(menuLine_);
    menuLine_ = nullptr;
    menuItems_ = nullptr;
    // The browser may stay open; it has no host to go to any more.
    if (frmFern* window = frmFern::loaded())
        window->setHost(nullptr);
    host_ = nullptr;
    connectionId_ = 0;
}

} // namespace fern

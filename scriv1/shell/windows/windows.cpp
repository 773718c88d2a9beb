/*
 * Owns the Session and serves as its Ui. Each window is created on first load and positioned from
 * its stored placement. Unloading stores the placement, ends the dialog with done, hides the
 * window and schedules its deletion. The members are QPointers that read null once their window is
 * deleted, so every method tests them before use. Dropped windows are also kept in dying_, so the
 * destructor deletes any the event loop has not reached. The store, preview and clipboard show
 * methods reload their fields from the session before each modal run.
 */
#include "scriv1/shell/windows/windows.h"

#include "platform/qt/modal.h"
#include "scriv1/shell/placement.h"
#include "scriv1/shell/report.h"
#include "scriv1/shell/windows/frmDisclaimer.h"
#include "scriv1/shell/windows/widgets.h"

namespace scriv1 {

Windows::Windows() {
    // Commands reach the windows through this Ui pointer.
    session_.setUi(this);
}

Windows::~Windows() {
    // One at a time: deleting a window may delete another it owns (the about window).
    delete about_.data();
    delete main_.data();
    delete clipboard_.data();
    delete preview_.data();
    delete store_.data();
    // Entries that deleteLater has already removed read null here.
    for (const QPointer<QWidget>& w : dying_)
        delete w.data();
}

void Windows::dropLater(QWidget* window) {
    // The window disappears at once, but deletion waits for the event loop, so a window unloaded
    // from inside its own handler is not deleted while that handler is still running.
    window->hide();
    window->deleteLater();
    dying_.append(QPointer<QWidget>(window));
}

void Windows::loadMain() {
    // Repeated calls reuse the existing window, so load runs only when the window is first
    // created.
    if (main_)
        return;
    main_ = new frmMain(this, &session_);
    main_->load();
}

void Windows::showMain() {
    loadMain();
    if (!main_)
        return;
    main_->show();
    main_->raise();
    main_->activateWindow();
}

void Windows::showDisclaimer() {
    scriv1::showDisclaimer(main_.data());
}

void Windows::unloadMain() {
    if (!main_)
        return;
    // The placement is saved before the drop so the next load can restore it.
    WidgetPlacement placement(main_);
    SaveFormPosition(placement, QStringLiteral("frmMain"));
    dropLater(main_);
    main_ = nullptr;
}

void Windows::unloadAbout() {
    // Unlike the other windows, no placement is saved here; About centres the window each time.
    if (about_) {
        dropLater(about_);
        about_ = nullptr;
    }
}

void Windows::unloadClipboard() {
    if (!clipboard_)
        return;
    WidgetPlacement placement(clipboard_);
    SaveFormPosition(placement, QStringLiteral("frmClipboard"));
    // done(Rejected) ends the modal loop QDialog keeps for exec, if one is running on this window.
    clipboard_->done(QDialog::Rejected);
    dropLater(clipboard_);
    clipboard_ = nullptr;
}

void Windows::unloadPreview() {
    if (!preview_)
        return;
    WidgetPlacement placement(preview_);
    SaveFormPosition(placement, QStringLiteral("frmPreview"));
    preview_->done(QDialog::Rejected);
    dropLater(preview_);
    preview_ = nullptr;
}

void Windows::unloadStore() {
    if (!store_)
        return;
    WidgetPlacement placement(store_);
    SaveFormPosition(placement, QStringLiteral("frmStore"));
    store_->done(QDialog::Rejected);
    dropLater(store_);
    store_ = nullptr;
}

void Windows::unloaded(QWidget* window) {
    // Only the main, preview and clipboard windows are matched; any other window is left as it is.
    if (window == main_)
        unloadMain();
    else if (window == preview_)
        unloadPreview();
    else if (window == clipboard_)
        unloadClipboard();
}

vb::WindowHandle Windows::mainHandle() const {
    // winId would create a native window, so it is read only once one exists; otherwise the result
    // is 0.
    return main_ && main_->testAttribute(Qt::WA_WState_Created) ? vb::WindowHandle(main_->winId()) : 0;
}

void Windows::titlesChanged() {
    if (main_)
        main_->refreshTitles();
}

void Windows::statusChanged() {
    if (main_)
        main_->refreshStatus();
}

frmStore* Windows::loadStore() {
    if (!store_) {
        store_ = new frmStore(this, &session_);
        // Placement is restored only when the window is created; a window that is reused keeps its
        // current place.
        guarded(QStringLiteral("Sub (frmStore) Form_Load"), [&] {
            WidgetPlacement placement(store_);
            SetFormPostion(placement, QStringLiteral("frmStore"));
        });
    }
    return store_;
}

frmPreview* Windows::loadPreview() {
    if (!preview_) {
        preview_ = new frmPreview(this, &session_);
        guarded(QStringLiteral("Sub (frmPreview) Form_Load"), [&] {
            WidgetPlacement placement(preview_);
            SetFormPostion(placement, QStringLiteral("frmPreview"));
        });
    }
    return preview_;
}

frmClipboard* Windows::loadClipboard() {
    if (!clipboard_) {
        clipboard_ = new frmClipboard(this, &session_);
        guarded(QStringLiteral("Sub (frmClipboard) Form_Load"), [&] {
            WidgetPlacement placement(clipboard_);
            SetFormPostion(placement, QStringLiteral("frmClipboard"));
        });
    }
    return clipboard_;
}

void Windows::showStore() {
    frmStore* s = loadStore();
    s->loadFields();
    vb::execModal(s);
}

void Windows::hideStore() {
    // The store is accepted and hidden but not deleted, so loadStore reuses it.
    if (store_)
        store_->done(QDialog::Accepted);
}

void Windows::showPreview() {
    frmPreview* p = loadPreview();
    p->loadFields();
    vb::execModal(p);
}

void Windows::showClipboard() {
    frmClipboard* c = loadClipboard();
    c->loadFields();
    vb::execModal(c);
}

void Windows::About() {
    // If main_ is null, the about window has no parent and is not deleted along with the main
    // window.
    if (!about_)
        about_ = new frmAbout(main_);
    WidgetPlacement placement(about_);
    // The window is centred every time it is shown.
    CenterForm(placement);
    vb::execModal(about_);
}

} // namespace scriv1

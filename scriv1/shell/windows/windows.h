#pragma once
// The windows of scriv1 together: loaded when first needed, unloaded at disconnection.
#include "scriv1/library/session.h"
#include "scriv1/shell/connect.h"
#include "scriv1/shell/windows/frmAbout.h"
#include "scriv1/shell/windows/frmClipboard.h"
#include "scriv1/shell/windows/frmMain.h"
#include "scriv1/shell/windows/frmPreview.h"
#include "scriv1/shell/windows/frmStore.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace scriv1 {

// The windows together: loaded when first needed, unloaded at disconnection. The add-in class
// drives them as a WindowSet; the commands reach them as their Ui.
class Windows final : public QObject, public WindowSet, public Ui {
    Q_OBJECT
public:
    Windows();
    ~Windows() override;
    Session& session() { return session_; }

    // WindowSet
    void loadMain() override;
    void showMain() override;
    void showDisclaimer() override;
    void unloadMain() override;
    void unloadAbout() override;
    void unloadClipboard() override;
    void unloadPreview() override;
    void unloadStore() override;
    vb::WindowHandle mainHandle() const override;

    // Ui
    void titlesChanged() override;
    void statusChanged() override;
    void showStore() override;
    void hideStore() override;
    void showPreview() override;
    void showClipboard() override;

    void About();

    frmMain* main() const { return main_; }
    frmStore* store() const { return store_; }
    frmPreview* preview() const { return preview_; }
    frmClipboard* clipboard() const { return clipboard_; }
    frmAbout* about() const { return about_; }
    frmStore* loadStore();
    frmPreview* loadPreview();
    frmClipboard* loadClipboard();
    // Drops a window after its frame closed it (the placement is stored first).
    void unloaded(QWidget* window);

private:
    Session session_;
    QPointer<frmMain> main_;
    QPointer<frmStore> store_;
    QPointer<frmPreview> preview_;
    QPointer<frmClipboard> clipboard_;
    QPointer<frmAbout> about_;
    // Unloaded windows wait for the event loop to delete them; whatever is left goes with us.
    void dropLater(QWidget* window);
    QList<QPointer<QWidget>> dying_;
};

} // namespace scriv1

/*
 * A resizable dialog that shows the session's clipboard text in a code box with an OK button.
 * loadFields copies the text in, so the box shows only what the session held at the last call.
 * Each resize lays out the box and the button from clipboardLayout, and closing hides the window
 * and reports it to Windows.
 */
#include "scriv1/shell/windows/frmClipboard.h"

#include "platform/core/ports.h"
#include "scriv1/shell/layout.h"
#include "scriv1/shell/report.h"
#include "scriv1/shell/windows/widgets.h"
#include "scriv1/shell/windows/windows.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace scriv1 {

frmClipboard::frmClipboard(Windows* windows, Session* session) : windows_(windows), session_(session) {
    setObjectName(QStringLiteral("frmClipboard"));
    setWindowFlags(kSizableNoMinimise);
    setWindowTitle(QStringLiteral("Clipboard Contents"));
    txtClipboard = codeBox(this, "txtClipboard", true);
    cmdOK = button(this, "cmdOK", QStringLiteral("OK"));
    connect(cmdOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    setPopupHelp(txtClipboard->viewport(), 10008);
    resize(toPixelsX(5370), toPixelsY(4440));
}

void frmClipboard::loadFields() {
    txtClipboard->setPlainText(session_->clipboard.text);
}

void frmClipboard::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    guarded(QStringLiteral("(frmClipboard) Form_Resize"), [&] {
        const ClipboardLayout l = clipboardLayout(outerTwips(this));
        // adjusting_ is used only here. It is handed to applyWindowSize on every resize, so its
        // state carries from one resize event to the next.
        applyWindowSize(this, l.window, adjusting_);
        place(txtClipboard, this, 120, 120, l.text.width, l.text.height);
        place(cmdOK, this, l.okLeft, l.okTop);
    });
}

void frmClipboard::closeEvent(QCloseEvent* event) {
    guarded(QStringLiteral("Sub (frmClipboard) Form_QueryUnload"), [&] { hide(); });
    event->accept();
    windows_->unloaded(this);
}

} // namespace scriv1

/*
 * A resizable preview dialog that shows the session's preview code, title, description and save
 * date. loadFields copies those four fields from session_->preview. Each resize lays out the code
 * box, the three caption-and-value rows and the OK button from previewLayout. OK accepts and shows
 * the main window again, while closing from the frame only hides the dialog and reports it to
 * Windows.
 */
#include "scriv1/shell/windows/frmPreview.h"

#include "platform/core/ports.h"
#include "scriv1/shell/layout.h"
#include "scriv1/shell/report.h"
#include "scriv1/shell/windows/widgets.h"
#include "scriv1/shell/windows/windows.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace scriv1 {

frmPreview::frmPreview(Windows* windows, Session* session) : windows_(windows), session_(session) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowFlags(kSizableNoMinimise);
    setWindowTitle(QStringLiteral("Preview Code"));
    txtCode = codeBox(this, "txtCode", true);
    labels[0] = label(this, "Label1", QStringLiteral("Title:"), 12);
    labels[1] = label(this, "Label2", QStringLiteral("Description:"), 12);
    labels[2] = label(this, "Label3", QStringLiteral("Date Saved:"), 12);
    lblTitle = label(this, "lblTitle", {}, 12);
    lblDescription = label(this, "lblDescription", {}, 12);
    lblDate = label(this, "lblDate", {}, 12);
    cmdOK = button(this, "cmdOK", QStringLiteral("OK"));
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        done(QDialog::Accepted);
        // Only OK brings the main window back; closeEvent does not call showMain.
        windows_->showMain();
    });
    setPopupHelp(lblTitle, 10004);
    setPopupHelp(lblDescription, 10005);
    resize(toPixelsX(6675), toPixelsY(5760));
}

void frmPreview::loadFields() {
    txtCode->setPlainText(session_->preview.code);
    lblTitle->setText(session_->preview.title);
    lblDescription->setText(session_->preview.description);
    lblDate->setText(session_->preview.date);
}

void frmPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    guarded(QStringLiteral("(frmPreview) Form_Resize"), [&] {
        const PreviewLayout l = previewLayout(outerTwips(this));
        applyWindowSize(this, l.window, adjusting_);
        place(txtCode, this, 120, 120, l.code.width, l.code.height);
        const int rows[] = {l.titleTop, l.descriptionTop, l.dateTop};
        QLabel* values[] = {lblTitle, lblDescription, lblDate};
        for (int i = 0; i < 3; ++i) {
            place(labels[i], this, 120, rows[i], 1800, 300);
            // Values start at 1980 and stop 240 short of the layout width, never below 0. A width
            // of 6675 gives 6675 - 1980 - 240 = 4455, and any width under 2220 gives 0.
            place(values[i], this, 1980, rows[i], std::max(0, l.window.width - 1980 - 240), 300);
        }
        place(cmdOK, this, l.okLeft, l.okTop);
    });
}

void frmPreview::closeEvent(QCloseEvent* event) {
    guarded(QStringLiteral("Sub (frmPreview) Form_QueryUnload"), [&] { hide(); });
    event->accept();
    windows_->unloaded(this);
}

void frmPreview::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        // F1 opens help with context 120 and returns, so the base handler never sees the key.
        winHelp(vb::HELP_CONTEXT, 120);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace scriv1

/*
 * Edits one fragment held in session_->store. loadFields copies the session's caption, code, title
 * and description into the controls, and saveFields copies the edited values back. OK saves the
 * fields and then calls the session's cmdOK. Cancel, Escape and the close box all reach the
 * session's cmdCancel without saving. Layout is in twips: each resize asks storeLayout for
 * positions derived from the outer size and places every control from them.
 */
#include "scriv1/shell/windows/frmStore.h"

#include "platform/core/ports.h"
#include "scriv1/shell/layout.h"
#include "scriv1/shell/report.h"
#include "scriv1/shell/windows/widgets.h"
#include "scriv1/shell/windows/windows.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace scriv1 {

// The code box is built editable. The dialog title set here is replaced by the session's caption
// in loadFields.
frmStore::frmStore(Windows* windows, Session* session) : windows_(windows), session_(session) {
    setObjectName(QStringLiteral("frmStore"));
    setWindowFlags(kSizableNoMinimise);
    setWindowTitle(kStoreCaption);
    txtCode = codeBox(this, "txtCode", false);
    Label1 = label(this, "Label1", QStringLiteral("Title:"));
    txtTitle = new QLineEdit(this);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    // Title and description are both capped at 75 characters.
    txtTitle->setMaxLength(75);
    Label2 = label(this, "Label2", QStringLiteral("Description:"));
    txtDescription = new QLineEdit(this);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setMaxLength(75);
    cmdOK = button(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Cancel"));
    connect(cmdOK, &QPushButton::clicked, this, &frmStore::okClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &frmStore::cancelClicked);
    // Right-clicks on a QPlainTextEdit arrive at its viewport, so the pop-up help is registered
    // there rather than on the box.
    setPopupHelp(txtCode->viewport(), 10003);
    setPopupHelp(txtTitle, 10004);
    setPopupHelp(txtDescription, 10005);
    setPopupHelp(cmdOK, 10006);
    setPopupHelp(cmdCancel, 10007);
    // At 15 twips a pixel, 6660 by 5220 twips is 444 by 348 pixels.
    resize(toPixelsX(6660), toPixelsY(5220));
    // Only the left edge is meaningful here; resizeEvent sets the labels' real tops.
    Label1->move(toPixelsX(240), 0);
    Label2->move(toPixelsX(240), 0);
}

// showStore calls this before each modal run, so the controls always start from session.store and
// not from earlier edits.
void frmStore::loadFields() {
    setWindowTitle(session_->store.caption);
    txtCode->setPlainText(session_->store.code);
    txtTitle->setText(session_->store.title);
    txtDescription->setText(session_->store.description);
}

void frmStore::saveFields() {
    // toPlainText separates lines with LF; toCrLf converts them to CR LF before the code is
    // stored.
    session_->store.code = vb::toCrLf(txtCode->toPlainText());
    session_->store.title = txtTitle->text();
    session_->store.description = txtDescription->text();
}

void frmStore::okClicked() {
    // Must run before cmdOK so that the session sees the edited values.
    saveFields();
    session_->cmdOK();
}

void frmStore::cancelClicked() {
    session_->cmdCancel();
}

// The layout runs inside guarded, labelled with the routine's name. adjusting_ keeps the resize
// that applyWindowSize makes from starting another one.
void frmStore::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    guarded(QStringLiteral("(frmStore) Sub Form_Resize"), [&] {
        const StoreLayout l = storeLayout(outerTwips(this));
        applyWindowSize(this, l.window, adjusting_);
        place(txtCode, this, 240, 240, l.code.width, l.code.height);
        // Labels sit 45 twips below the top of their 315-twip boxes. The description box starts at
        // 1500 twips, further right than the title box at 840.
        place(Label1, this, 240, l.titleTop + 45);
        place(txtTitle, this, 840, l.titleTop, l.titleWidth, 315);
        place(Label2, this, 240, l.descriptionTop + 45);
        place(txtDescription, this, 1500, l.descriptionTop, l.descriptionWidth, 315);
        // With width and height left at -1, the buttons keep the size `button` gave them.
        place(cmdOK, this, l.okLeft, l.buttonsTop);
        place(cmdCancel, this, l.cancelLeft, l.buttonsTop);
    });
}

void frmStore::closeEvent(QCloseEvent* event) {
    event->ignore(); // the Cancel command unloads the window itself
    // This makes the close box behave exactly like Cancel.
    cancelClicked();
}

void frmStore::keyPressEvent(QKeyEvent* event) {
    // F1 and Escape are consumed here. Escape is routed through the session rather than QDialog's
    // default reject.
    if (event->key() == Qt::Key_F1) {
        winHelp(vb::HELP_CONTEXT, session_->store.helpTopic);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cancelClicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace scriv1

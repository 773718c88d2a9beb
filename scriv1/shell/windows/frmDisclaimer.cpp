/*
 * Builds the fixed-size disclaimer dialog, a centred heading over read-only scrolling text from
 * disclaimerHeading and disclaimerText, and showDisclaimer, which displays one modally and
 * centred.
 */
#include "scriv1/shell/windows/frmDisclaimer.h"

#include "platform/qt/modal.h"
#include "scriv1/shell/placement.h"
#include "scriv1/shell/startup.h"
#include "scriv1/shell/windows/widgets.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace scriv1 {

frmDisclaimer::frmDisclaimer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDisclaimer"));
    setWindowFlags(kFixedDialog);
    setWindowTitle(QStringLiteral("Disclaimer"));
    setFixedSize(toPixelsX(6000), toPixelsY(4200));
    Label1 = label(this, "Label1", disclaimerHeading(), 14.25);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(toPixelsX(120), toPixelsY(120), toPixelsX(5640), toPixelsY(450));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setTabChangesFocus(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setPlainText(disclaimerText());
    Text1->setGeometry(toPixelsX(120), toPixelsY(690), toPixelsX(5640), toPixelsY(3240));
}

void showDisclaimer(QWidget* parent) {
    // The dialog lives on the stack, so it must stay in the modal loop below until it is closed.
    // It is centred first, so it appears already in place.
    frmDisclaimer d(parent);
    WidgetPlacement placement(&d);
    CenterForm(placement);
    vb::execModal(&d);
}

} // namespace scriv1

/*
 * Builds the fixed-size about dialog: an icon, the product name, version and description labels,
 * two sunken horizontal rules and a Disclaimer button. Everything is placed once in the
 * constructor from toPixelsX and toPixelsY positions, since the dialog never resizes. The button
 * opens the disclaimer modally, with this dialog as its parent.
 */
#include "scriv1/shell/windows/frmAbout.h"

#include "scriv1/shell/report.h"
#include "scriv1/shell/startup.h"
#include "scriv1/shell/windows/frmDisclaimer.h"
#include "scriv1/shell/windows/widgets.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace scriv1 {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(kFixedDialog);
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(toPixelsX(5160) - 2, toPixelsY(3585) - 26);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgIcon"));
    picture->setPixmap(toolbarPicture(3).pixmap(32, 32));
    picture->setGeometry(toPixelsX(240), toPixelsY(240), 32, 32);
    QLabel* name = label(this, "lblProduct", kProduct, 21.75);
    name->setGeometry(toPixelsX(1200), toPixelsY(120), toPixelsX(3600), toPixelsY(600));
    QLabel* version = label(this, "lblVersion", QStringLiteral("1.0"), 14.25);
    version->setGeometry(toPixelsX(1200), toPixelsY(780), toPixelsX(3600), toPixelsY(400));
    QLabel* line = label(this, "lblDescription", QStringLiteral("32-bit Add-in for Visual Basic 4.0"), 14.25);
    line->setAlignment(Qt::AlignCenter);
    line->setGeometry(toPixelsX(60), toPixelsY(1500), toPixelsX(5040) - 4, toPixelsY(400));
    // Makes Line1 and Line2. i picks the top edge, 1320 for the first rule and 2040 for the
    // second, and both rules are 4 pixels high.
    for (int i = 0; i < 2; ++i) {
        auto* rule = new QFrame(this);
        rule->setObjectName(QStringLiteral("Line%1").arg(i + 1));
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        rule->setGeometry(toPixelsX(120), toPixelsY(i == 0 ? 1320 : 2040), toPixelsX(4800), 4);
    }
    cmdDisclaimer = button(this, "cmdDisclaimer", QStringLiteral("Disclaimer"));
    cmdDisclaimer->setGeometry(toPixelsX(1800), toPixelsY(2400), toPixelsX(1455), toPixelsY(375));
    // showDisclaimer runs its own modal loop, so the about dialog waits until the disclaimer is
    // closed.
    connect(cmdDisclaimer, &QPushButton::clicked, this, [this] { showDisclaimer(this); });
}

} // namespace scriv1

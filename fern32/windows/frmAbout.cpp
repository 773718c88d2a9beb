/*
 * Builds the fixed-size About dialog from twip positions and provides the screen-centring used by
 * both windows. `centreOnScreen` works in the twips the system port reports and converts back to
 * pixels only when it moves the window.
 */
#include "fern32/windows/frmAbout.h"

#include "fern32/windows/twips.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace fern {

void centreOnScreen(QWidget* window) {
    const vb::SystemPort* system = vb::ports().system;
    const int tx = system->twipsPerPixelX();
    const int ty = system->twipsPerPixelY();
    // The larger of frame size and widget size is taken in each dimension, so a window whose frame
    // is not yet known is still centred on its own size.
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    const int left = (system->screenWidthTwips() - size.width() * tx) / 2;
    const int top = (system->screenHeightTwips() - size.height() * ty) / 2;
    // Each offset is computed in twips and then divided by that axis's twips per pixel.
    window->move(left / tx, top / ty);
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Fixing the size disables resizing, which keeps the controls at their designed places.
    setFixedSize(twipsToPxX(4680), twipsToPxY(2160));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(240, 240, 480, 480));
    // The picture is a standard style icon scaled to 480 twips, the size of its label.
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(twipsToPxX(480)));

    Label1 = new QLabel(QStringLiteral("Ferngate Version 1.0"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setGeometry(twipsRect(960, 240, 3480, 480));

    Label2 = new QLabel(QString(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsRect(960, 840, 3480, 480));

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(3480, 1440, 960, 375));
    Command1->setDefault(true);
    // OK is also the Cancel button: Esc rejects the dialog, which unloads it as OK does.
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    // Centring runs last, once the fixed size it depends on has been set.
    centreOnScreen(this);
}

} // namespace fern

/*
 * Implements the shared window helpers: recognising Enter and centring a window on the screen or
 * over the main window, with the arithmetic done in twips.
 */
#include "sorrelbin/windows/twips.h"

#include <QKeyEvent>

namespace sorrelbin {

bool isEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void CenterOnScreen(QWidget* window) {
    const vb::SystemPort* sys = vb::ports().system;
    // Without a system port the screen is taken as 1024 x 768 pixels, converted to twips.
    const int screenW = sys ? sys->screenWidthTwips() : twX(1024);
    const int screenH = sys ? sys->screenHeightTwips() : twY(768);
    // Example: a 15360-twip screen and a 300-pixel (4500-twip) window give left 5430 twips, moved
    // to pixel 362.
    const int left = int(std::lround((screenW - twX(window->width())) / 2.0));
    const int top = int(std::lround((screenH - twY(window->height())) / 2.0));
    window->move(pxX(left), pxY(top));
}

void CenterOverMain(QWidget* window, const QWidget* main) {
    // The offset is measured from main's position; a window larger than main gets a negative
    // offset and starts left of or above it.
    const int left = int(std::lround(twX(main->x()) + (twX(main->width()) - twX(window->width())) / 2.0));
    const int top = int(std::lround(twY(main->y()) + (twY(main->height()) - twY(window->height())) / 2.0));
    window->move(pxX(left), pxY(top));
}

} // namespace sorrelbin

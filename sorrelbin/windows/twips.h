#pragma once
// Places and sizes are designed in twips; the screen counts pixels. Also what the windows share:
// centring and the Enter key.
#include "platform/core/ports.h"

#include <QWidget>
#include <cmath>

namespace sorrelbin {

inline int twipsPerPixelX() {
    return vb::ports().system ? vb::ports().system->twipsPerPixelX() : 15;
}
inline int twipsPerPixelY() {
    return vb::ports().system ? vb::ports().system->twipsPerPixelY() : 15;
}
inline int pxX(int twips) {
    return int(std::lround(double(twips) / twipsPerPixelX()));
}
inline int pxY(int twips) {
    return int(std::lround(double(twips) / twipsPerPixelY()));
}
inline int twX(int pixels) {
    return pixels * twipsPerPixelX();
}
inline int twY(int pixels) {
    return pixels * twipsPerPixelY();
}

inline void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(pxX(left), pxY(top), pxX(width), pxY(height));
}
inline void placeAt(QWidget* w, int left, int top) {
    w->adjustSize();
    w->move(pxX(left), pxY(top));
}

// True for a press of Enter (character 13), on the main keyboard or the keypad.
bool isEnterKey(const QEvent* event);

// Left and top (twips) of `window` in the middle of the screen.
void CenterOnScreen(QWidget* window);
// Left and top of `window` in the middle of `main`.
void CenterOverMain(QWidget* window, const QWidget* main);

} // namespace sorrelbin

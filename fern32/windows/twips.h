#pragma once
// Twips to pixels and back, at the resolution the system port reports.
#include "platform/core/ports.h"

#include <QRect>

namespace fern {

inline int twipsToPxX(int twips) {
    return twips / vb::ports().system->twipsPerPixelX();
}
inline int twipsToPxY(int twips) {
    return twips / vb::ports().system->twipsPerPixelY();
}
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPxX(left), twipsToPxY(top), twipsToPxX(width), twipsToPxY(height));
}

} // namespace fern

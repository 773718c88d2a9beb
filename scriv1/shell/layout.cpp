/*
 * Computes each window's control sizes and positions from its outer size. Each function first
 * raises the size to a minimum, then places the controls at fixed offsets from the right and
 * bottom edges, so they follow resizing.
 */
#include "scriv1/shell/layout.h"

namespace scriv1 {

MainLayout mainLayout(Size outer) {
    MainLayout l;
    l.window = outer;
    if (l.window.width < 5145)
        l.window.width = 5610;
    if (l.window.height < 2985)
        l.window.height = 2985;
    // Example: a 6000 by 4000 window gives a 5445 by 2400 list.
    l.list = {l.window.width - 555, l.window.height - 1600};
    return l;
}

StoreLayout storeLayout(Size outer) {
    StoreLayout l;
    const int w = outer.width < 5445 ? 5445 : outer.width;
    const int h = outer.height < 4425 ? 4425 : outer.height;
    l.window = {w, h};
    // Example: an outer size of 6000 by 5000 gives a code box of 5450 by 2705, with the buttons at
    // top 4055 and OK at left 3105.
    l.code = {w - 550, h - 2295};
    l.titleTop = h - 1890;
    l.titleWidth = w - 1075;
    l.descriptionTop = h - 1440;
    l.descriptionWidth = w - 1735;
    l.buttonsTop = h - 945;
    l.okLeft = w - 2895;
    l.cancelLeft = w - 1515;
    return l;
}

PreviewLayout previewLayout(Size outer) {
    PreviewLayout l;
    const int w = outer.width < 5385 ? 5385 : outer.width;
    // Example: an outer size of 4000 by 3000 is raised to 5385 by 3380 before the offsets apply.
    const int h = outer.height < 3380 ? 3380 : outer.height;
    l.window = {w, h};
    l.code = {w - 375, h - 2085};
    l.titleTop = h - 1920;
    l.descriptionTop = h - 1560;
    l.dateTop = h - 1200;
    l.okTop = h - 870;
    l.okLeft = w - 1470;
    return l;
}

ClipboardLayout clipboardLayout(Size outer) {
    ClipboardLayout l;
    int h = outer.height < 2625 ? 2625 : outer.height;
    int w = outer.width < 3675 ? 3625 : outer.width;
    l.window = {w, h};
    l.text = {w - 400, h - 1125};
    l.okLeft = w - 1525;
    l.okTop = h - 850;
    return l;
}

} // namespace scriv1

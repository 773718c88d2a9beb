/*
 * Tiles four host windows over the desktop work area. The main window spans the full width at its
 * own height, and the left tool window sits just below it. The right quarter is split into an
 * upper window 30% of the work-area height and a lower one filling the rest. Later windows are
 * placed from the bottoms the earlier ones actually take, read back through GetWindowPlacement.
 */
#include "pendrel10/core/rearrange.h"

#include "platform/core/vbconv.h"

namespace pendrel {

namespace {
int roundEven(double x) {
    // Ties round to even: a 1022-pixel width gives 1022 × 0.75 = 766.5, placed at 766.
    return int(vb::roundHalfEven(x));
}

int normalBottom(host::HostWindows& w, host::WindowHandle window) {
    host::WindowPlacement placement;
    // The structure's size is filled in before the call, as the placement query expects.
    placement.length = 44;
    w.GetWindowPlacement(window, &placement);
    return placement.bottom;
}
} // namespace

void RearrangeWindows(host::HostWindows& w, host::IdeHelper& ide) {
    using namespace host;
    const QRect area = w.WorkArea();
    const int x = area.left();
    const int y = area.top();
    const int width = area.width();
    const int height = area.height();

    const WindowHandle main = ide.HostMainWindowHandle();
    const int bottom0 = normalBottom(w, main);
    w.ShowWindow(main, SW_SHOWNOACTIVATE);
    w.SetWindowPos(main, 0, x, y, width, bottom0, SWP_NOACTIVATE);
    // The bottom is read again after the move because the window may not keep exactly the
    // requested size.
    const int mainBottom = normalBottom(w, main);

    const WindowHandle left = ide.LeftToolWindowHandle();
    w.ShowWindow(left, SW_SHOWNOACTIVATE);
    w.SetWindowPos(left, 0, x, y + mainBottom + 1, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE);

    const int rightX = x + roundEven(width * 0.75);
    const int rightWidth = roundEven(width * 0.25);
    const WindowHandle upper = ide.UpperRightWindowHandle();
    w.ShowWindow(upper, SW_SHOWNOACTIVATE);
    // For a work area 1000 pixels high, the upper window is 300 pixels tall.
    w.SetWindowPos(upper, 0, rightX, y + mainBottom + 1, rightWidth, roundEven(height * 0.3), SWP_NOACTIVATE);
    const int upperBottom = normalBottom(w, upper);

    const WindowHandle lower = ide.LowerRightWindowHandle();
    w.ShowWindow(lower, SW_SHOWNOACTIVATE);
    w.SetWindowPos(lower, 0, rightX, y + upperBottom + 1, rightWidth, height - upperBottom - 1,
                   SWP_NOACTIVATE);
}

} // namespace pendrel

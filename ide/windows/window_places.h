#pragma once
// Where the host's windows go. At start the tool windows take the layout of their time inside the
// screen's work area, whatever their size. A project's code and form windows are where its
// workspace file (PROJECT.vbw) says they were at its last save: brought back when it opens, read
// from the windows when it is saved. Places are kept from the top left of the work area and
// brought back inside it, so a workspace saved on a larger screen still shows every window.
#include "shared/vbproject/workspace.h"

#include <QRect>

class QWidget;

namespace vbproject {
class Project;
}

namespace ide {

class IdeMainWindow;

// Room for a frame's title bar and borders, which the desktop adds around a window's client area
// (the size Qt sets) and tells only once the window is mapped.
inline constexpr int kFrameTitleBar = 30;
inline constexpr int kFrameBorder = 6;

// The main strip across the top, the toolbox at the left under it, the project window over the
// properties window in the right-hand quarter; every frame inside the work area.
void placeToolWindows(IdeMainWindow& main);

// The client area `rect` (a window of the size `rect` has) moved, and shrunk where it must be, so
// that its frame lies inside the work area `area`.
QRect clampIntoWorkArea(const QRect& rect, const QRect& area);

// Where a newly opened code or form window goes (the `index`th of its kind open): where the
// project's workspace had it (closed or not), else right of the toolbox and below the main strip,
// each a little further down and right; inside the work area either way.
void placeNewWindow(IdeMainWindow& main, QWidget* window, int index);

// Opens the windows that the project's workspace lists as open, at their places and stacked as they
// were, the one worked in on top and active (without a stacking order: in project order, the last
// on top); a project without a workspace shows its startup form's window, else its first form's,
// else nothing.
void restoreWindows(IdeMainWindow& main, vbproject::Project& project);

// The places of the project's code and form windows now (a closed window keeps the place the
// workspace had for it) and how the open ones are stacked, for the workspace written with the
// project.
vbproject::Workspace windowPlaces(const IdeMainWindow& main, const vbproject::Project& project);

} // namespace ide

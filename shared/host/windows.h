#pragma once
// The host's window and menu functions, served by the host for its own windows. Handles are the
// host's; 0 means no window (or no menu).
#include "platform/core/ports.h"

#include <QRect>
#include <QString>

namespace host {

using vb::WindowHandle;
using MenuHandle = quint64;

constexpr unsigned GW_HWNDFIRST = 0;
constexpr unsigned GW_HWNDLAST = 1;
constexpr unsigned GW_HWNDNEXT = 2;
constexpr unsigned GW_HWNDPREV = 3;
constexpr unsigned GW_OWNER = 4;
constexpr unsigned MF_BYPOSITION = 0x400;
constexpr unsigned MF_SEPARATOR = 0x800;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
constexpr unsigned SWP_NOSIZE = 0x1;
constexpr unsigned SWP_NOMOVE = 0x2;
constexpr unsigned SWP_NOZORDER = 0x4;
constexpr unsigned SWP_NOACTIVATE = 0x10;
constexpr unsigned SPI_GETWORKAREA = 48;

// The placement structure's normal-position rectangle, in work-area coordinates (pixels).
// The class name of the host's code windows: $VBSUITE_CODE_WINDOW_CLASS when set and not empty,
// else "VbsCodeWindow". The host and the add-ins that look for its code windows both use it.
QString codeWindowClass();

struct WindowPlacement {
    unsigned length = 44;
    int showCmd = SW_SHOWNORMAL;
    // The normal-position rectangle: right and bottom are the first pixel outside the window.
    int left = 0, top = 0, right = 0, bottom = 0;
};

class HostWindows {
public:
    virtual ~HostWindows() = default;
    // FindWindow: the top-most window with this class and title (empty: any), or 0.
    virtual WindowHandle FindWindow(const QString& className, const QString& title) = 0;
    // GetWindow with GW_HWNDNEXT (next window below in the Z order) or GW_OWNER.
    virtual WindowHandle GetWindow(WindowHandle window, unsigned relation) = 0;
    // GetWindowText / GetClassName: the text cut to size - 1 characters, "" for no window.
    virtual QString GetWindowText(WindowHandle window, int size) = 0;
    virtual QString GetClassName(WindowHandle window, int size) = 0;
    virtual bool BringWindowToTop(WindowHandle window) = 0;
    virtual bool ShowWindow(WindowHandle window, int command) = 0;
    virtual bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                              unsigned flags) = 0;
    virtual bool GetWindowPlacement(WindowHandle window, WindowPlacement* placement) = 0;
    // SystemParametersInfo(SPI_GETWORKAREA): the work area in screen pixels.
    virtual QRect WorkArea() = 0;
    virtual MenuHandle GetMenu(WindowHandle window) = 0;
    virtual MenuHandle GetSubMenu(MenuHandle menu, int position) = 0;
    virtual int GetMenuItemCount(MenuHandle menu) = 0;
    // ModifyMenu by position into a separator (the only use the add-ins make of it).
    virtual bool ModifyMenu(MenuHandle menu, unsigned position, unsigned flags, quint64 newId,
                            const QString& text) = 0;
    // Keystrokes to the host's active window, in the "+{INSERT}" / "{Home}" notation.
    virtual void SendKeys(const QString& keys, bool wait) = 0;
    // The class name of the host's code windows (a setting of the binding).
    virtual QString CodeWindowClass() const = 0;
};

} // namespace host

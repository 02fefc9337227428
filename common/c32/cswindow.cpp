// Window helpers of the common library.
#include "common/c32/cswindow.h"

#include "platform/window/wingdi.h"

#include <algorithm>

extern "C" {

BOOL CSCenterWindow(HWND window, HWND over)
{
    RECT rect{};
    if (!GetWindowRect(window, &rect))
        return FALSE;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT screen = area;
    if (over && IsWindow(over))
        GetWindowRect(over, &area);
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    // The offset is negative when the window is larger than the area: over an area from 900 to
    // 1000, a window 300 wide starts at 900 + (100 - 300) / 2 = 800.
    LONG left = area.left + (area.right - area.left - width) / 2;
    LONG top = area.top + (area.bottom - area.top - height) / 2;
    // The lower bound is applied last, so a window wider than the screen keeps its left edge
    // visible. On a screen 1000 wide the 800 above becomes 1000 - 300 = 700.
    left = std::max(screen.left, std::min(left, screen.right - width));
    top = std::max(screen.top, std::min(top, screen.bottom - height));
    return SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

BOOL CSBringToForeground(HWND window)
{
    if (!IsWindow(window))
        return FALSE;
    BringWindowToTop(window);
    return SetForegroundWindow(window);
}

BOOL CSIsMonochromeScreen()
{
    const HDC screen = GetDC(nullptr);
    const int colours = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    // The product is bits per pixel, not a number of colours; one bit gives two colours.
    return colours <= 1 ? TRUE : FALSE;
}

} // extern "C"

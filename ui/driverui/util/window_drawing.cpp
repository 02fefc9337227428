// Window helpers: control handles in their 16-bit form, pictures centred in a window, and
// a bitmap's key colour turned into the button face.
#include "ui/driverui/util/ui_util.h"

#include <algorithm>

#include "common/csstring.h"
#include "ui/kit/bitmap_controls.h"

namespace {

// The window's own device context when none is given, released again by the destructor.
class WindowDc {
public:
    WindowDc(HWND window, HDC given) : window_(window), dc_(given ? given : GetDC(window)), owned_(!given) {}
    ~WindowDc()
    {
        if (owned_ && dc_)
            ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
    bool owned_;
};

POINT CentreIn(HWND window, int width, int height)
{
    RECT client{};
    GetClientRect(window, &client);
    return {std::max(0, (client.right - client.left - width) / 2), std::max(0, (client.bottom - client.top - height) / 2)};
}

} // namespace

int GetControlHandle(HWND* window)
{
    if (!window)
        return 0;
    const auto value = reinterpret_cast<ULONG_PTR>(*window);
    if (value >= 0x10000)
        return 1;
    // A handle in its 16-bit form: the item of its id under its parent is the control.
    const HWND parent = GetParent(*window);
    const HWND item = parent ? GetDlgItem(parent, GetDlgCtrlID(*window)) : nullptr;
    if (!item)
        return 0;
    *window = item;
    return 1;
}

void DrawIconCentered(HWND window, HICON icon, HDC dc)
{
    const WindowDc target(window, dc);
    const POINT at = CentreIn(window, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    DrawIcon(target.Get(), at.x, at.y, icon);
}

void DrawBitmapCentered(HWND window, HBITMAP bitmap, HDC dc)
{
    BITMAP info{};
    if (!GetObjectW(bitmap, sizeof info, &info))
        return;
    const WindowDc target(window, dc);
    const POINT at = CentreIn(window, info.bmWidth, info.bmHeight);
    const HDC memory = CreateCompatibleDC(target.Get());
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(target.Get(), at.x, at.y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

void SetBitmapBackground(HWND window, HBITMAP bitmap) { ReplaceKeyColour(window, bitmap, GetSysColor(COLOR_BTNFACE)); }

void LowerCaseString(WCHAR* text)
{
    for (WCHAR* c = text; c && *c; ++c)
        *c = CSiTolower(*c);
}

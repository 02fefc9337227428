// The static class: texts, icons, bitmaps, frames and owner-drawn statics.
#include "platform/window/control_paint.h"
#include "platform/window/gdi_impl.h"
#include "platform/window/window_impl.h"

namespace qx::window {
namespace {

// The icon or bitmap last given by STM_SETIMAGE. It is not deleted here: the sender gets the
// earlier handle back when it sets another.
struct StaticState : ControlState {
    HGDIOBJ image = nullptr;
};

StaticState& StaticStateOf(Window& window) { return ControlStateOf<StaticState>(window); }

void DrawImage(HDC dc, HGDIOBJ image, DWORD type)
{
    if (!image)
        return;
    if (type == SS_ICON) {
        DrawIcon(dc, 0, 0, reinterpret_cast<HICON>(image));
        return;
    }
    BITMAP info{};
    // Without a size there is nothing to copy, so this returns before a memory context is made.
    if (!GetObjectW(image, sizeof info, &info))
        return;
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(memory, image);
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap is deselected before the context goes, leaving it free for its owner to select or
    // delete.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void PaintStatic(HWND handle, Window& window)
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(handle, &paint);
    RECT client{};
    GetClientRect(handle, &client);
    // The type is a number within the mask, not a set of flags, so it is compared whole.
    const DWORD type = window.style & SS_TYPEMASK;
    if (type == SS_OWNERDRAW) {
        DRAWITEMSTRUCT item{ODT_STATIC, static_cast<UINT>(window.id), 0, ODA_DRAWENTIRE,
                            IsWindowEnabled(handle) ? 0u : ODS_DISABLED, handle, dc, client, 0};
        // The parent draws into this paint's context while the message is being answered; the
        // context ends with EndPaint below.
        SendMessageW(GetParent(handle), WM_DRAWITEM, static_cast<WPARAM>(window.id), reinterpret_cast<LPARAM>(&item));
    } else if (type == SS_BLACKFRAME) {
        FrameRect(dc, &client, StockObjectAs<HBRUSH>((BLACK_BRUSH)));
    } else if (type == SS_ETCHEDHORZ) {
        // The etched line is two rows at the top, a shadow with a highlight beneath it, whatever
        // the control's height.
        FillSolid(dc, {client.left, client.top, client.right, client.top + 1}, GetSysColor(COLOR_BTNSHADOW));
        FillSolid(dc, {client.left, client.top + 1, client.right, client.top + 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
    } else {
        const HBRUSH brush = ControlColour(handle, dc, WM_CTLCOLORSTATIC);
        // When no brush is answered, the button face colour fills the background.
        FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        if (type == SS_ICON || type == SS_BITMAP) {
            DrawImage(dc, StaticStateOf(window).image, type);
        } else {
            const UINT align = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
            // Keeps the text clear of the sunken edge at both sides: a control 100 wide has its
            // text between 2 and 98.
            const int inset = (window.style & SS_SUNKEN) ? 2 : 0;
            const RECT text{client.left + inset, client.top, client.right - inset, client.bottom};
            DrawLabel(dc, window.text.c_str(), text, align | DT_WORDBREAK, IsWindowEnabled(handle));
        }
        // Drawn last, so that neither the background nor the picture covers the edge.
        if (window.style & SS_SUNKEN)
            DrawEdge3d(dc, client, true);
    }
    EndPaint(handle, &paint);
}

} // namespace

LRESULT StaticProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto window = Find(handle);
    if (!window)
        return 0;
    LRESULT answered = 0;
    if (AnswerPaintMessages(handle, message, answered, [&] { PaintStatic(handle, *window); }))
        return answered;
    switch (message) {
    case STM_SETIMAGE: {
        const HGDIOBJ previous = StaticStateOf(*window).image;
        StaticStateOf(*window).image = reinterpret_cast<HGDIOBJ>(lParam);
        InvalidateRect(handle, nullptr, TRUE);
        // The sender gets the earlier image back and may then dispose of it.
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONUP:
        // Clicks are reported only by a control with SS_NOTIFY; otherwise they end here.
        if (window->style & SS_NOTIFY)
            NotifyParent(handle, 0); // STN_CLICKED
        return 0;
    default:
        return DefWindowProcW(handle, message, wParam, lParam);
    }
}

} // namespace qx::window

/*
 * Recolours a bitmap's key pixels to the button face, then copies it centred into a control. The
 * owner-draw entry point runs both steps in that order, so the copy shows the new colour.
 */
#include "ddi/dialogs/dialog_bitmaps.h"

#include "ui/kit/bitmap_controls.h"

namespace {

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) == 0)
        return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

} // namespace

extern "C" void DlgDrawTransparentBitmap(HWND control, HBITMAP bitmap)
{
    if (control)
        ReplaceKeyColour(control, bitmap, GetSysColor(COLOR_BTNFACE));
}

extern "C" void DlgDrawBitmap(HWND control, HBITMAP bitmap, HDC dc)
{
    if (!control || !bitmap)
        return;
    const HDC target = dc ? dc : GetDC(control);
    if (!target)
        return;
    RECT client{};
    GetClientRect(control, &client);
    const SIZE size = BitmapSize(bitmap);
    // The client rectangle starts at 0, so right and bottom are its width and height. A 4-wide
    // bitmap in a 12-wide control starts at (12 - 4) / 2 = 4.
    const int x = size.cx > client.right ? 0 : (client.right - size.cx) / 2;
    const int y = size.cy > client.bottom ? 0 : (client.bottom - size.cy) / 2;
    if (const HDC source = CreateCompatibleDC(target)) {
        const HGDIOBJ old = SelectObject(source, bitmap);
        BitBlt(target, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    }
    if (!dc)
        ReleaseDC(control, target);
}

void DrawDialogBitmapItem(const DRAWITEMSTRUCT& item, HBITMAP bitmap)
{
    DlgDrawTransparentBitmap(item.hwndItem, bitmap);
    DlgDrawBitmap(item.hwndItem, bitmap, item.hDC);
}

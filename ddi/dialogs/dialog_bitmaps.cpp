#include "ddi/dialogs/dialog_bitmaps.h"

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
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (!control || !bitmap || face == kDialogBitmapKey)
        return;
    const HDC screen = GetDC(control);
    if (!screen)
        return;
    const SIZE size = BitmapSize(bitmap);
    const HDC image = CreateCompatibleDC(screen);
    const HDC mask = CreateCompatibleDC(screen);
    const HDC work = CreateCompatibleDC(screen);
    const HBITMAP maskBits = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
    const HBITMAP workBits = CreateCompatibleBitmap(screen, size.cx, size.cy);
    if (image && mask && work && maskBits && workBits) {
        const HGDIOBJ oldImage = SelectObject(image, bitmap);
        const HGDIOBJ oldMask = SelectObject(mask, maskBits);
        const HGDIOBJ oldWork = SelectObject(work, workBits);
        // The mask is set where the bitmap has the key colour.
        SetBkColor(image, kDialogBitmapKey);
        BitBlt(mask, 0, 0, size.cx, size.cy, image, 0, 0, SRCCOPY);
        // The work bitmap: the face under the key pixels, black elsewhere.
        const HBRUSH faceBrush = CreateSolidBrush(face);
        const HGDIOBJ oldBrush = SelectObject(work, faceBrush);
        PatBlt(work, 0, 0, size.cx, size.cy, PATCOPY);
        SelectObject(work, oldBrush);
        DeleteObject(faceBrush);
        SetBkColor(work, 0xFFFFFF);
        SetTextColor(work, 0x000000);
        BitBlt(work, 0, 0, size.cx, size.cy, mask, 0, 0, SRCAND);
        // The key pixels of the bitmap cleared, then the face put in their place.
        SetBkColor(image, 0x000000);
        SetTextColor(image, 0xFFFFFF);
        BitBlt(image, 0, 0, size.cx, size.cy, mask, 0, 0, SRCAND);
        BitBlt(image, 0, 0, size.cx, size.cy, work, 0, 0, SRCINVERT);
        SelectObject(image, oldImage);
        SelectObject(mask, oldMask);
        SelectObject(work, oldWork);
    }
    for (const HBITMAP object : {maskBits, workBits})
        if (object)
            DeleteObject(object);
    for (const HDC dc : {image, mask, work})
        if (dc)
            DeleteDC(dc);
    ReleaseDC(control, screen);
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

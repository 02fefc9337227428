#include "ui/settings/owner_draw.h"

#include <algorithm>

#include "platform/module/resource.h"

namespace qx::settings {

int QuarterBaseUnit(HWND dialog)
{
    RECT rect{0, 0, 1, 0};
    MapDialogRect(dialog, &rect);
    return std::max<int>(rect.right, 1);
}

void DrawBitmapAt(HDC dc, HINSTANCE instance, WORD bitmapId, int x, int y)
{
    const HBITMAP bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(bitmapId));
    if (!bitmap)
        return;
    if (const HDC source = CreateCompatibleDC(dc)) {
        const HGDIOBJ previous = SelectObject(source, bitmap);
        BitBlt(dc, x, y, kListBitmapSide, kListBitmapSide, source, 0, 0, SRCCOPY);
        SelectObject(source, previous);
        DeleteDC(source);
    }
    DeleteObject(bitmap);
}

} // namespace qx::settings

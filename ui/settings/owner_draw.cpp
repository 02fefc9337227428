/*
 * Drawing helpers for list lines that carry a small picture before their text. DrawPictureLine
 * does the whole line, taking its spacing from QuarterBaseUnit and its picture from DrawBitmapAt;
 * ComboLineText fetches the text a caller may pass to it.
 */
#include "ui/settings/owner_draw.h"

#include <algorithm>

#include "platform/module/resource.h"

namespace qx::settings {

int QuarterBaseUnit(HWND dialog)
{
    // One horizontal dialog unit is a quarter of the base unit: a base of 8 pixels gives 2.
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
        // The bitmap must leave the memory context before either is deleted.
        SelectObject(source, previous);
        DeleteDC(source);
    }
    DeleteObject(bitmap);
}

std::u16string ComboLineText(const DRAWITEMSTRUCT& item)
{
    constexpr int kChars = 256;
    WCHAR text[kChars] = {};
    const LRESULT length = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
    // CB_ERR is negative and ends here too; a text of 256 characters would leave no room for the
    // terminator.
    if (length <= 0 || length >= kChars)
        return {};
    SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text));
    return text;
}

void DrawPictureLine(const DRAWITEMSTRUCT& item, HWND dialog, HINSTANCE instance, std::u16string_view text,
                     WORD bitmapId, int textColour, int backColour, UINT textOptions)
{
    const HDC dc = item.hDC;
    const COLORREF oldText = SetTextColor(dc, GetSysColor(textColour));
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(backColour));
    SIZE extent{};
    GetTextExtentPoint32W(dc, u"M", 1, &extent);
    const int quarter = QuarterBaseUnit(dialog);
    const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - extent.cy) / 2;
    // With a quarter of 2, the picture spans 2 to 18 and the text starts at 20.
    ExtTextOutW(dc, item.rcItem.left + 2 * quarter + kListBitmapSide, top, textOptions | ETO_OPAQUE, &item.rcItem,
                text.data(), static_cast<UINT>(text.size()), nullptr);
    if (bitmapId != 0)
        DrawBitmapAt(dc, instance, bitmapId, item.rcItem.left + quarter, item.rcItem.top + 1);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

} // namespace qx::settings

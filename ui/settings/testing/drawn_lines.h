#pragma once
// The lines of an owner-drawn combo box as its owner draws them into memory, one under the
// other, the line `chosen` highlighted: the window system has no dropped-down list to picture.
#include "platform/window/headless.h"

namespace qx::settings::test {

inline qx::window::Picture DrawnLines(HWND owner, int itemId, int count, int chosen, UINT action = ODA_DRAWENTIRE)
{
    constexpr int kWidth = 240;
    constexpr int kLine = 18;
    const HDC screen = GetDC(owner);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kLine * count);
    const HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    const HGDIOBJ previousFont =
        SelectObject(memory, reinterpret_cast<HGDIOBJ>(SendMessageW(owner, WM_GETFONT, 0, 0)));
    const RECT all{0, 0, kWidth, kLine * count};
    FillRect(memory, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int line = 0; line < count; ++line) {
        DRAWITEMSTRUCT item{ODT_COMBOBOX, static_cast<UINT>(itemId), static_cast<UINT>(line), action,
                            line == chosen ? ODS_SELECTED : 0u, GetDlgItem(owner, itemId), memory,
                            RECT{0, line * kLine, kWidth, (line + 1) * kLine}, 0};
        SendMessageW(owner, WM_DRAWITEM, static_cast<WPARAM>(itemId), reinterpret_cast<LPARAM>(&item));
    }
    const qx::window::Picture picture = qx::window::PictureOf(memory, kWidth, kLine * count);
    SelectObject(memory, previousFont);
    SelectObject(memory, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(owner, screen);
    return picture;
}

} // namespace qx::settings::test

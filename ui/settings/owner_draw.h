#pragma once
// What the named-settings dialogs share in drawing the lines of their owner-drawn lists.
#include <string>
#include <string_view>

#include "platform/window/winuser.h"
#include "platform/window/wingdi.h"

namespace qx::settings {

// The side of the pictures beside the lines' texts.
inline constexpr int kListBitmapSide = 16;

// A quarter of the dialog's horizontal base unit, in pixels (at least 1).
int QuarterBaseUnit(HWND dialog);
// The module's bitmap, kListBitmapSide square, at (x, y); nothing when the module lacks it.
void DrawBitmapAt(HDC dc, HINSTANCE instance, WORD bitmapId, int x, int y);
// The text of the combo box line being drawn; empty when it has none or more than 255 characters.
std::u16string ComboLineText(const DRAWITEMSTRUCT& item);
// The line's text, centred in its height, after a picture a quarter base unit in, in the given
// system colours; the opaque text fills the whole line, so the picture (none when 0) goes on last.
void DrawPictureLine(const DRAWITEMSTRUCT& item, HWND dialog, HINSTANCE instance, std::u16string_view text,
                     WORD bitmapId, int textColour, int backColour, UINT textOptions);

} // namespace qx::settings

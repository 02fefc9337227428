#pragma once
// What the named-settings dialogs share in drawing the lines of their owner-drawn lists.
#include "platform/window/winuser.h"
#include "platform/window/wingdi.h"

namespace qx::settings {

// The side of the pictures beside the lines' texts.
inline constexpr int kListBitmapSide = 16;

// A quarter of the dialog's horizontal base unit, in pixels (at least 1).
int QuarterBaseUnit(HWND dialog);
// The module's bitmap, kListBitmapSide square, at (x, y); nothing when the module lacks it.
void DrawBitmapAt(HDC dc, HINSTANCE instance, WORD bitmapId, int x, int y);

} // namespace qx::settings

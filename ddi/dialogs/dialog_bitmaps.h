#pragma once
// Bitmaps of the print-time dialogs' owner-drawn controls.
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

// Recolours the bitmap in place: every pixel of the key colour RGB 128, 0, 0 takes the button
// face's (nothing changes when the face has the key colour).
extern "C" void DlgDrawTransparentBitmap(HWND control, HBITMAP bitmap);
// Copies the bitmap centred into the control's client area (at 0 when it is larger), on `dc`
// or, when none is given, on the control's own.
extern "C" void DlgDrawBitmap(HWND control, HBITMAP bitmap, HDC dc);

// An owner-drawn control of the dialogs: the masked bitmap on the item's device context.
void DrawDialogBitmapItem(const DRAWITEMSTRUCT& item, HBITMAP bitmap);

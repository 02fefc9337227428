#pragma once
// How drawing packets name a brush: none, a solid colour, or a realized brush by number.
#include "platform/gdi/brush_obj.h"

struct KMBrushColor {
    DWORD kind;
    DWORD value;
};

// Never fails. A brush without a realization is realized first (the engine calls
// DrvRealizeBrush), so its group goes out before the caller's.
KMBrushColor KMGetBrushColor(BRUSHOBJ* brush);

// The engine's colour (blue in the low byte) in COLORREF order (red in the low byte).
DWORD KMSwapRedBlue(ULONG colour);

// Black and white as the engine's colours.
inline constexpr ULONG kKMBlack = 0;
inline constexpr ULONG kKMWhite = 0xFFFFFF;

#pragma once
// Brushes: a solid colour, or a hatch or pattern that the driver realizes on demand.
#include "platform/gdi/ddi_types.h"

struct BRUSHOBJ {
    // The colour in the device palette's format, or 0xFFFFFFFF when not solid.
    ULONG iSolidColor;
    // The driver's realization, once made.
    PVOID pvRbrush;
    FLONG flColorType;
};

inline constexpr ULONG kNotSolidColor = 0xFFFFFFFF;

// Hatch styles handed to DrvRealizeBrush; larger values are pattern brushes.
inline constexpr ULONG HS_HORIZONTAL = 0;
inline constexpr ULONG HS_VERTICAL = 1;
inline constexpr ULONG HS_FDIAGONAL = 2;
inline constexpr ULONG HS_BDIAGONAL = 3;
inline constexpr ULONG HS_CROSS = 4;
inline constexpr ULONG HS_DIAGCROSS = 5;
inline constexpr ULONG HS_DDI_MAX = 6;

extern "C" {
// Memory for the realization being made, owned by the brush; called from DrvRealizeBrush.
PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
// The realization, asking the driver's DrvRealizeBrush for one when there is none yet.
PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
// The brush's colour as RGB (red in the low byte), or 0xFFFFFFFF when not solid.
ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo);
}

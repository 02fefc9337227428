#pragma once
// Clip regions as the engine hands them to a driver, and their enumeration as rectangles.
#include "platform/gdi/ddi_types.h"

struct CLIPOBJ {
    ULONG iUniq;
    RECTL rclBounds;
    BYTE iDComplexity;
    BYTE iFComplexity;
    BYTE iMode;
    BYTE fjOptions;
};

// What CLIPOBJ_bEnum writes: a count and that many rectangles.
struct ENUMRECTS {
    ULONG c;
    RECTL arcl[1];
};

// iDComplexity: no clipping needed, one rectangle (rclBounds), or a region.
inline constexpr BYTE DC_TRIVIAL = 0;
inline constexpr BYTE DC_RECT = 1;
inline constexpr BYTE DC_COMPLEX = 3;

// iFComplexity
inline constexpr BYTE FC_RECT = 1;
inline constexpr BYTE FC_COMPLEX = 3;

// iMode
inline constexpr BYTE TC_RECTANGLES = 0;

// fjOptions
inline constexpr BYTE OC_BANK_CLIP = 1;

// CLIPOBJ_cEnumStart: what to enumerate and in which order.
inline constexpr ULONG CT_RECTANGLES = 0;
inline constexpr ULONG CD_RIGHTDOWN = 0;
inline constexpr ULONG CD_LEFTDOWN = 1;
inline constexpr ULONG CD_RIGHTUP = 2;
inline constexpr ULONG CD_LEFTUP = 3;
inline constexpr ULONG CD_ANY = 4;

extern "C" {
// Starts an enumeration of the region's rectangles. Returns their number, or 0xFFFFFFFF
// when there are more than cLimit.
ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
// Fills pv (an ENUMRECTS of cj bytes) with the next rectangles that fit; TRUE while more
// follow after them.
BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv);
// A clip object of the driver's own, DC_TRIVIAL until the driver sets its fields.
CLIPOBJ* EngCreateClip();
void EngDeleteClip(CLIPOBJ* pco);
}

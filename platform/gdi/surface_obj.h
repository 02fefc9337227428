#pragma once
// Surfaces: the engine's bitmaps and the device surface a driver draws on.
#include "platform/gdi/ddi_types.h"

struct SURFOBJ {
    DHSURF dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HDEV hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;
    PVOID pvBits;
    // The first row of the image (the top row); rows follow at lDelta bytes, negative
    // for a bottom-up bitmap.
    PVOID pvScan0;
    LONG lDelta;
    ULONG iUniq;
    ULONG iBitmapFormat;
    USHORT iType;
    USHORT fjBitmap;
};

// iBitmapFormat
inline constexpr ULONG BMF_1BPP = 1;
inline constexpr ULONG BMF_4BPP = 2;
inline constexpr ULONG BMF_8BPP = 3;
inline constexpr ULONG BMF_16BPP = 4;
inline constexpr ULONG BMF_24BPP = 5;
inline constexpr ULONG BMF_32BPP = 6;
inline constexpr ULONG BMF_8RLE = 8;

// iType: the engine's own bitmap.
inline constexpr USHORT STYPE_BITMAP = 0;

// fjBitmap and the flags of EngCreateBitmap
inline constexpr ULONG BMF_TOPDOWN = 0x0001;
inline constexpr ULONG BMF_NOZEROINIT = 0x0002;

// The drawing calls a driver takes over for a surface (EngAssociateSurface).
inline constexpr FLONG HOOK_BITBLT = 0x00000001;
inline constexpr FLONG HOOK_STRETCHBLT = 0x00000002;
inline constexpr FLONG HOOK_TEXTOUT = 0x00000008;
inline constexpr FLONG HOOK_PAINT = 0x00000010;
inline constexpr FLONG HOOK_STROKEPATH = 0x00000020;
inline constexpr FLONG HOOK_FILLPATH = 0x00000040;
inline constexpr FLONG HOOK_STROKEANDFILLPATH = 0x00000080;
inline constexpr FLONG HOOK_LINETO = 0x00000100;
inline constexpr FLONG HOOK_COPYBITS = 0x00000400;

extern "C" {
// A bitmap of the given size and format. lWidth is the row stride in bytes. With pvBits
// the caller's memory is used as it is and stays the caller's; without it the engine
// allocates the rows (zeroed unless BMF_NOZEROINIT). Bottom-up unless BMF_TOPDOWN.
HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
// Ties a surface to the device whose PDEV the engine enabled, with the calls it hooks.
BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
// The engine will draw the page on this surface band by band.
BOOL EngMarkBandingSurface(HSURF hsurf);
BOOL EngDeleteSurface(HSURF hsurf);
SURFOBJ* EngLockSurface(HSURF hsurf);
void EngUnlockSurface(SURFOBJ* pso);
}

#pragma once
// Palettes and colour translations from a source surface's colours to the device's.
#include "platform/gdi/ddi_types.h"

struct XLATEOBJ {
    ULONG iUniq;
    FLONG flXlate;
    USHORT iSrcType;
    USHORT iDstType;
    // Entries of pulXlate: the translation of each index of an indexed source.
    ULONG cEntries;
    ULONG* pulXlate;
};

// flXlate
inline constexpr FLONG XO_TRIVIAL = 0x01;
inline constexpr FLONG XO_TABLE = 0x02;

// Palette modes (EngCreatePalette, iSrcType, iDstType). PAL_BGR colours hold blue in
// the low byte (0x00RRGGBB), PAL_RGB colours red (0x00BBGGRR).
inline constexpr ULONG PAL_INDEXED = 0x01;
inline constexpr ULONG PAL_BITFIELDS = 0x02;
inline constexpr ULONG PAL_RGB = 0x04;
inline constexpr ULONG PAL_BGR = 0x08;

// XLATEOBJ_cGetPalette
inline constexpr ULONG XO_SRCPALETTE = 1;
inline constexpr ULONG XO_DESTPALETTE = 2;

extern "C" {
// iMode PAL_INDEXED takes cColors colours from pulColors; PAL_BITFIELDS the three masks.
HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                          FLONG flBlue);
BOOL EngDeletePalette(HPALETTE hpal);
// The device colour of a source colour (an index or a packed colour).
ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
// Copies up to cPal entries of the source or destination palette to pPal and returns
// their number; without pPal, the palette's number of entries. 0 when it has none.
ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);
}

#pragma once
// Realized fonts: the font object, its metrics and its notional-to-device transform.
#include "platform/gdi/ddi_types.h"

using FWORD = SHORT;
using PTRDIFF = LONG;

struct FONTOBJ {
    ULONG iUniq;
    ULONG iFace;
    ULONG cxMax;
    FLONG flFontType;
    ULONG_PTR iTTUniq;
    ULONG_PTR iFile;
    SIZE sizLogResPpi;
    ULONG ulStyleSize;
    // Free for the driver: kept with the font object for as long as the font is realized.
    PVOID pvConsumer;
    PVOID pvProducer;
};

// flFontType
inline constexpr FLONG DEVICE_FONTTYPE = 0x0002;
inline constexpr FLONG TRUETYPE_FONTTYPE = 0x0004;
inline constexpr FLONG FO_SIM_BOLD = 0x2000;
inline constexpr FLONG FO_SIM_ITALIC = 0x4000;

// The leading part of a font's metrics; the names live after the record, at the
// dpwsz offsets counted from its start.
struct IFIMETRICS {
    ULONG cjThis;
    ULONG cjIfiExtra;
    PTRDIFF dpwszFamilyName;
    PTRDIFF dpwszStyleName;
    PTRDIFF dpwszFaceName;
    PTRDIFF dpwszUniqueName;
    PTRDIFF dpFontSim;
    LONG lEmbedId;
    LONG lItalicAngle;
    LONG lCharBias;
    PTRDIFF dpCharSets;
    BYTE jWinCharSet;
    BYTE jWinPitchAndFamily;
    USHORT usWinWeight;
    ULONG flInfo;
    USHORT fsSelection;
    USHORT fsType;
    FWORD fwdUnitsPerEm;
    FWORD fwdLowestPPEm;
    FWORD fwdWinAscender;
    FWORD fwdWinDescender;
};

// flInfo
inline constexpr ULONG FM_INFO_TECH_TRUETYPE = 0x00000001;
// fsType: the font's embedding rights.
inline constexpr USHORT FM_NO_EMBEDDING = 0x0002;
inline constexpr USHORT FM_READONLY_EMBED = 0x0004;
inline constexpr USHORT FM_EDITABLE_EMBED = 0x0008;
// fsSelection
inline constexpr USHORT FM_SEL_ITALIC = 0x0001;
inline constexpr USHORT FM_SEL_UNDERSCORE = 0x0002;
inline constexpr USHORT FM_SEL_STRIKEOUT = 0x0010;
inline constexpr USHORT FM_SEL_BOLD = 0x0020;
// jWinCharSet and jWinPitchAndFamily
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE FIXED_PITCH = 0x01;
inline constexpr BYTE VARIABLE_PITCH = 0x02;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;

struct XFORMOBJ {
    ULONG ulReserved;
};

// (x, y) maps to (x * eM11 + y * eM21 + eDx, x * eM12 + y * eM22 + eDy).
struct XFORML {
    FLOATL eM11;
    FLOATL eM12;
    FLOATL eM21;
    FLOATL eM22;
    FLOATL eDx;
    FLOATL eDy;
};

// XFORMOBJ_iGetXform
inline constexpr ULONG GX_IDENTITY = 0;
inline constexpr ULONG GX_OFFSET = 1;
inline constexpr ULONG GX_SCALE = 2;
inline constexpr ULONG GX_GENERAL = 3;
// XFORMOBJ_bApplyXform: POINTL to POINTL, forwards or backwards.
inline constexpr ULONG XF_LTOL = 0;
inline constexpr ULONG XF_INV_LTOL = 1;

// FONTOBJ_cGetGlyphs
inline constexpr ULONG FO_GLYPHBITS = 1;

extern "C" {
IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo);
// The notional-to-device transform of the font.
XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo);
// The glyph bits (a GLYPHBITS) of one glyph handle in *ppvGlyph; returns 1, or 0.
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
// The transform's complexity (GX_*), with its matrix in *pxform when given; DDI_ERROR
// when there is no transform.
ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
// Transforms cPoints POINTLs from pvIn to pvOut (XF_LTOL or XF_INV_LTOL).
BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);
}

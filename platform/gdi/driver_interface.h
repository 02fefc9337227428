/*
 * Defines the binary contract through which the engine loads and drives a printer graphics driver.
 * The engine binds the entry points by name and passes DrvEnableDriver a DRVENABLEDATA, through
 * which the driver hands over its table of hooks. An entry's index tells which PFN_Drv* signature
 * its address has. DrvEnablePDEV then describes the device in GDIINFO and DEVINFO and returns the
 * DHPDEV that later device calls take, while drawing hooks work on surfaces. Member order, widths
 * and index values are shared by both sides, so a change here has to match the drivers.
 */
#pragma once
// What a printer graphics driver and the engine exchange when the driver is enabled:
// the hook table, the device description (GDIINFO, DEVINFO), and the signatures of the
// driver's entry points and hooks.
#include "platform/gdi/brush_obj.h"
#include "platform/gdi/clip_obj.h"
#include "platform/gdi/devmode.h"
#include "platform/gdi/font_obj.h"
#include "platform/gdi/logfont.h"
#include "platform/gdi/path_obj.h"
#include "platform/gdi/str_obj.h"
#include "platform/gdi/surface_obj.h"
#include "platform/gdi/xlate_obj.h"

// A hook's address in the table, cast back to its PFN_Drv* type by the engine.
using PFN = void (*)();

// One hook of the table. iFunc alone determines the real type behind pfn, so an address must be
// cast back to the signature of that index before it is called; calling through another type is
// undefined.
struct DRVFN {
    ULONG iFunc;
    PFN pfn;
};

// Filled in by the driver: c is the number of DRVFN entries at pdrvfn. The array stays the
// driver's, so it has to remain valid while its entries are read.
struct DRVENABLEDATA {
    ULONG iDriverVersion;
    ULONG c;
    DRVFN* pdrvfn;
};

// The engine's version, and the lowest driver version it accepts.
inline constexpr ULONG DDI_DRIVER_VERSION_NT5 = 0x20000;

// DrvQueryDriverInfo
inline constexpr DWORD DRVQUERY_USERMODE = 1;

// Hook indices of the table.
inline constexpr ULONG INDEX_DrvEnablePDEV = 0;
inline constexpr ULONG INDEX_DrvCompletePDEV = 1;
inline constexpr ULONG INDEX_DrvDisablePDEV = 2;
inline constexpr ULONG INDEX_DrvEnableSurface = 3;
inline constexpr ULONG INDEX_DrvDisableSurface = 4;
// The indices are fixed numbers of the interface and not positions in this list. The gaps, such as
// 5 and 6 here, must stay, because renumbering would bind drivers' hooks to the wrong signatures.
inline constexpr ULONG INDEX_DrvResetPDEV = 7;
inline constexpr ULONG INDEX_DrvRealizeBrush = 12;
inline constexpr ULONG INDEX_DrvStrokePath = 14;
inline constexpr ULONG INDEX_DrvFillPath = 15;
inline constexpr ULONG INDEX_DrvStrokeAndFillPath = 16;
inline constexpr ULONG INDEX_DrvPaint = 17;
inline constexpr ULONG INDEX_DrvBitBlt = 18;
inline constexpr ULONG INDEX_DrvCopyBits = 19;
inline constexpr ULONG INDEX_DrvStretchBlt = 20;
inline constexpr ULONG INDEX_DrvTextOut = 23;
inline constexpr ULONG INDEX_DrvEscape = 24;
inline constexpr ULONG INDEX_DrvLineTo = 31;
inline constexpr ULONG INDEX_DrvSendPage = 32;
inline constexpr ULONG INDEX_DrvStartPage = 33;
inline constexpr ULONG INDEX_DrvEndDoc = 34;
inline constexpr ULONG INDEX_DrvStartDoc = 35;
// The banding pair lies far above the other hooks, so a lookup table indexed by iFunc needs
// INDEX_LAST slots and not one per constant listed.
inline constexpr ULONG INDEX_DrvStartBanding = 57;
inline constexpr ULONG INDEX_DrvNextBand = 58;
// One past the highest index the engine knows.
inline constexpr ULONG INDEX_LAST = 89;

// Fixed-point decimal with four places, as colour information is given.
using LDECI4 = LONG;

// Members are scaled by 10000, so a chromaticity of 0.3127 is stored as 3127.
struct CIECHROMA {
    LDECI4 x;
    LDECI4 y;
    LDECI4 Y;
};

struct COLORINFO {
    CIECHROMA Red;
    CIECHROMA Green;
    CIECHROMA Blue;
    CIECHROMA Cyan;
    CIECHROMA Magenta;
    CIECHROMA Yellow;
    CIECHROMA AlignmentWhite;
    LDECI4 RedGamma;
    LDECI4 GreenGamma;
    LDECI4 BlueGamma;
    LDECI4 MagentaInCyanDye;
    LDECI4 YellowInCyanDye;
    LDECI4 CyanInMagentaDye;
    LDECI4 YellowInMagentaDye;
    LDECI4 CyanInYellowDye;
    LDECI4 MagentaInYellowDye;
};
// Seven chromaticities of 12 bytes make 84, and the nine single values after them add 36, which
// gives 120. GDIINFO embeds this structure, so a change of size would move everything behind
// ciDevice.
static_assert(sizeof(COLORINFO) == 120);

// The device's capabilities as the engine keeps them.
struct GDIINFO {
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;
    ULONG ulVertSize;
    ULONG ulHorzRes;
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    ULONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    ULONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    // The 22 members before this one are 4 bytes wide, which puts it at 88.
    POINTL ptlPhysOffset;
    SIZEL szlPhysSize;
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    // The offset and size pairs take 16 bytes, ulNumPalReg 4 and ciDevice 120, so this member lies
    // at 88 + 140 = 228.
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
    ULONG xPanningAlignment;
    ULONG yPanningAlignment;
    ULONG cxHTPat;
    ULONG cyHTPat;
    // From here on the layout depends on the pointer width. The members before it end at 280, a
    // multiple of 8, so no padding is needed even with 64-bit pointers.
    LPBYTE pHTPatA;
    LPBYTE pHTPatB;
    LPBYTE pHTPatC;
    ULONG flShadeBlend;
    ULONG ulPhysicalPixelCharacteristics;
    ULONG ulPhysicalPixelGamma;
};
// The checked offsets lie before the pointers and so hold for both 32-bit and 64-bit builds; the
// total size differs between the two and isn't checked.
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88 && offsetof(GDIINFO, ulDevicePelsDPI) == 228);
static_assert(offsetof(GDIINFO, flHTFlags) == 244);

// A value for ulTechnology. The next three constants go into ulPrimaryOrder, ulHTPatternSize and
// ulHTOutputFormat; these select one choice and are not to be combined.
inline constexpr ULONG DT_RASPRINTER = 2;
inline constexpr ULONG PRIMARY_ORDER_CBA = 4;
inline constexpr ULONG HT_PATSIZE_SUPERCELL_M = 17;
inline constexpr ULONG HT_FORMAT_24BPP = 6;
// Bits for flHTFlags, which may be combined: both flags together give 0x102.
inline constexpr ULONG HT_FLAG_HAS_BLACK_DYE = 0x00000002;
inline constexpr ULONG HT_FLAG_OUTPUT_CMY = 0x00000100;

// The device's drawing capabilities and defaults.
struct DEVINFO {
    FLONG flGraphicsCaps;
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;
    ULONG iDitherFormat;
    // The two 16-bit members share one 32-bit slot.
    USHORT cxDither;
    USHORT cyDither;
    // A handle is a pointer type, so the size of DEVINFO also depends on the pointer width.
    // DrvEnablePDEV receives the size as cjDevInfo.
    HPALETTE hpalDefault;
    FLONG flGraphicsCaps2;
};

// A bit for flGraphicsCaps, not for flGraphicsCaps2.
inline constexpr FLONG GCAPS_HALFTONE = 0x00000010;

// Twelve 16-bit members without padding, hence 24 bytes. caSize carries the structure's own size;
// the last four members are signed because they adjust in both directions around zero.
struct COLORADJUSTMENT {
    WORD caSize;
    WORD caFlags;
    WORD caIlluminantIndex;
    WORD caRedGamma;
    WORD caGreenGamma;
    WORD caBlueGamma;
    WORD caReferenceBlack;
    WORD caReferenceWhite;
    SHORT caContrast;
    SHORT caBrightness;
    SHORT caColorfulness;
    SHORT caRedGreenTint;
};
static_assert(sizeof(COLORADJUSTMENT) == 24);

// DrvEndDoc
inline constexpr FLONG ED_ABORTDOC = 1;
// DrvEscape: whether an escape is supported (its number is the input's first 16 bits).
inline constexpr ULONG QUERYESCSUPPORT = 8;

// The driver's entry points, bound by name.
using PFN_DrvEnableDriver = BOOL (*)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
using PFN_DrvDisableDriver = void (*)();
using PFN_DrvQueryDriverInfo = BOOL (*)(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);

// The hooks, handed out in the table.
using PFN_DrvEnablePDEV = DHPDEV (*)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                                     ULONG cjCaps, GDIINFO* pGdiInfo, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                                     LPWSTR pwszDeviceName, HANDLE hDriver);
using PFN_DrvCompletePDEV = void (*)(DHPDEV dhpdev, HDEV hdev);
using PFN_DrvResetPDEV = BOOL (*)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
using PFN_DrvDisablePDEV = void (*)(DHPDEV dhpdev);
using PFN_DrvEnableSurface = HSURF (*)(DHPDEV dhpdev);
using PFN_DrvDisableSurface = void (*)(DHPDEV dhpdev);
using PFN_DrvStartDoc = BOOL (*)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
using PFN_DrvEndDoc = BOOL (*)(SURFOBJ* pso, FLONG fl);
using PFN_DrvStartPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvSendPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvStartBanding = BOOL (*)(SURFOBJ* pso, POINTL* pptl);
using PFN_DrvNextBand = BOOL (*)(SURFOBJ* pso, POINTL* pptl);
using PFN_DrvEscape = ULONG (*)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
using PFN_DrvBitBlt = BOOL (*)(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo,
                               POINTL* pptlBrush, ROP4 rop4);
using PFN_DrvStretchBlt = BOOL (*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                   XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                   RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);
using PFN_DrvCopyBits = BOOL (*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                 POINTL* pptlSrc);
using PFN_DrvLineTo = BOOL (*)(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                               RECTL* prclBounds, MIX mix);
using PFN_DrvPaint = BOOL (*)(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
using PFN_DrvStrokePath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
using PFN_DrvFillPath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                 MIX mix, FLONG flOptions);
using PFN_DrvStrokeAndFillPath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                          BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                          POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                     XLATEOBJ* pxlo, ULONG iHatch);
using PFN_DrvTextOut = BOOL (*)(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                                MIX mix);

#pragma once
// The job record: the 220-byte public DEVMODEW followed by the driver's 1288-byte private
// part, 1508 bytes in all. It is stored and exchanged byte for byte (printer data, the
// KM_STARTDOC packet, spool files), so every field sits at a fixed offset from the start
// of the record. Fields of the private part without a name of their own are kept by the
// settings model; this header names them by their offset.
#include <cstddef>

#include "platform/gdi/devmode.h"
#include "platform/win/types.h"

inline constexpr WORD kDevmodePublicSize = 220;
inline constexpr WORD kDevmodePrivateSize = 1288;
inline constexpr size_t kJobRecordSize = kDevmodePublicSize + kDevmodePrivateSize;
inline constexpr DWORD kPrivDevmodeSignature = 0x0212385B;

// Layout word (offset 252).
inline constexpr WORD kLayoutNormal = 0;
inline constexpr WORD kLayoutFitToPaper = 2;
inline constexpr WORD kLayoutPoster = 8;
inline constexpr WORD kLayoutFirstHalf = 0x100;
inline constexpr WORD kLayoutSecondHalf = 0x200;

// Job flags word (offset 254).
inline constexpr WORD kJobFlagLaidOutGeometry = 0x0002;

#pragma pack(push, 1)

// Eight words describing a page for the graphics engine.
struct PAGEGEOMETRY {
    WORD wWidthMM;
    WORD wHeightMM;
    WORD wPrintableWidth;  // dots
    WORD wPrintableHeight; // dots
    WORD wOffsetX;         // of the printable area, dots
    WORD wOffsetY;
    WORD wPhysicalWidth; // dots
    WORD wPhysicalHeight;
};

// The whole job record, public part included, so member offsets are record offsets.
struct PRIVDEVMODE {
    DEVMODEW dm;
    DWORD dwSignature;
    BYTE bPrivate224;
    WORD wPrintQuality; // 0 best, 1 normal, 2 draft
    WORD wMediaId;      // its high byte holds the page flags
    WORD wPrivate229;
    WORD wColorMode;
    WORD wCustomHeight; // 1/300 inch
    WORD wCustomWidth;
    WORD wToneSetting;
    BYTE bPrivate239;
    DWORD dwColorAdjust;
    WORD wPrivate244;
    WORD wTargetPaperSize;
    WORD wSecondTargetPaperSize;
    WORD wPrivate250;
    WORD wLayout;
    WORD wJobFlags;
    BYTE bNupCode;
    WORD wScale;
    WORD wWatermarkField259;
    BYTE bPrivate261;
    BYTE abPrivate262[2];
    DWORD dwTileMask; // bits 0 to 24, one per tile
    BYTE bPrivate268;
    WCHAR szWatermarkFont[32];
    WORD wWatermarkField333;
    DWORD dwWatermarkColor;
    WORD wWatermarkSize;
    WCHAR szWatermarkText[45];
    BYTE abPrivate431[420];
    DWORD dwAppFixBits;
    DWORD dwAppFixValue;
    WCHAR szAppModule[32];
    WORD wSheetState;
    DWORD dwBookletFit;
    BYTE bPrivate929;
    WORD wPrivate930;
    WORD wPosterSize; // tiles per side
    WORD wDuplexRequest;
    DWORD dwDeviceFonts; // non-zero allows device text
    WORD wTileDirection; // 1: upper and lower halves
    WORD wPrivate942;
    WORD wGdiXResolution;
    WORD wGdiYResolution;
    PAGEGEOMETRY pageGeometry; // layout 0
    WCHAR szDocName[256];
    WORD wLaidOutXResolution;
    WORD wLaidOutYResolution;
    PAGEGEOMETRY laidOutGeometry;
    WORD wXDpi;
    WORD wYDpi;
    DWORD dwPrivate1500;
    DWORD dwSignature2;
};

#pragma pack(pop)

static_assert(sizeof(DEVMODEW) == kDevmodePublicSize);
static_assert(sizeof(PAGEGEOMETRY) == 16);
static_assert(sizeof(PRIVDEVMODE) == kJobRecordSize);
static_assert(offsetof(PRIVDEVMODE, dwSignature) == 220 && offsetof(PRIVDEVMODE, wPrintQuality) == 225);
static_assert(offsetof(PRIVDEVMODE, dwColorAdjust) == 240 && offsetof(PRIVDEVMODE, wLayout) == 252);
static_assert(offsetof(PRIVDEVMODE, bNupCode) == 256 && offsetof(PRIVDEVMODE, dwTileMask) == 264);
static_assert(offsetof(PRIVDEVMODE, szWatermarkFont) == 269 && offsetof(PRIVDEVMODE, dwWatermarkColor) == 335);
static_assert(offsetof(PRIVDEVMODE, szWatermarkText) == 341 && offsetof(PRIVDEVMODE, dwAppFixBits) == 851);
static_assert(offsetof(PRIVDEVMODE, szAppModule) == 859 && offsetof(PRIVDEVMODE, wSheetState) == 923);
static_assert(offsetof(PRIVDEVMODE, wPosterSize) == 932 && offsetof(PRIVDEVMODE, dwDeviceFonts) == 936);
static_assert(offsetof(PRIVDEVMODE, wTileDirection) == 940 && offsetof(PRIVDEVMODE, wGdiXResolution) == 944);
static_assert(offsetof(PRIVDEVMODE, pageGeometry) == 948 && offsetof(PRIVDEVMODE, szDocName) == 964);
static_assert(offsetof(PRIVDEVMODE, wLaidOutXResolution) == 1476 && offsetof(PRIVDEVMODE, laidOutGeometry) == 1480);
static_assert(offsetof(PRIVDEVMODE, wXDpi) == 1496 && offsetof(PRIVDEVMODE, dwSignature2) == 1504);

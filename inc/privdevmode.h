#pragma once
// The job record: the 220-byte public DEVMODEW followed by the driver's 1288-byte private
// part, 1508 bytes in all. It is stored and exchanged byte for byte (the printer's default
// DEVMODE, the KM_STARTDOC packet, spool files), so every field sits at a fixed offset from
// the start of the record, packed, little-endian.
#include <cstddef>

#include "platform/gdi/devmode.h"
#include "platform/win/types.h"

inline constexpr WORD kDevmodePublicSize = 220;
inline constexpr WORD kDevmodePrivateSize = 1288;
inline constexpr size_t kJobRecordSize = kDevmodePublicSize + kDevmodePrivateSize;
inline constexpr DWORD kPrivDevmodeSignature = 0x0212385B;
inline constexpr WORD kDriverSpecVersion = 0x401;
inline constexpr WORD kDriverVersion = 0x4008;

// Layout codes (pdmLayout).
inline constexpr WORD kLayoutNormal = 0;
inline constexpr WORD kLayoutFitSmall = 1;
inline constexpr WORD kLayoutFitToPaper = 2;
inline constexpr WORD kLayoutBanner = 4;
inline constexpr WORD kLayoutPoster = 8;
inline constexpr WORD kLayoutPagesPerSheet = 16;
inline constexpr WORD kLayoutBooklet = 32;
inline constexpr WORD kLayoutScaled = 64;
inline constexpr WORD kLayoutCentred = 128;
inline constexpr WORD kLayoutFirstHalf = 0x100;
inline constexpr WORD kLayoutSecondHalf = 0x200;
inline constexpr WORD kLayoutGdiResolution = 2048;

// Bits of pdmFlags.
inline constexpr WORD kJobFlagLaidOutGeometry = 0x0002; // no margins: a normal page is laid out
inline constexpr WORD kJobFlagMirror = 0x0004;
inline constexpr WORD kJobFlagWatermark = 0x0010;
inline constexpr WORD kJobFlagEqualMargins = 0x4000;
inline constexpr WORD kJobFlagTurnLandscape = 0x8000;

#pragma pack(push, 1)

// The whole job record, public part included, so member offsets are record offsets.
// WCHAR[n] fields hold n characters with their terminator. A record starts on a 4-byte
// boundary, so the public part and every field at an even offset are naturally aligned;
// fields at odd offsets are reached by value or as bytes, never through a reference.
struct alignas(4) PRIVDEVMODE {
    DEVMODEW dm;
    DWORD pdmSignature;
    BYTE pdmReserved1;
    WORD pdmPrintQuality; // quality mode 0, 1, 2
    WORD pdmMediaType;    // capability media id
    WORD pdmOption9081;
    WORD pdmColorMode; // 0 colour, 1 greyscale, 8 second grey mode
    WORD pdmCustomHeight; // 300-dpi dots
    WORD pdmCustomWidth;
    WORD pdmReserved2;
    BYTE pdmReserved3;
    DWORD pdmLevels; // four 4-bit levels
    WORD pdmUnits;   // 0 millimetres, 1 inches
    WORD pdmTargetPaper;
    WORD pdmPaperSizeCopy;
    WORD pdmPaperSource;
    WORD pdmLayout;
    WORD pdmFlags;
    BYTE pdmNup; // bits 0-5 pages-per-sheet code, bits 6-7 page order
    WORD pdmScale;
    WORD pdmWatermarkFlags;
    BYTE pdmReserved4;
    WORD pdmReserved5;
    DWORD pdmTileMask; // bits 0 to 24, one per tile
    BYTE pdmReserved6;
    WCHAR pdmWatermarkFont[32];
    WORD pdmWatermarkStyle;
    DWORD pdmWatermarkColor; // 0x00BBGGRR
    WORD pdmWatermarkSize;   // points
    WCHAR pdmWatermarkText[255];
    DWORD pdmAppFixBits;
    DWORD pdmAppFixValue;
    WCHAR pdmAppModule[32];
    WORD pdmPageOrder;
    DWORD pdmBookletFit;
    BYTE pdmOptionsLevel;
    WORD pdmDryTime;    // bits 0-14 seconds, bit 15 use it
    WORD pdmPosterSize; // tiles per side; 6 the two-part split
    WORD pdmDuplex;     // 1 one-sided, 2 long edge, 3 short edge
    DWORD pdmUserModeText; // non-zero allows device text
    // The page geometry of the job, written by job preparation only.
    WORD pdmTileAxis; // 1: upper and lower halves
    WORD pdmPaperRemap;
    WORD pdmGdiXRes;
    WORD pdmGdiYRes;
    WORD pdmPrintableWidthMm; // physical page
    WORD pdmPrintableHeightMm;
    WORD pdmPrintableWidth; // dots
    WORD pdmPrintableHeight;
    WORD pdmLeftMargin;
    WORD pdmTopMargin;
    WORD pdmPageWidth;
    WORD pdmPageHeight;
    WCHAR pdmDocName[256];
    WORD pdmLogXRes; // logical page
    WORD pdmLogYRes;
    WORD pdmLogPrintableWidthMm;
    WORD pdmLogPrintableHeightMm;
    WORD pdmLogPrintableWidth;
    WORD pdmLogPrintableHeight;
    WORD pdmLogLeftMargin;
    WORD pdmLogTopMargin;
    WORD pdmLogPageWidth;
    WORD pdmLogPageHeight;
    WORD pdmXRes; // device resolution, dpi
    WORD pdmYRes;
    DWORD pdmQuickSetMarker;
    DWORD pdmEndSignature;
};

#pragma pack(pop)

static_assert(sizeof(DEVMODEW) == kDevmodePublicSize);
static_assert(sizeof(PRIVDEVMODE) == kJobRecordSize);
#define QX_PDM_AT(field, offset) static_assert(offsetof(PRIVDEVMODE, field) == (offset))
QX_PDM_AT(pdmSignature, 220);
QX_PDM_AT(pdmReserved1, 224);
QX_PDM_AT(pdmPrintQuality, 225);
QX_PDM_AT(pdmMediaType, 227);
QX_PDM_AT(pdmOption9081, 229);
QX_PDM_AT(pdmColorMode, 231);
QX_PDM_AT(pdmCustomHeight, 233);
QX_PDM_AT(pdmCustomWidth, 235);
QX_PDM_AT(pdmReserved2, 237);
QX_PDM_AT(pdmReserved3, 239);
QX_PDM_AT(pdmLevels, 240);
QX_PDM_AT(pdmUnits, 244);
QX_PDM_AT(pdmTargetPaper, 246);
QX_PDM_AT(pdmPaperSizeCopy, 248);
QX_PDM_AT(pdmPaperSource, 250);
QX_PDM_AT(pdmLayout, 252);
QX_PDM_AT(pdmFlags, 254);
QX_PDM_AT(pdmNup, 256);
QX_PDM_AT(pdmScale, 257);
QX_PDM_AT(pdmWatermarkFlags, 259);
QX_PDM_AT(pdmReserved4, 261);
QX_PDM_AT(pdmReserved5, 262);
QX_PDM_AT(pdmTileMask, 264);
QX_PDM_AT(pdmReserved6, 268);
QX_PDM_AT(pdmWatermarkFont, 269);
QX_PDM_AT(pdmWatermarkStyle, 333);
QX_PDM_AT(pdmWatermarkColor, 335);
QX_PDM_AT(pdmWatermarkSize, 339);
QX_PDM_AT(pdmWatermarkText, 341);
QX_PDM_AT(pdmAppFixBits, 851);
QX_PDM_AT(pdmAppFixValue, 855);
QX_PDM_AT(pdmAppModule, 859);
QX_PDM_AT(pdmPageOrder, 923);
QX_PDM_AT(pdmBookletFit, 925);
QX_PDM_AT(pdmOptionsLevel, 929);
QX_PDM_AT(pdmDryTime, 930);
QX_PDM_AT(pdmPosterSize, 932);
QX_PDM_AT(pdmDuplex, 934);
QX_PDM_AT(pdmUserModeText, 936);
QX_PDM_AT(pdmTileAxis, 940);
QX_PDM_AT(pdmPaperRemap, 942);
QX_PDM_AT(pdmGdiXRes, 944);
QX_PDM_AT(pdmGdiYRes, 946);
QX_PDM_AT(pdmPrintableWidthMm, 948);
QX_PDM_AT(pdmPrintableHeightMm, 950);
QX_PDM_AT(pdmPrintableWidth, 952);
QX_PDM_AT(pdmPrintableHeight, 954);
QX_PDM_AT(pdmLeftMargin, 956);
QX_PDM_AT(pdmTopMargin, 958);
QX_PDM_AT(pdmPageWidth, 960);
QX_PDM_AT(pdmPageHeight, 962);
QX_PDM_AT(pdmDocName, 964);
QX_PDM_AT(pdmLogXRes, 1476);
QX_PDM_AT(pdmLogYRes, 1478);
QX_PDM_AT(pdmLogPrintableWidthMm, 1480);
QX_PDM_AT(pdmLogPrintableHeightMm, 1482);
QX_PDM_AT(pdmLogPrintableWidth, 1484);
QX_PDM_AT(pdmLogPrintableHeight, 1486);
QX_PDM_AT(pdmLogLeftMargin, 1488);
QX_PDM_AT(pdmLogTopMargin, 1490);
QX_PDM_AT(pdmLogPageWidth, 1492);
QX_PDM_AT(pdmLogPageHeight, 1494);
QX_PDM_AT(pdmXRes, 1496);
QX_PDM_AT(pdmYRes, 1498);
QX_PDM_AT(pdmQuickSetMarker, 1500);
QX_PDM_AT(pdmEndSignature, 1504);
#undef QX_PDM_AT

// The eight words of the physical page (948..962) and of the logical page (1480..1494), in
// the same order, as one value.
struct PAGEGEOMETRY {
    WORD wWidthMM; // printable width, millimetres
    WORD wHeightMM;
    WORD wPrintableWidth; // dots
    WORD wPrintableHeight;
    WORD wOffsetX; // left and top margin, dots
    WORD wOffsetY;
    WORD wPhysicalWidth; // dots
    WORD wPhysicalHeight;
};
static_assert(sizeof(PAGEGEOMETRY) == 16);

inline PAGEGEOMETRY PhysicalPageOf(const PRIVDEVMODE& record)
{
    return {record.pdmPrintableWidthMm, record.pdmPrintableHeightMm, record.pdmPrintableWidth,
            record.pdmPrintableHeight,  record.pdmLeftMargin,        record.pdmTopMargin,
            record.pdmPageWidth,        record.pdmPageHeight};
}

inline PAGEGEOMETRY LogicalPageOf(const PRIVDEVMODE& record)
{
    return {record.pdmLogPrintableWidthMm, record.pdmLogPrintableHeightMm, record.pdmLogPrintableWidth,
            record.pdmLogPrintableHeight,  record.pdmLogLeftMargin,        record.pdmLogTopMargin,
            record.pdmLogPageWidth,        record.pdmLogPageHeight};
}

inline void SetLogicalPage(PRIVDEVMODE& record, const PAGEGEOMETRY& page)
{
    record.pdmLogPrintableWidthMm = page.wWidthMM;
    record.pdmLogPrintableHeightMm = page.wHeightMM;
    record.pdmLogPrintableWidth = page.wPrintableWidth;
    record.pdmLogPrintableHeight = page.wPrintableHeight;
    record.pdmLogLeftMargin = page.wOffsetX;
    record.pdmLogTopMargin = page.wOffsetY;
    record.pdmLogPageWidth = page.wPhysicalWidth;
    record.pdmLogPageHeight = page.wPhysicalHeight;
}

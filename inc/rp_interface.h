#pragma once
// The external renderer's interface: the records and entry points that QELTAR24 (the 24-bit
// raster-operation renderer) and the render engine's adapters share. The engine loads the
// module by name, calls RPGetCapabilities and reaches every drawing entry through the table.
//
// Every entry takes the job's DeviceContext first and draws into its colour band bitmap
// (pColourBand: three 8-bit planes per row, red, green, blue). Colours are 0x00BBGGRR; the
// low byte goes to plane 0. ROP3 codes travel in the low byte of their argument; 16-bit
// values in the low half of 32-bit arguments. Statuses are 16-bit values widened to int32_t.
//
// The records that once held 32-bit addresses (the table, the realized brush, the logical
// brush) are native structs here; the colour record and the span and line records hold no
// address and keep their fixed layouts.
#include "inc/cpp_bitmap.h"
#include "platform/win/types.h"

struct DeviceContext;

// The render subsystem's status for an operation the renderer does not do.
inline constexpr int32_t kRPUnsupported = -1622;

// Brush styles of the logical and the realized brush.
inline constexpr WORD kRPBrushSolid = 0;
inline constexpr WORD kRPBrushHatched = 2;
inline constexpr WORD kRPBrushPattern = 3;

// The logical brush handed to RPRealizeBrush. For a pattern brush pPatternBitmap describes
// the pattern bitmap (1 bit per pixel in 1 or 3 planes, or 8 bits per pixel in 1 or 3 planes);
// the other styles leave it null.
struct RPLogBrush {
    WORD wStyle;   // kRPBrush*
    DWORD dwColour; // 0x00BBGGRR; for a one-bit pattern the colour of its 1 bits
    WORD wHatch;   // hatch index 0-5 of a hatched brush
    const BITMAP_DESC* pPatternBitmap;
};

// The kept copy of a one-bit pattern bitmap: this 14-byte header, then wWidthBytes × wHeight
// bytes of bits, most significant bit leftmost.
#pragma pack(push, 1)
struct RPMonoPattern {
    DWORD dwColourOne;  // colour of the 1 bits at realization
    DWORD dwColourZero; // colour of the 0 bits at realization
    WORD wWidth;
    WORD wHeight;
    WORD wWidthBytes;
};
#pragma pack(pop)
static_assert(sizeof(RPMonoPattern) == 14);

// A realized brush, made by RPRealizeBrush in memory the caller provides. It owns its
// pattern memory and its one-bit copy until it is released (RPRealizeBrush with the brush as
// the second argument and a null output), which also sets the pattern size to 0 × 0.
struct RPBrush {
    WORD wStyle;
    DWORD dwColour;
    WORD wHatch;
    DWORD dwBackground;
    int16_t xOrigin;
    int16_t yOrigin;
    int16_t cxPattern; // 0 × 0 for a brush without a pattern
    int16_t cyPattern;
    // cyPattern rows, each three planes (red, green, blue) of cxPattern bytes.
    BYTE* pPattern;
    RPMonoPattern* pMono; // a brush made from a one-bit bitmap, else null
};

// What RPRealizeBrush answers when both record arguments are null: the size of the record
// the caller keeps for a realized brush.
inline constexpr int32_t kRPBrushSize = static_cast<int32_t>(sizeof(RPBrush));

// The colour record of RPBitBlt, one record for the renderer and the engine's adapter: the
// background mode, then the colours a one-bit source (or a glyph) takes for its 0 bits
// (foreground) and its 1 bits (background). Never read past its 10 bytes. A glyph drawn with
// ROP3 0xE2 takes the brush where its bits are 1 with foreground 0x000000 and background
// 0xFFFFFF.
#pragma pack(push, 1)
struct RPColours {
    WORD wBkMode;
    DWORD dwForeground;
    DWORD dwBackground;
};
#pragma pack(pop)
static_assert(sizeof(RPColours) == 10);

// A line segment in run-slice form, as the render engine sets it up.
#pragma pack(push, 1)
struct RPLineSegment {
    int16_t x1, y1;         // first pixel
    int16_t x2, y2;         // last pixel
    int16_t xStep, yStep;   // move after each pixel inside a run
    int16_t xSlice, ySlice; // extra move at the end of a run
    int16_t nInitialError;
    int16_t nErrorDown;     // added after a run that took the extra pixel
    int16_t nErrorUp;       // added after a run of the plain length
    int16_t nFirstRun;      // counts, read as unsigned
    int16_t nLastRun;
    int16_t nRuns;
    int16_t nRunLength;
};
#pragma pack(pop)
static_assert(sizeof(RPLineSegment) == 30);

// The most pixels a line segment may claim, each whole run counted at its longer length: a line
// between 16-bit coordinates has at most 65536, which that at most doubles. A segment claiming
// more is a malformed record, whose walk would pile pixels on a band edge for minutes.
inline constexpr int64_t kRPMostLinePixels = int64_t{2} << 16;

// Whether a segment's counts, read as unsigned as the renderer reads them, claim no more.
constexpr bool RPLineCountsFit(int16_t firstRun, int16_t runs, int16_t runLength, int16_t lastRun)
{
    const auto count = [](int16_t v) { return int64_t{static_cast<uint16_t>(v)}; };
    return count(firstRun) + count(runs) * (count(runLength) + 1) + count(lastRun) <= kRPMostLinePixels;
}

// One span of RPFillScanRows; spans lie 36 bytes apart. The end column is not drawn.
#pragma pack(push, 1)
struct RPSpan {
    int16_t nRow;
    int16_t nFirst;
    int16_t nEnd;
    BYTE abCaller[30]; // filled by the caller, not read
};
#pragma pack(pop)
static_assert(sizeof(RPSpan) == 36);

// Entry points. Arguments documented as "not used" are kept so that the table's shape stays.
//
// RPRealizeBrush: with a null output, both record arguments null → kRPBrushSize; else `brush`
// is an RPBrush to release → 0. With an output, `brush` is an RPLogBrush realized into it
// with origin (x low 16 bits, y high 16 bits), scales and background → kRPBrushSize, or 0
// when it cannot be realized.
using RPRealizeBrushFn = int32_t (*)(DeviceContext* dc, void* brush, RPBrush* out, DWORD origin, DWORD xScale,
                                     DWORD yScale, DWORD textColour, DWORD bkColour);
// RPPixel: 0, or kRPUnsupported for a ROP3 outside the sixteen P/D codes.
using RPPixelFn = int32_t (*)(DeviceContext* dc, const BITMAP_DESC* band, int32_t x, int32_t y, DWORD colour,
                              DWORD rop3);
// RPDrawLine: a solid line under one of the sixteen P/D codes → 0.
using RPDrawLineFn = int32_t (*)(DeviceContext* dc, const BITMAP_DESC* band, const RPLineSegment* segment,
                                 DWORD unused1, DWORD unused2, DWORD rop3, DWORD colour);
// RPFillScanRows: `count` spans filled with the brush (black without one) → 0.
using RPFillScanRowsFn = int32_t (*)(DeviceContext* dc, const BITMAP_DESC* band, int32_t count,
                                     const RPSpan* spans, const RPBrush* brush, DWORD unused1, DWORD unused2,
                                     DWORD rop3);
// RPBitBlt: width × height at (x, y) of the band under any ROP3 with the source (null for
// codes that do not use it) and the brush (null: the solid foreground). `colourTable` holds
// `colourCount` entries of blue, green, red for 1-, 4- and 8-bit sources; `firstBit` is the
// bit offset of a one-bit source's rows. A brush made from a one-bit bitmap is redrawn in the
// call's colours (foreground for its 1 bits) before use. → 0, or 1 when it cannot start.
using RPBitBltFn = int32_t (*)(DeviceContext* dc, const BITMAP_DESC* band, int32_t x, int32_t y, int32_t width,
                               int32_t height, const BITMAP_DESC* source, DWORD rop3, const RPBrush* brush,
                               const RPColours* colours, DWORD colourCount, const BYTE* colourTable,
                               int32_t firstBit);
// RPStretchDIBits: does nothing → 1.
using RPStretchDIBitsFn = int32_t (*)();

// The table RPGetCapabilities fills: a native struct with real entry addresses.
struct RPCapabilities {
    BYTE bFlags; // 0; no flag is defined
    RPRealizeBrushFn pfnRealizeBrush;
    RPPixelFn pfnPixel;
    RPDrawLineFn pfnDrawLine;
    RPFillScanRowsFn pfnFillScanRows;
    RPBitBltFn pfnBitBlt;
    RPStretchDIBitsFn pfnStretchDIBits;
};

using RPGetCapabilitiesFn = RPCapabilities* (*)(RPCapabilities* table);

// The exports of QELTAR24; only RPGetCapabilities is looked up by name. The module hides
// everything else.
#define RP_EXPORT __attribute__((visibility("default")))
extern "C" {
RP_EXPORT RPCapabilities* RPGetCapabilities(RPCapabilities* table);
RP_EXPORT int32_t RPRealizeBrush(DeviceContext* dc, void* brush, RPBrush* out, DWORD origin, DWORD xScale,
                                 DWORD yScale, DWORD textColour, DWORD bkColour);
RP_EXPORT int32_t RPPixel(DeviceContext* dc, const BITMAP_DESC* band, int32_t x, int32_t y, DWORD colour,
                          DWORD rop3);
RP_EXPORT int32_t RPDrawLine(DeviceContext* dc, const BITMAP_DESC* band, const RPLineSegment* segment,
                             DWORD unused1, DWORD unused2, DWORD rop3, DWORD colour);
RP_EXPORT int32_t RPFillScanRows(DeviceContext* dc, const BITMAP_DESC* band, int32_t count, const RPSpan* spans,
                                 const RPBrush* brush, DWORD unused1, DWORD unused2, DWORD rop3);
RP_EXPORT int32_t RPBitBlt(DeviceContext* dc, const BITMAP_DESC* band, int32_t x, int32_t y, int32_t width,
                           int32_t height, const BITMAP_DESC* source, DWORD rop3, const RPBrush* brush,
                           const RPColours* colours, DWORD colourCount, const BYTE* colourTable, int32_t firstBit);
RP_EXPORT int32_t RPStretchDIBits();
RP_EXPORT void MODULE();
}

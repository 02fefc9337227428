#pragma once
// The back end's drawing interface in the style of 16-bit printer drivers: every drawing
// call of a job ends in Output (lines, polygons, rectangles, scanlines) or
// StretchDIBitsWin16 (images), which classify it in the scan pass and mark it otherwise.
#include "ddi/draw/objects.h"
#include "platform/win/dib.h"
#include "render/rpl_format.h"

namespace ddi::draw {

// Output styles.
inline constexpr WORD kStyleScanlines = 4;
inline constexpr WORD kStyleRectangle = 6;
inline constexpr WORD kStylePolyline = 18;
inline constexpr WORD kStyleWindingPolygon = 20;
inline constexpr WORD kStyleAlternatePolygon = 22;
inline constexpr WORD kStyleScanBegin = 80;
inline constexpr WORD kStyleScanEnd = 81;
inline constexpr WORD kStyleWidePolyline = 999;

// Non-zero for success (1 when nothing had to be drawn), 0 for failure.
WORD Output(DeviceContext* dc, WORD style, WORD count, KVPOINT* points, DDIPen* pen, DDIBrush* brush,
            DRAWMODE* drawMode, KVRECT* clip, const _tagKVPENSTYLE* penStyle);

// The destination height on success, 0 when nothing was drawn or on failure, 0xFFFF for a
// negative extent. `flag` non-zero keeps the image out of the image accumulator.
WORD StretchDIBitsWin16(DeviceContext* dc, WORD get, SHORT destX, SHORT destY, SHORT destWidth, SHORT destHeight,
                        WORD srcX, WORD srcY, WORD srcWidth, WORD srcHeight, const void* bits,
                        const BITMAPINFO* info, INT* translate, DWORD rop3, DDIBrush* brush, DRAWMODE* drawMode,
                        KVRECT* clip, LONG flag);

// Enters the colour into the page palette when the job keeps one; returns it unchanged.
DWORD ColorInfo(DeviceContext* dc, DWORD colour, DWORD* physical);

} // namespace ddi::draw

#pragma once
// The graphics engine's drawing calls, as the unpackers rebuilt them, mapped onto the 16-bit
// drawing interface: coordinates clamped to 16 bits, paths flattened, and every call
// repeated once per clip rectangle. Each returns 1 for success and 0 for failure.
#include <optional>

#include "ddi/draw/records.h"
#include "inc/device_context.h"

namespace ddi::draw {

BOOL MapStrokePath(DeviceContext* dc, const PathRecord& path, const ClipRecord* clip, const KMBrush* brush,
                   const LineAttrs* attrs, DWORD mix);
BOOL MapFillPath(DeviceContext* dc, const PathRecord& path, const ClipRecord* clip, const KMBrush* brush, DWORD mix,
                 DWORD options);
BOOL MapPath(DeviceContext* dc, const PathRecord& path, const ClipRecord* clip, const KMBrush* stroke,
             const LineAttrs* attrs, const KMBrush* fill, DWORD mix, DWORD options);
BOOL MapLineTo(DeviceContext* dc, const ClipRecord* clip, const KMBrush* brush, LONG x1, LONG y1, LONG x2, LONG y2,
               DWORD mix);
BOOL MapPaint(DeviceContext* dc, const ClipRecord* clip, const KMBrush* brush, DWORD mix);

BOOL MapBitBlt(DeviceContext* dc, KMSurface* source, const ClipRecord* clip, const std::optional<Rect32>& target,
               const std::optional<Point32>& sourcePoint, const KMBrush* brush, DWORD rop4, DWORD imageFlag);
BOOL MapStretchBlt(DeviceContext* dc, KMSurface* source, const ClipRecord* clip, const std::optional<Rect32>& target,
                   const std::optional<Rect32>& sourceRect);
BOOL MapCopyBits(DeviceContext* dc, KMSurface* source, const ClipRecord* clip, const std::optional<Rect32>& target,
                 const std::optional<Point32>& sourcePoint);

// 32-bit codes of the foreground and background ternary operations of a ROP4.
DWORD DDIRop3Code(DWORD rop4);
DWORD DDIRop3BackgroundCode(DWORD rop4);

} // namespace ddi::draw

#pragma once
// Pixels, solid lines and span lists drawn into the colour band with the sixteen P/D codes.
#include <cstdint>

#include "inc/rp_interface.h"

namespace qx::render24 {

inline constexpr int32_t kNoBand = -16;

// 0; kRPUnsupported for a code outside the sixteen; kNoBand without a usable band. A pixel
// outside the band is not drawn.
int32_t DrawPixel(DeviceContext* dc, int x, int y, uint32_t colour, uint8_t code);

// Walks the segment run by run; columns are kept inside the band, rows inside it too.
void DrawLine(DeviceContext* dc, const RPLineSegment& segment, uint32_t colour, uint8_t code);

// Fills each span from its first column up to its end column, in its row, with the brush's
// pattern, the brush's colour or black.
void FillSpans(DeviceContext* dc, const RPSpan* spans, int count, const RPBrush* brush, uint8_t code);

} // namespace qx::render24

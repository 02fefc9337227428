#pragma once
// Arithmetic of the bitmap-font text: turning advances by an escapement, the clip test of a
// glyph, and scaling 1-bit glyph bitmaps by two or by half per axis.
#include "render/rpl_format.h"

namespace qx::render {

// value × sin(angle), the angle in tenths of a degree (any sign), rounded.
SHORT RBSinScale(SHORT value, SHORT angle);
// value × cos(angle).
SHORT RBCosScale(SHORT value, SHORT angle);

// 0 when both corner pixels (first and last, inclusive) lie inside `clip`, else 1.
int RBRectOutside(const KVPOINT& first, const KVPOINT& last, const KVRECT& clip);

// Per-axis factor of RBGlyphScale: 1 doubles, -1 halves, 0 keeps.
inline WORD RBScaledExtent(WORD extent, int factor)
{
    return factor > 0 ? static_cast<WORD>(extent * 2) : factor < 0 ? static_cast<WORD>((extent + 1) / 2) : extent;
}

// Scales a 1-bit glyph of width × height pixels. Doubling repeats every bit or row; halving
// keeps a pixel set when either of its pair is set (columns) or takes every second row.
// `destination` holds RBScaledExtent(height, yFactor) rows of `destinationRowBytes`.
void RBGlyphScale(BYTE* destination, const BYTE* source, WORD width, WORD height, WORD destinationRowBytes,
                  WORD sourceRowBytes, int xFactor, int yFactor);

} // namespace qx::render

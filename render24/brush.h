#pragma once
// Brush realization: solid, hatched and pattern brushes turned into the pattern memory that
// bit-block transfers and span fills read, and released again.
#include <cstdint>

#include "inc/rp_interface.h"

namespace qx::render24 {

// A position within a pattern of `period` pixels: value mod period, never negative.
inline int Wrap(int value, int period)
{
    const int rest = value % period;
    return rest < 0 ? rest + period : rest;
}

// The one-bit hatch cell `hatch` (0-5) of height × width pixels, rows of width / 8 bytes,
// most significant bit leftmost, into cell (at least height × width / 8 bytes). False for
// an index outside 0-5 or a size other than 8 × 8, 8 × 16, 16 × 16, 16 × 32 and 32 × 32.
bool HatchBits(int hatch, int height, int width, uint8_t* cell);

// Bits of width × height pixels, rows widthBytes apart, into pattern memory, each pixel
// repeated xScale times across and each row yScale times down: 1 bits take `one`, 0 bits
// `zero`.
void ExpandMonoPattern(const uint8_t* bits, int widthBytes, int width, int height, int xScale, int yScale,
                       uint32_t one, uint32_t zero, uint8_t* pattern);

// kRPBrushSize when realized; 0 when the brush cannot be (its output is then a brush without
// a pattern).
int32_t RealizeBrush(DeviceContext* dc, const RPLogBrush* logBrush, RPBrush* out, uint32_t origin, int xScale,
                     int yScale, uint32_t background);

// Gives back the brush's pattern memory and one-bit copy; its pattern size becomes 0 × 0.
void ReleaseBrush(DeviceContext* dc, RPBrush* brush);

// Redraws a brush made from a one-bit bitmap in `one` and `zero` when it was last drawn in
// other colours.
void FollowMonoColours(const RPBrush& brush, uint32_t one, uint32_t zero);

} // namespace qx::render24

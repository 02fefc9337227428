#pragma once
// The sixteen raster operations of pixels, lines and spans: pattern (the drawing colour)
// against destination, byte by byte. Here 0x5A is the absolute difference of the two bytes,
// where the row operations use the exclusive or.
#include <cstdint>
#include <optional>

namespace qx::render24 {

// The function of one P/D code; none for a code that is not one of the sixteen.
using PdOp = uint8_t (*)(uint8_t dest, uint8_t pattern);
std::optional<PdOp> PdRop(uint8_t code);

// A code's function applied to the three planes of one pixel.
inline void ApplyPd(PdOp op, uint8_t* const (&planes)[3], int column, const uint8_t (&colour)[3])
{
    for (int k = 0; k < 3; ++k)
        planes[k][column] = op(planes[k][column], colour[k]);
}

} // namespace qx::render24

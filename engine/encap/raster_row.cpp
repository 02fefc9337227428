/*
 * Mirrors a raster row in place and counts its set bits.
 */
#include "engine/encap/raster_row.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace qx::encap {
namespace {

BYTE ReverseBits(BYTE value)
{
    value = static_cast<BYTE>((value & 0xF0) >> 4 | (value & 0x0F) << 4);
    value = static_cast<BYTE>((value & 0xCC) >> 2 | (value & 0x33) << 2);
    return static_cast<BYTE>((value & 0xAA) >> 1 | (value & 0x55) << 1);
}

} // namespace

void MirrorRasterRow(std::span<BYTE> row)
{
    // Both steps are needed to mirror the dots: 01 02 becomes 02 01 by bytes, then 40 80 once the
    // bits in each byte are turned round.
    std::ranges::reverse(row);
    std::ranges::transform(row, row.begin(), ReverseBits);
}

int CountDots(std::span<const BYTE> bytes)
{
    return std::accumulate(bytes.begin(), bytes.end(), 0, [](int sum, BYTE b) { return sum + std::popcount(b); });
}

} // namespace qx::encap

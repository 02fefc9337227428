#pragma once
// Pieces the row encoders share.
#include "platform/win/types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

namespace qx::raster {

// The arguments every encoder checks before it writes a byte.
inline bool EncoderArgumentsFit(size_t rowLength, size_t seedLength, size_t outputLength, size_t bound)
{
    return rowLength <= static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2) &&
           seedLength >= rowLength && outputLength >= bound;
}

// Number of bytes equal to row[at] from `at` on.
inline size_t RunLength(std::span<const BYTE> row, size_t at)
{
    size_t end = at + 1;
    while (end < row.size() && row[end] == row[at])
        ++end;
    return end - at;
}

// First index from `at` on where the row differs from its seed, or the row length. Unchanged
// stretches are long (blank paper, rows repeated): they are passed a word at a time.
inline size_t SkipUnchanged(std::span<const BYTE> row, std::span<const BYTE> seed, size_t at)
{
    for (; at + 8 <= row.size(); at += 8) {
        uint64_t own = 0;
        uint64_t before = 0;
        std::memcpy(&own, row.data() + at, sizeof own);
        std::memcpy(&before, seed.data() + at, sizeof before);
        if (own != before)
            break;
    }
    while (at < row.size() && row[at] == seed[at])
        ++at;
    return at;
}

// A count that overflows its control-byte field: bytes of 255 while at least 255 remains,
// then the remainder. Returns the bytes written.
inline size_t WriteExtension(BYTE* out, size_t value)
{
    size_t written = 0;
    for (; value >= 255; value -= 255)
        out[written++] = 255;
    out[written++] = static_cast<BYTE>(value);
    return written;
}

} // namespace qx::raster

#pragma once
// Row encoders of the PCL raster compression methods 2 (PackBits), 3 (delta row) and 9
// (replacement delta row). They are pure: the caller owns the row, its seed row (the row
// the printer holds for the plane) and the output area, so nothing is allocated per row.
// Data that does not compress falls back to the method's literal items, the uncompressed
// form inside each method; the encoded size never exceeds the bound of its method.
#include "platform/win/types.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Returned when the output area is smaller than the bound, the seed is shorter than the
// row, or the row is too long to count in 32 bits.
inline constexpr int32_t kCompressBadArgument = -4;

// Largest encoded size of a row of `length` bytes. Each stays within 2 × length, the output
// area the encapsulator keeps per plane row.
constexpr size_t CompressMode2Bound(size_t length) { return length + (length + 127) / 128; }
constexpr size_t CompressMode3Bound(size_t length) { return length + (length + 7) / 8; }
constexpr size_t CompressMode9Bound(size_t length) { return length + (length + 2) / 3; }

// Each returns the encoded byte count (0 for a row with nothing to send) or kCompressBadArgument.
int32_t CompressMode2(std::span<const BYTE> row, std::span<BYTE> output);
int32_t CompressMode3(std::span<const BYTE> row, std::span<const BYTE> seed, std::span<BYTE> output);
int32_t CompressMode9(std::span<const BYTE> row, std::span<const BYTE> seed, std::span<BYTE> output);

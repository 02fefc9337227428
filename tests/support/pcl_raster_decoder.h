#pragma once
// Reads PCL raster rows back: what a printer makes of one compressed row of a plane.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace qx::test {

// Compressed data a printer could not take as it is: an unknown method, a command cut
// short, or bytes that land past the end of the row.
struct RasterDecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Applies one row compressed with method 2, 3 or 9 to the seed row (the plane's previous
// row as the printer holds it) and returns the new row, as long as the seed.
std::vector<uint8_t> DecodeRasterRow(int method, std::span<const uint8_t> data, std::span<const uint8_t> seed);

// The same in place: `row` holds the seed and becomes the new row (part-way on an error).
void ApplyRasterRow(int method, std::span<const uint8_t> data, std::span<uint8_t> row);

} // namespace qx::test

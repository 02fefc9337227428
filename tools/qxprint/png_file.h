#pragma once
// A PNG written whole or not at all: under a temporary name beside its final one, every
// write and the close checked, then renamed into place. A file cut short (a full disk) is
// removed and reported, never left under the final name.
#include <cstdint>
#include <filesystem>
#include <functional>

namespace qx::print {

// Row y of the picture, width * channels bytes.
using PngRowSource = std::function<const uint8_t*(uint32_t y)>;

// Writes an 8-bit grey or RGB PNG (channels 1 or 3). Throws ImageError.
void WritePngFile(const std::filesystem::path& path, uint32_t width, uint32_t height, int channels,
                  const PngRowSource& row);

} // namespace qx::print

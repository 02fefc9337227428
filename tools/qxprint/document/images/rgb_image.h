#pragma once
// An 8-bit RGB image read from a PNG, PPM or PGM file, with the limits the print host
// accepts.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace qx::print {

inline constexpr uint32_t kMaxImageSide = 20000;
inline constexpr uint64_t kMaxImagePixels = 100'000'000;

// A file that is not a readable image, or one beyond the limits.
struct ImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb; // rows top down, three bytes a pixel

    const uint8_t* Pixel(uint32_t x, uint32_t y) const { return rgb.data() + (size_t{y} * width + x) * 3; }
};

// Throws ImageError when the size is zero or past the limits.
void CheckImageSize(uint64_t width, uint64_t height);

// PNG by its signature, otherwise a PPM or PGM, binary or plain (maximum value 255 or less).
RgbImage ReadImage(const std::filesystem::path& path);
RgbImage ReadPpm(const std::filesystem::path& path);
RgbImage ReadPng(const std::filesystem::path& path);

void WritePpm(const std::filesystem::path& path, const RgbImage& image);
// Writes an 8-bit grey or RGB PNG (channels 1 or 3) whole (WritePngFile), or throws ImageError.
void WritePng(const std::filesystem::path& path, uint32_t width, uint32_t height, int channels,
              const std::vector<uint8_t>& pixels);

} // namespace qx::print

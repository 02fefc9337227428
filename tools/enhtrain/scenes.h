#pragma once
// Synthetic photo-like scenes for training and checking the enhancement tables: smooth
// backgrounds, anti-aliased shapes with shaded interiors, fine lines, glyph-like strokes and
// textured patches, all from a seed. Also the 2x box reduction the training pairs use.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx::enhtrain {

// Pixels blue, green, red; rows from the top, no padding.
struct BgrImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bgr;

    uint8_t* Pixel(int32_t x, int32_t y) { return bgr.data() + (static_cast<size_t>(y) * width + x) * 3; }
    const uint8_t* Pixel(int32_t x, int32_t y) const { return bgr.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

BgrImage MakeScene(uint32_t seed, int32_t width, int32_t height);

// Each 2 x 2 block averaged (rounded) into one pixel; odd last rows and columns are dropped.
BgrImage HalveByBoxes(const BgrImage& image);

// The 3 x 3 binomial blur (1 2 1 by 1 2 1, rounded), edges repeated.
BgrImage Soften(const BgrImage& image);

} // namespace qx::enhtrain

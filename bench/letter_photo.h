#pragma once
// The photograph the whole-page benchmarks print: Letter at 300 dpi, smooth gradients with a
// little grain, as a camera hands a photograph over.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/qxprint/document/images/rgb_image.h"

namespace qx::bench {

inline qx::print::RgbImage LetterPhoto()
{
    constexpr uint32_t kWidth = 2550;
    constexpr uint32_t kHeight = 3300;
    qx::print::RgbImage image{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 3)};
    uint32_t noise = 0x2545F491u;
    uint8_t* pixel = image.rgb.data();
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x, pixel += 3) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 29) - 4;
            const int values[] = {static_cast<int>(x * 255 / kWidth), static_cast<int>((x + y) % 510 / 2),
                                  static_cast<int>(y * 255 / kHeight)};
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<uint8_t>(std::clamp(values[c] + grain, 0, 255));
        }
    return image;
}

} // namespace qx::bench

#pragma once
// A cursor over a 24-bit bitmap in either row order, addressed by rows from the top.
#include "platform/win/types.h"

#include <cstdint>

namespace qx::enhance {

inline constexpr int32_t kBytesPerPixel = 3;

// Bytes per row, padded to 4: 24 bpp -> width x 3 rounded up, 32 bpp -> width x 4; -1 for
// other depths or a width that does not fit.
int64_t RowStride(int64_t width, int32_t bitsPerPixel);

struct ImageView {
    BYTE* pixels = nullptr; // first row in memory
    int32_t width = 0;
    int32_t height = 0; // rows, always positive
    int32_t stride = 0;
    bool topDown = false;

    BYTE* Row(int32_t y) const
    {
        const int32_t memoryRow = topDown ? y : height - 1 - y;
        return pixels + static_cast<ptrdiff_t>(memoryRow) * stride;
    }
    BYTE* Pixel(int32_t x, int32_t y) const { return Row(y) + static_cast<ptrdiff_t>(x) * kBytesPerPixel; }
};

} // namespace qx::enhance

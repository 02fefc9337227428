#pragma once
// Reading the 5 x 5 neighbourhood of a pixel of a padded working copy.
#include "enhance/classes/class_rules.h"

#include <algorithm>

namespace qx::enhance {

// The five rows of a padded copy around one row of the rectangle, and that row's pixels.
struct WindowRows {
    const BYTE* rows[5]; // two above to two below
    // The 25 values of one channel around column x (of the rectangle), in tap order.
    void Channel(int32_t x, int channel, float* window) const
    {
        for (int dy = 0; dy < 5; ++dy) {
            const BYTE* p = rows[dy] + static_cast<ptrdiff_t>(x) * 3 + channel;
            for (int dx = 0; dx < 5; ++dx)
                window[dy * 5 + dx] = p[dx * 3];
        }
    }
    // The smallest and largest value of one channel over the 3 x 3 window around column x.
    void Extent3x3(int32_t x, int channel, int* lo, int* hi) const
    {
        int a = 255;
        int b = 0;
        for (int dy = 1; dy <= 3; ++dy) {
            const BYTE* p = rows[dy] + static_cast<ptrdiff_t>(x + 1) * 3 + channel;
            for (int dx = 0; dx < 3; ++dx) {
                a = std::min<int>(a, p[dx * 3]);
                b = std::max<int>(b, p[dx * 3]);
            }
        }
        *lo = a;
        *hi = b;
    }
    int ChannelRange3x3(int32_t x, int channel) const
    {
        int lo = 0, hi = 0;
        Extent3x3(x, channel, &lo, &hi);
        return hi - lo;
    }
    BYTE Centre(int32_t x, int channel) const { return rows[2][static_cast<ptrdiff_t>(x + 2) * 3 + channel]; }
    // Whether the interpolator changes this channel: its centre stands far enough from the
    // 3 x 3 window's largest or smallest value.
    bool Active(int32_t x, int channel) const
    {
        int lo = 0, hi = 0;
        Extent3x3(x, channel, &lo, &hi);
        const int centre = Centre(x, channel);
        return hi - centre >= kActivityThreshold[channel] || centre - lo >= kActivityThreshold[channel];
    }
};

inline WindowRows RowsAround(const ImageView& padded, int32_t y)
{
    return WindowRows{{padded.Row(y), padded.Row(y + 1), padded.Row(y + 2), padded.Row(y + 3), padded.Row(y + 4)}};
}

// Truncates toward zero and limits to a byte.
inline BYTE ClampTruncate(float v)
{
    return static_cast<BYTE>(static_cast<int>(std::clamp(v, 0.0f, 255.0f)));
}

} // namespace qx::enhance

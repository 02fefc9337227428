#pragma once
// The mean of a block of pixels, truncated as integer division truncates, without a division
// per pixel: a reduced image divides three sums by the block size for every pixel it keeps,
// and the hardware divide dominated that loop.
#include <cstdint>

namespace qx::render {

class BlockMean {
public:
    // Blocks of `pixels` (at least 1) pixels of 8-bit samples.
    explicit BlockMean(uint32_t pixels)
        : pixels_(pixels), reciprocal_(pixels < kExactBelow ? ((uint64_t{1} << kShift) + pixels - 1) / pixels : 0)
    {
    }

    uint32_t Pixels() const { return pixels_; }

    // sum / pixels for a sum of at most 255 × pixels. Exact: with m = ceil(2^40 / d), the
    // product overshoots sum / d by less than sum / 2^40 < 1 / d while sum × d < 2^40.
    uint32_t operator()(uint32_t sum) const
    {
        return reciprocal_ != 0 ? static_cast<uint32_t>((sum * reciprocal_) >> kShift) : sum / pixels_;
    }

private:
    static constexpr int kShift = 40;
    static constexpr uint32_t kExactBelow = 65536; // 255 × d² < 2^40 for every d below this

    uint32_t pixels_;
    uint64_t reciprocal_;
};

} // namespace qx::render

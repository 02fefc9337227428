#pragma once
// The luminance of every pixel of a padded working copy, rows from the top, and the
// neighbourhood measures the class-based stages classify by.
#include "enhance/image_view.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qx::enhance {

inline constexpr int kTaps = 25;           // the 5 x 5 window, row by row from two above
inline constexpr int kWindowFeatures = 24; // its taps but the centre
inline constexpr int kNeighbourFeatures = 8;

inline float Luminance(const BYTE* bgr)
{
    return 0.587f * bgr[1] + 0.114f * bgr[0] + 0.299f * bgr[2];
}

class LuminancePlane {
public:
    // False when out of memory.
    bool Build(const ImageView& image);
    const float* Row(int32_t y) const { return values_.get() + static_cast<ptrdiff_t>(y) * width_; }
    int32_t width() const { return width_; }
    // Offset of each tap from the centre.
    const std::array<ptrdiff_t, kTaps>& taps() const { return taps_; }

private:
    std::unique_ptr<float[]> values_;
    int32_t width_ = 0;
    std::array<ptrdiff_t, kTaps> taps_{};
};

// max - min over the 3 x 3 window around `centre`, in a plane of `stride` values a row.
float LuminanceRange3x3(const float* centre, ptrdiff_t stride);

// The 8 differences of the 3 x 3 neighbours from the centre (top-left, top, top-right,
// left, right, bottom-left, bottom, bottom-right), their energy, how many are zero in
// their integer part (plus one), and the last streak of equal non-zero integer parts.
struct NeighbourFeatures {
    std::array<float, kNeighbourFeatures> differences{};
    float energy = 0;
    int zeros = 0;
    int equalRun = 0;
};
NeighbourFeatures NeighbourFeaturesAt(const float* centre, ptrdiff_t stride);

// The 24 differences of the 5 x 5 window from its centre, in tap order, and their energy.
struct WindowFeatures {
    std::array<float, kWindowFeatures> differences{};
    float energy = 0;
};
WindowFeatures WindowFeaturesAt(const float* centre, const std::array<ptrdiff_t, kTaps>& taps);

// Scales the differences by energy^-0.375 (0 when there is no energy).
void Normalise(float* features, int count, float energy);

} // namespace qx::enhance

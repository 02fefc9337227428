/*
 * Turns an image into a plane of float luminances and measures the neighbourhood of a pixel in it.
 * Build has to succeed first, since it sets the values, the row width and the tap offsets that the
 * measuring functions are given. Those return differences from the centre with their energy, which
 * Normalise then uses to scale the differences.
 */
#include "enhance/classes/luminance_plane.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace qx::enhance {

bool LuminancePlane::Build(const ImageView& image)
{
    values_.reset(new (std::nothrow) float[static_cast<size_t>(image.width) * static_cast<size_t>(image.height)]);
    if (!values_)
        return false;
    width_ = image.width;
    for (int32_t y = 0; y < image.height; ++y) {
        const BYTE* p = image.Row(y);
        float* out = values_.get() + static_cast<ptrdiff_t>(y) * width_;
        for (int32_t x = 0; x < image.width; ++x, p += 3)
            out[x] = Luminance(p);
    }
    int tap = 0;
    // For a plane 13 wide the first offset is -28, the centre's (index 12) is 0 and the last is
    // 28.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            taps_[tap++] = dy * static_cast<ptrdiff_t>(width_) + dx;
    return true;
}

float LuminanceRange3x3(const float* centre, ptrdiff_t stride)
{
    float lo = centre[0];
    float hi = centre[0];
    for (ptrdiff_t dy = -stride; dy <= stride; dy += stride)
        for (int dx = -1; dx <= 1; ++dx) {
            lo = std::min(lo, centre[dy + dx]);
            hi = std::max(hi, centre[dy + dx]);
        }
    return hi - lo;
}

NeighbourFeatures NeighbourFeaturesAt(const float* centre, ptrdiff_t stride)
{
    const ptrdiff_t offsets[kNeighbourFeatures] = {-stride - 1, -stride, -stride + 1, -1, 1, stride - 1, stride, stride + 1};
    NeighbourFeatures f;
    f.zeros = 1;
    int lastPart = 0;
    for (int i = 0; i < kNeighbourFeatures; ++i) {
        const float d = centre[offsets[i]] - centre[0];
        f.differences[i] = d;
        f.energy += d * d;
        const int part = static_cast<int>(d);
        if (part == 0) {
            ++f.zeros;
        } else {
            // Zero parts neither extend nor break a streak: 5, 0, 5 gives 2, while 5, 5, 3 ends at
            // 1.
            f.equalRun = f.equalRun > 0 && part == lastPart ? f.equalRun + 1 : 1;
            lastPart = part;
        }
    }
    return f;
}

WindowFeatures WindowFeaturesAt(const float* centre, const std::array<ptrdiff_t, kTaps>& taps)
{
    WindowFeatures f;
    int i = 0;
    for (int tap = 0; tap < kTaps; ++tap) {
        if (tap == kTaps / 2)
            continue;
        const float d = centre[taps[tap]] - centre[0];
        f.differences[i++] = d;
        f.energy += d * d;
    }
    return f;
}

void Normalise(float* features, int count, float energy)
{
    // An energy of 256 scales by 0.125. Zero is handled apart because its negative power is
    // infinite, and 0 times infinity is not a number.
    const float scale = energy > 0 ? std::pow(energy, -0.375f) : 0.0f;
    for (int i = 0; i < count; ++i)
        features[i] *= scale;
}

} // namespace qx::enhance

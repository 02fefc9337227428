// Tone correction: four histograms of the whole image decide whether, and how strongly, each
// channel is stretched around its mean.
#include "enhance/tone/tone_stages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace qx::enhance {
namespace {

// With at least this many pixels the histograms are never empty, which the divisions and bin
// searches in SpreadOf need.
constexpr int64_t kMinimumPixels = 64;
constexpr float kSpreadLimit = 70.0f;
constexpr float kGentleStretch = 0.0625f;

using Histogram = std::array<int64_t, 256>;

struct Histograms {
    Histogram y{}, r{}, g{}, b{};
    int64_t count = 0;
};

Histograms Count(const ImageView& image)
{
    Histograms h;
    for (int32_t row = 0; row < image.height; ++row) {
        const BYTE* p = image.Row(row);
        for (int32_t x = 0; x < image.width; ++x, p += 3) {
            ++h.b[p[0]];
            ++h.g[p[1]];
            ++h.r[p[2]];
            // The weights add up to 1000, so a grey pixel keeps its exact value and the index
            // never passes 255.
            ++h.y[(299 * p[2] + 587 * p[1] + 114 * p[0]) / 1000];
        }
    }
    h.count = int64_t{image.width} * image.height;
    return h;
}

struct Spread {
    float mean = 0;
    float sigma = 0;
    int lo = 0; // first and last non-empty bins
    int hi = 0;
};

Spread SpreadOf(const Histogram& h, int64_t n)
{
    Spread s;
    int64_t weighted = 0;
    for (int i = 0; i < 256; ++i)
        weighted += i * h[i];
    s.mean = static_cast<float>(weighted) / static_cast<float>(n);
    float squares = 0;
    for (int i = 0; i < 256; ++i) {
        const float d = static_cast<float>(i) - s.mean;
        squares += static_cast<float>(h[i]) * d * d;
    }
    // The n - 1 divisor matters near the limit: 64 pixels, half 60 and half 200, give 70.55
    // instead of 70 and so exceed kSpreadLimit.
    s.sigma = std::sqrt(squares / static_cast<float>(n - 1));
    while (h[s.lo] == 0)
        ++s.lo;
    s.hi = 255;
    while (h[s.hi] == 0)
        --s.hi;
    return s;
}

int Trunc(float v)
{
    return static_cast<int>(v);
}

bool IsClipped(const Histograms& h)
{
    // Truncation makes small images strict: 64 pixels give a limit of 0, so one pixel at 0 or 255
    // counts as clipping, while 1000 pixels give 1 and tolerate one.
    const int64_t limit = static_cast<int64_t>(static_cast<float>(h.count) * 0.00125f);
    for (const Histogram* c : {&h.r, &h.g, &h.b})
        if ((*c)[0] > limit || (*c)[255] > limit)
            return true;
    return false;
}

// The luminance extent between the points that cut t of the pixels off each end, where t
// shrinks by the share already at full intensity. 0 when a point is missing.
int QuantileExtent(const Histograms& h)
{
    const float n = static_cast<float>(h.count);
    // Analyze calls this only for unclipped images, where the share at 255 is at most 0.00125, so
    // t stays positive.
    const float t = 0.005f - static_cast<float>(std::max({h.r[255], h.g[255], h.b[255]})) / n;
    std::array<int64_t, 256> cumulative;
    std::partial_sum(h.y.begin(), h.y.end(), cumulative.begin());
    int lo = -1;
    for (int i = 0; i < 256 && lo < 0; ++i)
        if (static_cast<float>(cumulative[i]) >= t * n)
            lo = i;
    int hi = -1;
    // Greys 100 and 140, 32 each, give lo = 100 and hi = 139, the last level whose running count
    // (32) is within 63.68. A single grey v above 0 gives hi = v - 1 and an extent of -1, so the
    // caller must test for <= 0.
    for (int i = 255; i >= 0 && hi < 0; --i)
        if (static_cast<float>(cumulative[i]) <= (1.0f - t) * n)
            hi = i;
    return lo < 0 || hi < 0 ? 0 : hi - lo;
}

void Stretch(std::array<BYTE, 256>& table, const Spread& s, float gain, float k)
{
    // Levels the channel does not contain keep their entries.
    for (int i = s.lo; i <= s.hi; ++i) {
        const float v = static_cast<float>(i) + (static_cast<float>(i) - s.mean) * gain * k;
        // Clamping comes before the cast so that values cannot wrap round in a byte; the cast
        // drops the fraction, so 149.97 becomes 149.
        table[i] = static_cast<BYTE>(Trunc(std::clamp(v, 0.0f, 255.0f)));
    }
}

} // namespace

ToneCorrector::ToneCorrector()
{
    for (auto* table : {&red_, &green_, &blue_})
        std::iota(table->begin(), table->end(), BYTE{0});
}

int32_t ToneCorrector::Analyze(const ImageView& image)
{
    // Cleared first, so that each early return below leaves Apply doing nothing.
    active_ = false;
    const Histograms h = Count(image);
    if (h.count < kMinimumPixels)
        return 0;
    const Spread y = SpreadOf(h.y, h.count);
    const Spread r = SpreadOf(h.r, h.count);
    const Spread g = SpreadOf(h.g, h.count);
    const Spread b = SpreadOf(h.b, h.count);
    if (y.sigma > kSpreadLimit)
        return 0;
    // A channel spread like the luminance gets 1; one whose sigma is 35 lower gets 0.5, and one 70
    // or more higher gets the full 2.
    const auto gain = [&](const Spread& c) { return std::clamp(1.0f - (y.sigma - c.sigma) / kSpreadLimit, 0.0f, 2.0f); };

    float k = kGentleStretch;
    // The three differences add up to about twice the widest gap, so sigmas of 48, 30 and 30
    // already reach 36. The cast also needs a mean luminance between 93 and 163.
    const int channelSpread = std::abs(Trunc(g.sigma - b.sigma)) + std::abs(Trunc(r.sigma - b.sigma)) +
                              std::abs(Trunc(r.sigma - g.sigma));
    const bool colourCast = channelSpread >= 36 && std::abs(Trunc(128.0f - y.mean)) < 35;
    if (!IsClipped(h) && !colourCast) {
        const int extent = QuantileExtent(h);
        if (extent <= 0)
            return 0;
        // The ratio is an integer division: 40 / 39 counts as 1. The sigma test above keeps the
        // second factor from going negative.
        k = static_cast<float>((y.hi - y.lo) / extent) * (kSpreadLimit - y.sigma) * 0.01f;
    }
    Stretch(red_, r, gain(r), k);
    Stretch(green_, g, gain(g), k);
    Stretch(blue_, b, gain(b), k);
    active_ = true;
    return 0;
}

int32_t ToneCorrector::Apply(const ImageView& image)
{
    if (!active_)
        return 0;
    for (int32_t row = 0; row < image.height; ++row) {
        BYTE* p = image.Row(row);
        for (int32_t x = 0; x < image.width; ++x, p += 3) {
            p[0] = blue_[p[0]];
            p[1] = green_[p[1]];
            p[2] = red_[p[2]];
            if ((p[0] | p[1] | p[2]) == 0)
                p[0] = 1; // no corrected pixel leaves as pure black
        }
    }
    return 0;
}

int32_t ToneDiagnostic::Apply(const ImageView& image)
{
    for (int32_t row = 0; row < image.height; ++row) {
        BYTE* p = image.Row(row);
        for (int32_t x = 0; x < image.width; ++x, p += 3)
            p[1] = 255;
    }
    return 0;
}

} // namespace qx::enhance

/*
 * Sharpens or smooths an image at its own size, pixel by pixel. Process builds a luminance plane
 * from the padded input and lets the 3 x 3 luminance range decide whether a pixel is left alone,
 * averaged, or classified and filtered per channel. Pixels and channels that are left alone are
 * never written, so the caller must have put the source image into the output beforehand. The
 * derived classes keep this path and replace only the prototype search or the filter sum, through
 * the virtual Classify and ApplyClassFilter.
 */
#include "enhance/classes/class_filter.h"

#include "enhance/classes/window.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace qx::enhance {
namespace {

// Starting distance of the searches: if no prototype lies below it, the answer is class 0.
constexpr float kFarthest = 9999.9f;
constexpr float kCloseEnough = 4.0f;

// x is the left column of the 5 x 5 window, so offsets 1 to 3 pick its middle 3 x 3. The division
// truncates: eight values of 100 and one of 109 give 909 / 9 = 101.
void BoxMean3x3(const WindowRows& rows, int32_t x, BYTE* out)
{
    for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 1; dy <= 3; ++dy)
            for (int dx = 1; dx <= 3; ++dx)
                sum += rows.rows[dy][(x + dx) * 3 + c];
        out[c] = static_cast<BYTE>(sum / 9);
    }
}

// The sum of the SIMD form: lane i adds taps i, i + 4, ..., lane 0 also the last tap,
// then the lanes pairwise.
float FilterSumScalar(const float* coefficients, const float* window, float bias)
{
    // Float addition depends on its order, so the lanes are kept and joined exactly as in the SIMD
    // form to give the same bytes.
    float lanes[4] = {0, 0, 0, 0};
    for (int tap = 0; tap < 24; ++tap)
        lanes[tap % 4] += coefficients[tap] * window[tap];
    lanes[0] += coefficients[24] * window[24];
    return bias + ((lanes[0] + lanes[2]) + (lanes[1] + lanes[3]));
}

#if defined(__SSE2__)
float FilterSumSimd(const float* coefficients, const float* window, float bias)
{
    __m128 sum = _mm_setzero_ps();
    for (int tap = 0; tap < 24; tap += 4)
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(coefficients + tap), _mm_loadu_ps(window + tap)));
    // The 25th tap is loaded alone, since a four-wide load at 24 would read past the end of both
    // arrays.
    sum = _mm_add_ss(sum, _mm_mul_ss(_mm_load_ss(coefficients + 24), _mm_load_ss(window + 24)));
    const __m128 pairs = _mm_add_ps(sum, _mm_movehl_ps(sum, sum)); // (0 + 2, 1 + 3)
    const __m128 total = _mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, 1));
    return bias + _mm_cvtss_f32(total);
}
#else
float FilterSumSimd(const float* coefficients, const float* window, float bias)
{
    return FilterSumScalar(coefficients, window, bias);
}
#endif

} // namespace

bool ClassFilterStage::Process(const ImageView& padded, const ImageView& output)
{
    // The padding is two pixels on each side, so a 164 x 164 input serves an output of up to 160 x
    // 160. The check comes before any pixel is written.
    if (output.width > padded.width - 4 || output.height > padded.height - 4)
        return false;
    LuminancePlane plane;
    if (!plane.Build(padded))
        return false;
    float window[kTaps];
    for (int32_t y = 0; y < output.height; ++y) {
        const WindowRows rows = RowsAround(padded, y);
        const float* luminance = plane.Row(y + 2) + 2;
        BYTE* out = output.Row(y);
        for (int32_t x = 0; x < output.width; ++x, out += 3) {
            const float range = LuminanceRange3x3(luminance + x, plane.width());
            if (range > kFilterTextured) {
                // The class comes from luminance alone and is found once, then used for each
                // channel that qualifies.
                class_ = Classify(WindowFeaturesAt(luminance + x, plane.taps()));
                for (const auto& f : kFilteredChannels) {
                    // A channel below its threshold keeps its old value; it doesn't fall back to
                    // the mean.
                    if (rows.ChannelRange3x3(x, f.channel) < f.threshold)
                        continue;
                    rows.Channel(x, f.channel, window);
                    out[f.channel] = ClampTruncate(ApplyClassFilter(window, class_));
                }
            } else if (range >= kFilterFlat) {
                BoxMean3x3(rows, x, out);
            }
        }
    }
    return true;
}

int ClassFilterStage::Classify(const WindowFeatures& features)
{
    // Normalise works in place, so it gets a copy.
    WindowFeatures f = features;
    Normalise(f.differences.data(), kWindowFeatures, f.energy);
    return NearestPlain(f.differences.data(), kWindowFeatures, &kFilterPrototypes[0][0], kFilterClasses,
                        kWindowFeatures / 2, kFarthest, kCloseEnough);
}

// Adds the taps strictly in order, so its last bits can differ from the four-lane sum of
// ClassFilterSse.
float ClassFilterStage::ApplyClassFilter(const float* window, int k)
{
    float sum = 0.0f;
    for (int tap = 0; tap < kTaps; ++tap)
        sum += kFilterCoefficients[k][tap] * window[tap];
    return kFilterBiases[k] + sum;
}

// The regrouping is done once per object: 30 prototypes make 8 groups, or 8 * 4 * 24 = 768 floats,
// with two filler lanes in the last group.
ClassFilterSse::ClassFilterSse(Kernels kernels)
    : kernels_(kernels), grouped_(GroupByFour(&kFilterPrototypes[0][0], kFilterClasses, kWindowFeatures))
{
}

int ClassFilterSse::Classify(const WindowFeatures& features)
{
    WindowFeatures f = features;
    Normalise(f.differences.data(), kWindowFeatures, f.energy);
    return NearestByFour(f.differences.data(), kWindowFeatures, grouped_.data(), kFilterClasses, kFarthest,
                         kCloseEnough, kernels_);
}

float ClassFilterSse::ApplyClassFilter(const float* window, int k)
{
    return kernels_ == Kernels::kSimd ? FilterSumSimd(kFilterCoefficients[k], window, kFilterBiases[k])
                                      : FilterSumScalar(kFilterCoefficients[k], window, kFilterBiases[k]);
}

// The tree search has no early exit and prunes hard, so it may choose another class than the
// linear searches.
int ClassFilterTree::Classify(const WindowFeatures& features)
{
    WindowFeatures f = features;
    Normalise(f.differences.data(), kWindowFeatures, f.energy);
    return NearestInTree(f.differences.data(), kWindowFeatures, &kFilterPrototypes[0][0], kFilterTree, kFarthest);
}

} // namespace qx::enhance

/*
 * Refines an image already doubled in size: each source pixel owns a 2 x 2 output block, and
 * Process rewrites it only where there is an edge. A pixel must pass the luminance range, the
 * activity of at least one channel and the dither test in turn; then either a trained class filter
 * or the fixed kernel computes the active channels. Blocks and channels that drop out aren't
 * written, so the output must hold the doubled image beforehand. The derived interpolators replace
 * the search or the arithmetic and share the path through Process, while the diagnostic stage
 * replaces Process itself.
 */
#include "enhance/classes/interpolator.h"

#include "enhance/classes/window.h"

#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace qx::enhance {
namespace {

constexpr float kInterpolatorFarthest = 99999997952.0f;
constexpr float kInterpolatorCloseEnough = 2.0f;
// The tree search starts lower than the linear ones; if nothing is below it the answer is 0, which
// Process turns into the fixed kernel.
constexpr float kTreeStart = 9999.9f;

// Tap positions in the 5 x 5 window.
constexpr int kCentre = 12, kUp = 7, kDown = 17, kLeft = 11, kRight = 13;
// Positions are row * 5 + column, so these are the corners of the middle 3 x 3: 6 is row 1, column
// 1 and 18 is row 3, column 3.
constexpr int kDiagonals[4] = {6, 8, 16, 18};

// Converting a float outside the int range is undefined, so the correction is limited first; 512
// either way is still enough to reach 0 or 255 from any byte. The cast drops the fraction: 100
// with -3.7 gives 97.
BYTE AddClamped(BYTE centre, float correction)
{
    const int v = centre + static_cast<int>(std::clamp(correction, -512.0f, 512.0f));
    return static_cast<BYTE>(std::clamp(v, 0, 255));
}

// The SIMD form's arithmetic, one output at a time: the correction summed tap by tap,
// the result rounded to the nearest (halves to even).
void BlockSumScalar(const float (*coefficients)[kBlockPixels], const float* centred, const float* bias, float centre,
                    const OutputBlock& block)
{
    for (int n = 0; n < kBlockPixels; ++n) {
        float sum = 0.0f;
        for (int tap = 0; tap < kTaps; ++tap)
            sum += coefficients[tap][n] * centred[tap];
        // The bias joins the sum before the centre is added, as in the SIMD form, so that both
        // round alike.
        const float v = std::clamp(centre + (bias[n] + sum), 0.0f, 255.0f);
        block[n] = static_cast<BYTE>(std::nearbyint(v));
    }
}

#if defined(__SSE2__)
// Each lane is one pixel of the block. A tap's four weights lie side by side in the table, so one
// load serves the whole block.
void BlockSumSimd(const float (*coefficients)[kBlockPixels], const float* centred, const float* bias, float centre,
                  const OutputBlock& block)
{
    __m128 sum = _mm_setzero_ps();
    for (int tap = 0; tap < kTaps; ++tap)
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(coefficients[tap]), _mm_set1_ps(centred[tap])));
    __m128 v = _mm_add_ps(_mm_set1_ps(centre), _mm_add_ps(_mm_loadu_ps(bias), sum));
    // Limiting before the conversion ensures that the integers fit into a byte below.
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    // _mm_store_si128 needs a 16-byte aligned target.
    alignas(16) int32_t out[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_cvtps_epi32(v));
    for (int n = 0; n < kBlockPixels; ++n)
        block[n] = static_cast<BYTE>(out[n]);
}
#else
void BlockSumSimd(const float (*coefficients)[kBlockPixels], const float* centred, const float* bias, float centre,
                  const OutputBlock& block)
{
    BlockSumScalar(coefficients, centred, bias, centre, block);
}
#endif

// The class filters work on deviations from the class's own tap means, so k must be the class
// whose coefficients are applied next.
void Centre(const float* window, int k, float* centred)
{
    for (int tap = 0; tap < kTaps; ++tap)
        centred[tap] = window[tap] - kInterpolatorMeans[k][tap];
}

} // namespace

bool Interpolator2x::Process(const ImageView& padded, const ImageView& output)
{
    LuminancePlane plane;
    if (!plane.Build(padded))
        return false;
    const int32_t width = padded.width - 4;
    const int32_t height = padded.height - 4;
    // A padded 164 x 164 input has 160 x 160 source pixels and needs at least 320 x 320 of output;
    // anything beyond that is left alone.
    if (output.width < 2 * width || output.height < 2 * height)
        return false;
    float window[kTaps];
    for (int32_t y = 0; y < height; ++y) {
        const WindowRows rows = RowsAround(padded, y);
        const float* luminance = plane.Row(y + 2) + 2;
        BYTE* top = output.Row(2 * y);
        BYTE* bottom = output.Row(2 * y + 1);
        // The output pointers move two pixels of three bytes in the loop header, so the continue
        // statements below keep them in step with x.
        for (int32_t x = 0; x < width; ++x, top += 6, bottom += 6) {
            const float range = LuminanceRange3x3(luminance + x, plane.width());
            // Reset before the tests, so that a skipped pixel doesn't keep the class of the one
            // before it.
            class_ = -1;
            if (range < kInterpolatorEdge)
                continue;
            bool any = false;
            for (int c = 0; c < 3; ++c) {
                active_[c] = rows.Active(x, c);
                any = any || active_[c];
            }
            if (!any)
                continue;
            const NeighbourFeatures features = NeighbourFeaturesAt(luminance + x, plane.width());
            if (LooksDithered(features))
                continue;
            // A range of exactly 55 is classified; from 15 up to there the pixel gets 0, the mark
            // for the fixed kernel.
            class_ = range >= kHighContrast ? Classify(features) : 0;
            for (int c = 0; c < 3; ++c) {
                if (!active_[c])
                    continue;
                rows.Channel(x, c, window);
                const OutputBlock block{top + c, bottom + c};
                // Classify can also return 0, so a high-contrast pixel may get the fixed kernel
                // too, and the filter of class 0 is never applied here.
                if (class_ > 0)
                    ApplyClassFilter(window, class_, block);
                else
                    ApplyFixedKernel(window, block);
            }
        }
    }
    return true;
}

int Interpolator2x::Classify(const NeighbourFeatures& features)
{
    NeighbourFeatures f = features;
    Normalise(f.differences.data(), kNeighbourFeatures, f.energy);
    // The distance over the first 3 of the 8 features decides whether the other 5 are added.
    return NearestPlain(f.differences.data(), kNeighbourFeatures, &kInterpolatorPrototypes[0][0],
                        kInterpolatorClasses, 3, kInterpolatorFarthest, kInterpolatorCloseEnough);
}

void Interpolator2x::ApplyClassFilter(const float* window, int k, const OutputBlock& block)
{
    for (int n = 0; n < kBlockPixels; ++n) {
        float sum = 0.0f;
        for (int tap = 0; tap < kTaps; ++tap)
            sum += kInterpolatorCoefficients[k][tap][n] * (window[tap] - kInterpolatorMeans[k][tap]);
        // The centre is a whole byte value held as a float, so the cast loses nothing; only the
        // correction is truncated.
        block[n] = AddClamped(static_cast<BYTE>(window[kCentre]), kInterpolatorBiases[k][n] + sum);
    }
}

// The weights add up to 1.44 + 2 * 0.12 - 2 * 0.3 - 4 * 0.02 = 1, so an even area keeps its level.
// With left and up at 50 and the rest at 100, the upper left pixel becomes about 88 and the lower
// right about 130, which steepens the edge.
void Interpolator2x::ApplyFixedKernel(const float* w, const OutputBlock& block)
{
    const float c = 1.44f * w[kCentre];
    const float diagonal = 0.02f * (((w[kDiagonals[0]] + w[kDiagonals[1]]) + w[kDiagonals[2]]) + w[kDiagonals[3]]);
    // Each output pixel leans towards the two neighbours on its side of the block.
    const int near[4][2] = {{kLeft, kUp}, {kRight, kUp}, {kLeft, kDown}, {kRight, kDown}};
    // Both tables follow the block's order: upper left, upper right, lower left, lower right. The
    // far pair is the one on the opposite sides.
    const int far[4][2] = {{kRight, kDown}, {kLeft, kDown}, {kRight, kUp}, {kLeft, kUp}};
    for (int n = 0; n < kBlockPixels; ++n) {
        const float v = ((c + 0.12f * (w[near[n][0]] + w[near[n][1]])) - 0.3f * (w[far[n][0]] + w[far[n][1]])) - diagonal;
        block[n] = ClampTruncate(v);
    }
}

// 96 prototypes fill 24 groups exactly, so no filler lanes are needed.
Interpolator2xSse::Interpolator2xSse(Kernels kernels)
    : kernels_(kernels), grouped_(GroupByFour(&kInterpolatorPrototypes[0][0], kInterpolatorClasses, kNeighbourFeatures))
{
}

int Interpolator2xSse::Classify(const NeighbourFeatures& features)
{
    NeighbourFeatures f = features;
    Normalise(f.differences.data(), kNeighbourFeatures, f.energy);
    return NearestByFour(f.differences.data(), kNeighbourFeatures, grouped_.data(), kInterpolatorClasses, kInterpolatorFarthest,
                         kInterpolatorCloseEnough, kernels_);
}

// The means are subtracted once for all four outputs. The result is rounded to nearest where the
// base class truncates the correction, so a centre of 100 with -3.7 gives 96 here and 97 there.
void Interpolator2xSse::ApplyClassFilter(const float* window, int k, const OutputBlock& block)
{
    float centred[kTaps];
    Centre(window, k, centred);
    if (kernels_ == Kernels::kSimd)
        BlockSumSimd(kInterpolatorCoefficients[k], centred, kInterpolatorBiases[k], window[kCentre], block);
    else
        BlockSumScalar(kInterpolatorCoefficients[k], centred, kInterpolatorBiases[k], window[kCentre], block);
}

int Interpolator2xTree::Classify(const NeighbourFeatures& features)
{
    NeighbourFeatures f = features;
    Normalise(f.differences.data(), kNeighbourFeatures, f.energy);
    return NearestInTree(f.differences.data(), kNeighbourFeatures, &kInterpolatorPrototypes[0][0], kInterpolatorTree,
                         kTreeStart);
}

// Sets red to full in each output pixel and leaves blue and green, so the image already there
// shows through with a red tint. The padded input isn't read.
bool InterpolatorDiagnostic::Process(const ImageView&, const ImageView& output)
{
    for (int32_t y = 0; y < output.height; ++y) {
        BYTE* p = output.Row(y);
        for (int32_t x = 0; x < output.width; ++x, p += 3)
            p[kRed] = 255;
    }
    return true;
}

} // namespace qx::enhance

// The colour sliders' curves: monotonic from 0 to 255 through the knots of each level, the
// levels between the given ones lying proportionally between their neighbours.
#include <array>

#include "ui/sheet/pictures/color_adjust.h"

namespace {

constexpr int kKnotCount = 8;
// Must rise strictly and run from 0 to 255: Interpolate divides by the gaps and needs each curve
// entry to lie between two knots. The knot tables below give the outputs at these inputs.
constexpr std::array<int, kKnotCount> kKnotInputs = {0, 16, 32, 64, 128, 192, 224, 255};
using Knots = std::array<double, kKnotCount>;
using Curve = std::array<int32_t, kCurveEntries>;

constexpr Knots kSaturationLow = {0, 8, 16, 32, 64, 98, 178, 255};      // level -4
constexpr Knots kSaturationHigh = {0, 14, 28, 56, 112, 168, 212, 255};  // level -1
constexpr Knots kSaturationUp = {0, 22, 44, 87, 143, 199, 227, 255};    // level 1
constexpr Knots kSaturationTop = {0, 40, 80, 159, 191, 223, 239, 255};  // level 4
constexpr Knots kToneLow = {0, 8, 18, 40, 96, 168, 210, 255};           // level -4
constexpr Knots kToneHigh = {0, 14, 28, 58, 120, 186, 220, 255};        // level -1
constexpr Knots kToneUp = {0, 21, 39, 71, 134, 195, 225, 255};          // level 1
constexpr Knots kToneTop = {0, 39, 61, 95, 154, 206, 231, 255};         // level 4

// Knots of `level` lying `step` thirds of the way from `from` to `to`.
constexpr Knots Between(const Knots& from, const Knots& to, int step)
{
    Knots k{};
    // Fractions are kept here and cut just once, in Interpolate. For tone level -3 the knot at 64
    // is 40 + 18 / 3 = 46.
    for (int i = 0; i < kKnotCount; ++i)
        k[i] = from[i] + (to[i] - from[i]) * step / 3.0;
    return k;
}

// The lower saturation levels scale the dark half exactly by their factor.
constexpr Knots Scaled(double factor, const Knots& bend)
{
    Knots k = bend;
    // The first five knots, inputs 0 to 128, are replaced; those at 192, 224 and 255 stay as in
    // `bend`. With 0.625 the knot at 128 becomes 80.
    for (int i = 0; i < 5; ++i)
        k[i] = kKnotInputs[i] * factor;
    return k;
}

constexpr Curve Interpolate(const Knots& knots)
{
    Curve curve{};
    for (int x = 0; x < kCurveEntries; ++x) {
        int k = 0;
        // Stops at the last segment so that k + 1 stays a valid knot. An input equal to a knot
        // ends the lower segment, with t = 1.
        while (k + 1 < kKnotCount - 1 && x > kKnotInputs[k + 1])
            ++k;
        const double t = static_cast<double>(x - kKnotInputs[k]) / (kKnotInputs[k + 1] - kKnotInputs[k]);
        // The cast drops the fraction: input 48 at saturation level 1 lies halfway between 44 and
        // 87, and 65.5 becomes 65.
        curve[x] = static_cast<int32_t>(knots[k] + (knots[k + 1] - knots[k]) * t);
    }
    return curve;
}

constexpr Curve Identity()
{
    Curve curve{};
    for (int x = 0; x < kCurveEntries; ++x)
        curve[x] = x;
    return curve;
}

constexpr Curve kIdentity = Identity();
// Levels -4..-1, then 1..4.
constexpr std::array<Curve, 8> kSaturation = {
    Interpolate(kSaturationLow),
    Interpolate(Scaled(0.625, Between(kSaturationLow, kSaturationHigh, 1))),
    Interpolate(Scaled(0.75, Between(kSaturationLow, kSaturationHigh, 2))),
    Interpolate(kSaturationHigh),
    Interpolate(kSaturationUp),
    Interpolate(Between(kSaturationUp, kSaturationTop, 1)),
    Interpolate(Between(kSaturationUp, kSaturationTop, 2)),
    Interpolate(kSaturationTop),
};
// Has the same order as kSaturation, since CurveOf uses one index rule for both.
constexpr std::array<Curve, 8> kTone = {
    Interpolate(kToneLow),  Interpolate(Between(kToneLow, kToneHigh, 1)),
    Interpolate(Between(kToneLow, kToneHigh, 2)), Interpolate(kToneHigh),
    Interpolate(kToneUp),   Interpolate(Between(kToneUp, kToneTop, 1)),
    Interpolate(Between(kToneUp, kToneTop, 2)), Interpolate(kToneTop),
};

// The tables have no slot for level 0, so negative levels are shifted by 4 and positive ones by 3:
// -4 gives 0, -1 gives 3, 1 gives 4 and 4 gives 7. The pointer leads to 256 entries in a constant
// table that lasts as long as the program.
const int32_t* CurveOf(const std::array<Curve, 8>& curves, int level)
{
    if (level >= -4 && level <= -1)
        return curves[static_cast<size_t>(level + 4)].data();
    if (level >= 1 && level <= 4)
        return curves[static_cast<size_t>(level + 3)].data();
    return kIdentity.data();
}

} // namespace

const int32_t* CColorAdjust::SaturationCurve(int level) { return CurveOf(kSaturation, level); }
const int32_t* CColorAdjust::ToneCurve(int level) { return CurveOf(kTone, level); }

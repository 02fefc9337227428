/*
 * Holds the curves and white points that the preview's colour adjustments look up by level. The
 * curves are expanded at compile time from four points per level, and the lookups return
 * references to these constants, which stay valid for the whole run. Levels without an entry of
 * their own fall back to the neutral one.
 */
#include "ddi/preview/preview_tables.h"

namespace qx::preview {

namespace {

// Each curve runs straight between the values it must take at 1, 64, 128 and 192, from 0 at 0
// to 255 at 255: monotone, and exact at the points that tell the levels apart.
struct CurvePoints {
    BYTE at1, at64, at128, at192;
};

// Adding half the span rounds to nearest, which relies on the points never falling. For tone 8, x
// = 3 lies between 1 and 64, so the value is 8 + (87 * 2 + 31) / 63 = 11.
constexpr Curve Interpolate(CurvePoints p)
{
    constexpr int xs[6] = {0, 1, 64, 128, 192, 255};
    const int ys[6] = {0, p.at1, p.at64, p.at128, p.at192, 255};
    Curve curve{};
    for (int x = 0, k = 0; x < 256; ++x) {
        // The segment index only moves forward, as x does, and stops at the last segment because x
        // never exceeds 255.
        while (x > xs[k + 1])
            ++k;
        const int span = xs[k + 1] - xs[k];
        curve[x] = static_cast<BYTE>(ys[k] + ((ys[k + 1] - ys[k]) * (x - xs[k]) + span / 2) / span);
    }
    return curve;
}

constexpr Curve Identity()
{
    Curve curve{};
    for (int x = 0; x < 256; ++x)
        curve[x] = static_cast<BYTE>(x);
    return curve;
}

// Levels 0, 1, 2, 3, 5, 6, 7, 8 in order.
constexpr std::array<CurvePoints, 8> kSaturationPoints{{
    {0, 32, 64, 98}, {0, 40, 80, 121}, {0, 48, 96, 145}, {0, 56, 112, 168},
    {1, 87, 143, 199}, {1, 111, 159, 207}, {2, 135, 175, 215}, {2, 159, 191, 223},
}};
constexpr std::array<CurvePoints, 8> kTonePoints{{
    {0, 40, 96, 168}, {0, 46, 104, 174}, {0, 52, 112, 180}, {0, 58, 120, 186},
    {2, 71, 134, 195}, {4, 79, 141, 199}, {6, 87, 147, 202}, {8, 95, 154, 206},
}};

constexpr std::array<Curve, 8> Expand(const std::array<CurvePoints, 8>& points)
{
    std::array<Curve, 8> curves{};
    for (size_t i = 0; i < points.size(); ++i)
        curves[i] = Interpolate(points[i]);
    return curves;
}

constexpr Curve kIdentity = Identity();
constexpr std::array<Curve, 8> kSaturationCurves = Expand(kSaturationPoints);
constexpr std::array<Curve, 8> kToneCurves = Expand(kTonePoints);

const Curve& Pick(const std::array<Curve, 8>& curves, unsigned level)
{
    if (level == kNeutralLevel || level > 8)
        return kIdentity;
    // The curve arrays have no entry for level 4, so higher levels move down by one: level 3 takes
    // index 3, level 5 index 4 and level 8 index 7.
    return curves[level < kNeutralLevel ? level : level - 1];
}

// Indexed directly by level, with the neutral entry included, unlike the curves. The z value falls
// from 1.3374 at level 0 to 0.7199 at level 8, which takes whites from blue towards yellow.
constexpr std::array<WhitePoint, 9> kWhitePoints{{
    {0.951, 1.3374}, {0.9502, 1.284}, {0.9495, 1.2251}, {0.9496, 1.1598}, {0.9502, 1.0875},
    {0.9523, 1.008}, {0.9656, 0.9203}, {0.9638, 0.8241}, {0.9763, 0.7199},
}};

} // namespace

const Curve& SaturationCurve(unsigned level)
{
    return Pick(kSaturationCurves, level);
}

const Curve& ToneCurve(unsigned level)
{
    return Pick(kToneCurves, level);
}

const WhitePoint& WhitePointOf(unsigned level)
{
    return kWhitePoints[level > 8 ? kNeutralLevel : level];
}

} // namespace qx::preview

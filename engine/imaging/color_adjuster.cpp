/*
 * Adjusts one RGB pixel in up to three steps, each on the result of the one before: a tone curve
 * on each channel, a saturation change that keeps the channel sum apart from rounding and
 * clamping, and a shift to another white point. Select turns three setting codes into two curves
 * and a white pair. Apply changes none of these, so one Select serves many pixels until the
 * settings change.
 */
#include "engine/imaging/color_adjuster.h"

#include "engine/imaging/color_adjust_curves.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kNeutralX = 0.9502;
constexpr double kNeutralZ = 1.0875;

struct WhitePair {
    uint32_t code;
    double x;
    double z;
};

constexpr WhitePair kWhites[] = {
    {0, 0.9502, 1.0875}, {1, 0.9523, 1.008},  {2, 0.9656, 0.9203}, {3, 0.9638, 0.8241}, {4, 0.9763, 0.7199},
    {11, 0.9496, 1.1598}, {12, 0.9495, 1.2251}, {13, 0.9502, 1.284}, {14, 0.951, 1.3374},
};

// Degrees to radians as the adjustment has always converted them.
constexpr double kDegreesPerRadian = 57.3;

// Index of a code's curve among the seventeen: 0 identity, 1-8 saturation, 9-16 tone.
size_t CurveIndex(uint32_t code, size_t first)
{
    // With first = 9, code 14 gives 9, 11 gives 12, 1 gives 13 and 4 gives 16. Any other code, 0
    // included, gives the identity curve.
    switch (code) {
    case 14: case 13: case 12: case 11:
        return first + (14 - code);
    case 1: case 2: case 3: case 4:
        return first + 3 + code;
    default:
        return 0;
    }
}

constexpr size_t kFirstSaturationCurve = 1;
constexpr size_t kFirstToneCurve = 9;

uint8_t ClampToByte(double value)
{
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

// The hue angle in degrees, 0 for a grey.
double HueAngle(double r, double g, double b)
{
    const double d = std::sqrt((r - g) * (r - g) + (r - b) * (g - b));
    if (d == 0.0)
        return 0.0;
    // Rounding can push the quotient just past 1, where acos gives NaN.
    const double cosine = std::clamp(((r - g) + (r - b)) / 2.0 / d, -1.0, 1.0);
    const double theta = std::acos(cosine) * kDegreesPerRadian;
    return g < b ? 360.0 - theta : theta;
}

// The major share of a sector: (1 + S cos(phi) / cos(60 - phi)) / 3.
double MajorShare(double saturation, double phi)
{
    return (1.0 + saturation * std::cos(phi / kDegreesPerRadian) / std::cos((60.0 - phi) / kDegreesPerRadian)) / 3.0;
}

double LabInverse(double t)
{
    return t > 0.2068927064827586 ? t * t * t : (t - 16.0 / 116.0) / 7.787;
}

} // namespace

ColorAdjuster::ColorAdjuster(UnlistedWhite unlisted)
    : saturationCurve_(kColorAdjustCurves[0]), toneCurve_(kColorAdjustCurves[0]), whiteX_(kNeutralX),
      whiteZ_(kNeutralZ), unlisted_(unlisted)
{
}

int ColorAdjuster::Select(uint32_t whiteCode, uint32_t toneCode, uint32_t saturationCode)
{
    const auto white = std::find_if(std::begin(kWhites), std::end(kWhites),
                                    [&](const WhitePair& pair) { return pair.code == whiteCode; });
    // Unless unlisted_ is Neutral, a code missing from kWhites keeps the pair that was in force
    // before.
    if (white != std::end(kWhites)) {
        whiteX_ = white->x;
        whiteZ_ = white->z;
    } else if (unlisted_ == UnlistedWhite::Neutral) {
        whiteX_ = kNeutralX;
        whiteZ_ = kNeutralZ;
    }
    toneCode_ = toneCode;
    saturationCode_ = saturationCode;
    toneCurve_ = kColorAdjustCurves[CurveIndex(toneCode, kFirstToneCurve)];
    saturationCurve_ = kColorAdjustCurves[CurveIndex(saturationCode, kFirstSaturationCurve)];
    return 1;
}

void ColorAdjuster::Apply(uint8_t* red, uint8_t* green, uint8_t* blue) const
{
    const bool black = *red == 0 && *green == 0 && *blue == 0;
    const bool white = *red == 255 && *green == 255 && *blue == 255;
    if (black || white)
        return;
    Rgb pixel{static_cast<double>(*red), static_cast<double>(*green), static_cast<double>(*blue)};
    if (toneCode_ != 0)
        ApplyTone(pixel);
    if (saturationCode_ != 0)
        ApplySaturation(pixel);
    // Among the listed pairs only code 0 has the neutral z, so z alone decides; x would not do, as
    // code 13 shares the neutral x. The sum test spares a pixel that an earlier step turned white.
    if (whiteZ_ != kNeutralZ && pixel.r + pixel.g + pixel.b != 765.0)
        ApplyWhiteShift(pixel);
    *red = static_cast<uint8_t>(pixel.r);
    *green = static_cast<uint8_t>(pixel.g);
    *blue = static_cast<uint8_t>(pixel.b);
}

void ColorAdjuster::ApplyTone(Rgb& pixel) const
{
    pixel.r = toneCurve_[static_cast<size_t>(pixel.r)];
    pixel.g = toneCurve_[static_cast<size_t>(pixel.g)];
    pixel.b = toneCurve_[static_cast<size_t>(pixel.b)];
}

void ColorAdjuster::ApplySaturation(Rgb& pixel) const
{
    const double r = pixel.r;
    const double g = pixel.g;
    const double b = pixel.b;
    const double sum = r + g + b;
    const double intensity = sum / 3.0;
    // Guards the division for a pixel that the tone step has turned black.
    const double saturation = intensity == 0.0 ? 0.0 : 1.0 - std::min({r, g, b}) / intensity;
    const double theta = HueAngle(r, g, b);
    const double index = std::clamp(std::trunc(0.5 + 255.0 * saturation), 0.0, 255.0);
    const double s = saturationCurve_[static_cast<size_t>(index)] / 255.0;
    double rr;
    double gg;
    double bb;
    // Each third of the hue circle has one channel at (1 - s) / 3, one from MajorShare and the
    // last as the remainder, so the shares add up to 1.
    if (theta <= 120.0) {
        rr = MajorShare(s, theta);
        bb = (1.0 - s) / 3.0;
        gg = 1.0 - (rr + bb);
    } else if (theta <= 240.0) {
        rr = (1.0 - s) / 3.0;
        gg = MajorShare(s, theta - 120.0);
        bb = 1.0 - (rr + gg);
    } else {
        gg = (1.0 - s) / 3.0;
        bb = MajorShare(s, theta - 240.0);
        rr = 1.0 - (gg + bb);
    }
    // (120, 60, 60) has sum 240, saturation 0.25 and curve index 64; were the curve value 128
    // there, the result would be (160, 40, 40), again 240 in sum.
    pixel.r = ClampToByte(std::trunc(rr * sum + 0.5));
    pixel.g = ClampToByte(std::trunc(gg * sum + 0.5));
    pixel.b = ClampToByte(std::trunc(bb * sum + 0.5));
}

void ColorAdjuster::ApplyWhiteShift(Rgb& pixel) const
{
    const double r = pixel.r;
    const double g = pixel.g;
    const double b = pixel.b;
    const double x = 0.4306 * r + 0.3415 * g + 0.1784 * b;
    const double y = 0.222 * r + 0.7067 * g + 0.0713 * b;
    const double z = 0.0202 * r + 0.1295 * g + 0.9394 * b;
    const double cy = std::cbrt(y);
    // With whole channel values the linear branch is reached just for a black pixel, since blue =
    // 1 alone already gives y = 0.0713; LabInverse then turns 16 / 116 into 0 and black stays
    // black.
    const double fy = y > 0.008856 ? cy : 7.787 * y + 16.0 / 116.0;
    const double cx = std::cbrt(x / kNeutralX);
    const double cz = std::cbrt(z / kNeutralZ);
    const double aStar = 500.0 * (cx - cy);
    const double bStar = 200.0 * (cy - cz);
    // fy + aStar / 500 is the cube root of x / kNeutralX again, so x is in effect scaled by
    // whiteX_ / kNeutralX, and z likewise. With code 4, grey (200, 200, 200) becomes (251, 191,
    // 119).
    const double xShifted = whiteX_ * LabInverse(fy + aStar / 500.0);
    const double zShifted = whiteZ_ * LabInverse(fy - bStar / 200.0);
    pixel.r = ClampToByte(std::trunc(3.0627 * xShifted - 1.3928 * y - 0.4759 * zShifted));
    pixel.g = ClampToByte(std::trunc(-0.9689 * xShifted + 1.8756 * y + 0.0417 * zShifted));
    pixel.b = ClampToByte(std::trunc(0.0585 * xShifted - 0.2286 * y + 1.069 * zShifted));
}

/*
 * Recolours one RGB triple in up to three steps. SetLevels picks a tone curve, a saturation curve
 * and a target white point; Apply then runs tone, saturation and white point in that order, each
 * working on the result of the one before. Pure black and pure white skip all of it. The sepia
 * mapping stands apart and uses no levels.
 */
#include "ui/sheet/pictures/color_adjust.h"

#include <algorithm>
#include <cmath>

#include "inc/sepia_tones.h"

namespace {

constexpr double kDegreesPerRadian = 57.3;
constexpr double kNeutralWhiteZ = 1.0875;

struct WhitePoint {
    double x;
    double z;
};
// Indexed by level + 4. The middle row, level 0, must keep the z of kNeutralWhiteZ, because Apply
// compares the two exactly to skip the white point step.
constexpr WhitePoint kWhitePoints[] = {
    {0.951, 1.3374},  {0.9502, 1.284}, {0.9495, 1.2251}, {0.9496, 1.1598}, {0.9502, 1.0875},
    {0.9523, 1.008},  {0.9656, 0.9203}, {0.9638, 0.8241}, {0.9763, 0.7199},
};

double Radians(double degrees) { return degrees / kDegreesPerRadian; }

double Clamp255(double value) { return value > 255 ? 255 : value < 0 ? 0 : std::trunc(value); }

double Cube(double value) { return value * value * value; }

// The inverse of the Lab companding for one of X and Z.
double Expand(double g) { return g > 6.0 / 29.0 ? Cube(g) : (g - 16.0 / 116.0) * 0.1284191601386927; }

} // namespace

int CColorAdjust::SetLevels(int whitePointLevel, int toneLevel, int saturationLevel)
{
    toneLevel_ = toneLevel;
    saturationLevel_ = saturationLevel;
    tone_ = ToneCurve(toneLevel);
    saturation_ = SaturationCurve(saturationLevel);
    if (whitePointLevel >= -4 && whitePointLevel <= 4) {
        whiteX_ = kWhitePoints[whitePointLevel + 4].x;
        whiteZ_ = kWhitePoints[whitePointLevel + 4].z;
    }
    return 1;
}

void CColorAdjust::Saturate(double rgb[3]) const
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const double intensity = (r + g + b) / 3;
    // A colour the tone step made black has no hue to saturate.
    if (intensity == 0)
        return;
    // Hue, saturation and intensity are worked out, the saturation goes through the curve, and the
    // channel sum is kept. At level 4, (150, 100, 100) has s = 0.143, entry 36, which the curve
    // raises to 89, and the result is (198, 76, 76).
    const double s = 1 - std::min({r, g, b}) / intensity;
    // Zero for a grey, which has no hue; the test below then avoids dividing by it.
    const double d = std::sqrt((r - g) * (r - g) + (r - b) * (g - b));
    // The clamp keeps rounding errors from leaving the range that acos accepts.
    double h = d == 0 ? 0 : std::acos(std::clamp(((r - g) + (r - b)) * 0.5 / d, -1.0, 1.0)) * kDegreesPerRadian;
    if (b > g)
        h = 360 - h;
    const int index = std::clamp(static_cast<int>(std::trunc(s * 255 + 0.5)), 0, kCurveEntries - 1);
    const double s2 = saturation_[index] / 255.0;
    double fraction[3];
    // Each third of the hue circle uses the same formula with the channels rotated; the angle is
    // counted from the start of its third.
    const auto sector = [&](int low, int high, int rest, double angle) {
        fraction[low] = (1 - s2) / 3;
        fraction[high] = (1 + s2 * std::cos(Radians(angle)) / std::cos(Radians(60 - angle))) / 3;
        fraction[rest] = 1 - fraction[low] - fraction[high];
    };
    if (h <= 120)
        sector(2, 0, 1, h);
    else if (h <= 240)
        sector(0, 1, 2, h - 120);
    else
        sector(1, 2, 0, h - 240);
    const double sum = r + g + b;
    for (int c = 0; c < 3; ++c)
        rgb[c] = std::clamp(std::trunc(sum * fraction[c] + 0.5), 0.0, 255.0);
}

void CColorAdjust::MoveWhitePoint(double rgb[3]) const
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const double x = 0.4306 * r + 0.3415 * g + 0.1784 * b;
    const double y = 0.222 * r + 0.7067 * g + 0.0713 * b;
    const double z = 0.0202 * r + 0.1295 * g + 0.9394 * b;
    const double fx = std::pow(x / 0.9502, 1.0 / 3.0);
    const double fz = std::pow(z / kNeutralWhiteZ, 1.0 / 3.0);
    const double cy = std::pow(y, 1.0 / 3.0);
    // For black, fy becomes 16/116, which Expand turns back into exactly 0, so black stays black.
    const double fy = y > 0.008856 ? cy : 7.787 * y + 16.0 / 116.0;
    const double a = 500 * (fx - cy);
    const double bStar = 200 * (cy - fz);
    // For other colours this amounts to scaling X and Z by new white over neutral white while y
    // stays. Grey 120 at level -2 has its Z raised from 130.7 to 147.2 and comes out as (111, 120,
    // 136).
    const double x2 = Expand(a / 500 + fy) * whiteX_;
    const double z2 = Expand(fy - bStar / 200) * whiteZ_;
    rgb[0] = Clamp255(3.0627 * x2 - 1.3928 * y - 0.4759 * z2);
    rgb[1] = Clamp255(-0.9689 * x2 + 1.8756 * y + 0.0417 * z2);
    rgb[2] = Clamp255(0.0585 * x2 - 0.2286 * y + 1.069 * z2);
}

void CColorAdjust::Apply(BYTE& red, BYTE& green, BYTE& blue) const
{
    const bool black = red == 0 && green == 0 && blue == 0;
    const bool white = red == 255 && green == 255 && blue == 255;
    if (black || white)
        return;
    double rgb[3] = {static_cast<double>(red), static_cast<double>(green), static_cast<double>(blue)};
    // On a fresh object both levels are 0, so the curve pointers, still null, are not read.
    if (toneLevel_ != 0)
        for (double& c : rgb)
            c = tone_[static_cast<int>(c)];
    if (saturationLevel_ != 0)
        Saturate(rgb);
    // A sum of 765 is white, which the earlier steps can produce; it is left untinted.
    if (whiteZ_ != kNeutralWhiteZ && rgb[0] + rgb[1] + rgb[2] != 765)
        MoveWhitePoint(rgb);
    red = static_cast<BYTE>(rgb[0]);
    green = static_cast<BYTE>(rgb[1]);
    blue = static_cast<BYTE>(rgb[2]);
}

void MapColorToSepia(BYTE& red, BYTE& green, BYTE& blue)
{
    // Adding 50 rounds the weighted grey. It lies in 0..255, so the table index lies in 0..31:
    // pure red gives grey 77 and entry 9.
    const int grey = (30 * red + 59 * green + 11 * blue + 50) / 100;
    const BYTE* entry = kSepiaTones[grey / 8];
    red = entry[0];
    green = entry[1];
    blue = entry[2];
}

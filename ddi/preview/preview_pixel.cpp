/*
 * Changes single pixels to match the job's colour settings. MakePixelSettings decodes the settings
 * once; PixelConverter::Convert then runs for each pixel, turning it grey first if asked and then
 * applying tone, saturation and white point in that order. The converter remembers its last
 * adjusted colour, so Convert changes its state and must not run on one converter from two threads
 * at once.
 */
#include "ddi/preview/preview_pixel.h"

#include <algorithm>
#include <cmath>

#include "inc/sepia_tones.h"

namespace qx::preview {

namespace {

// The program's own degrees per radian, used both ways.
constexpr double kDegreesPerRadian = 57.3;
constexpr double kRadiansPerDegree = 1.0 / 57.3;

BYTE ClampToByte(double value)
{
    // Written as a negated test so that NaN also becomes 0.
    if (!(value > 0.0))
        return 0;
    return value >= 255.0 ? BYTE{255} : static_cast<BYTE>(value);
}

unsigned LevelAt(DWORD word, unsigned shift)
{
    return (word >> shift) & 0xF;
}

double Hue(int r, int g, int b)
{
    const double w = std::sqrt(static_cast<double>((r - g) * (r - g) + (r - b) * (g - b)));
    // The root is 0 only for greys, which have no hue and would divide by zero below.
    if (!(w > 0.0))
        return 0.0;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const double cosine = std::clamp(((r - g) + (r - b)) * 0.5 / w, -1.0, 1.0);
    const double hue = std::acos(cosine) * kDegreesPerRadian;
    // acos covers only half the circle; more blue than green means the other half. Pure blue has
    // cosine -0.5, about 120 degrees, and so becomes about 240.
    return g < b ? 360.0 - hue : hue;
}

// The share of the dominant channel of a hue sector, h degrees into it.
double Dominant(double s, double h)
{
    return (1.0 + s * std::cos(h * kRadiansPerDegree) / std::cos((60.0 - h) * kRadiansPerDegree)) / 3.0;
}

void Saturate(BYTE& red, BYTE& green, BYTE& blue, const Curve& curve)
{
    const int r = red, g = green, b = blue;
    const int intensity = (r + g + b) / 3;
    const int least = std::min({r, g, b});
    // For 200, 100, 50 the intensity is 116 and the saturation 66 * 255 / 116 = 145.
    const int saturation = intensity == 0 ? 0 : (intensity - least) * 255 / intensity;
    const double hue = Hue(r, g, b);
    const double s = curve[static_cast<size_t>(std::clamp(saturation, 0, 255))] / 255.0;
    double rs, gs, bs;
    if (hue <= 120.0) {
        // The weakest channel gets the smallest share and the third takes the rest, so the shares
        // add up to 1 and the brightness is kept until a channel is clamped.
        bs = (1.0 - s) / 3.0;
        rs = Dominant(s, hue);
        gs = 1.0 - (rs + bs);
    } else if (hue <= 240.0) {
        rs = (1.0 - s) / 3.0;
        gs = Dominant(s, hue - 120.0);
        bs = 1.0 - (rs + gs);
    } else {
        gs = (1.0 - s) / 3.0;
        bs = Dominant(s, hue - 240.0);
        rs = 1.0 - (gs + bs);
    }
    const double sum = r + g + b;
    red = ClampToByte(rs * sum + 0.5);
    green = ClampToByte(gs * sum + 0.5);
    blue = ClampToByte(bs * sum + 0.5);
}

double FromLab(double f)
{
    // Undoes both branches used for fy: 0.2069 is the cube root of 0.008856, and 0.1284 is 1 /
    // 7.787.
    return f > 0.2068927064827586 ? f * f * f : (f - 16.0 / 116.0) * 0.1284191601386927;
}

void MoveWhitePoint(BYTE& red, BYTE& green, BYTE& blue, const WhitePoint& white)
{
    const double r = red, g = green, b = blue;
    const double y = 0.222 * r + 0.7067 * g + 0.0713 * b;
    const double x = 0.4306 * r + 0.3415 * g + 0.1784 * b;
    const double z = 0.0202 * r + 0.1295 * g + 0.9394 * b;
    const double a = std::cbrt(y);
    const double fy = y > 0.008856 ? a : 7.787 * y + 16.0 / 116.0;
    const double fx = fy + (std::cbrt(x / 0.9502) - a);
    const double fz = fy - (a - std::cbrt(z / 1.0875));
    // For all but very dark colours, a white point of 0.9502 and 1.0875 would give back the
    // original x and z. y is never changed, so only the tint moves.
    const double x2 = white.x * FromLab(fx);
    const double z2 = white.z * FromLab(fz);
    red = ClampToByte(3.0627 * x2 - 1.3928 * y - 0.4759 * z2);
    green = ClampToByte(-0.9689 * x2 + 1.8756 * y + 0.0417 * z2);
    blue = ClampToByte(0.0585 * x2 - 0.2286 * y + 1.069 * z2);
}

} // namespace

PixelSettings MakePixelSettings(DWORD adjustWord, WORD colourMode)
{
    PixelSettings settings;
    settings.grey = colourMode != 0;
    settings.warmTone = (colourMode & 0x08) != 0;
    const unsigned tone = LevelAt(adjustWord, 4), saturation = LevelAt(adjustWord, 8), white = LevelAt(adjustWord, 12);
    settings.toneActive = tone != kNeutralLevel;
    settings.saturationActive = saturation != kNeutralLevel;
    settings.whiteActive = white != kNeutralLevel;
    settings.anyAdjust = settings.toneActive || settings.saturationActive || settings.whiteActive;
    // Without an adjustment the curve pointers are not set here; AdjustPixel reads each one only
    // when its flag is on.
    if (settings.anyAdjust) {
        settings.white = WhitePointOf(white);
        settings.saturationCurve = &SaturationCurve(saturation);
        settings.toneCurve = &ToneCurve(tone);
    }
    return settings;
}

void GreyPixel(BYTE& red, BYTE& green, BYTE& blue, const PixelSettings& settings)
{
    const unsigned luminance = (30u * red + 59u * green + 11u * blue) / 100u;
    if (settings.warmTone) {
        // Luminance is at most 255, so the index runs from 0 to 31.
        const BYTE* entry = kSepiaTones[luminance / 8];
        red = entry[0], green = entry[1], blue = entry[2];
    } else {
        red = green = blue = static_cast<BYTE>(luminance);
    }
}

void AdjustPixel(BYTE& red, BYTE& green, BYTE& blue, const PixelSettings& settings)
{
    if (settings.toneActive) {
        const Curve& curve = *settings.toneCurve;
        red = curve[red], green = curve[green], blue = curve[blue];
    }
    if (settings.saturationActive)
        Saturate(red, green, blue, *settings.saturationCurve);
    // Nearly white pixels, such as 250, 250, 250, are left alone.
    if (settings.whiteActive && red + green + blue < 750)
        MoveWhitePoint(red, green, blue, settings.white);
}

void PixelConverter::Convert(BYTE& red, BYTE& green, BYTE& blue)
{
    if (settings_.grey)
        GreyPixel(red, green, blue, settings_);
    if (!settings_.anyAdjust)
        return;
    const bool black = (red | green | blue) == 0;
    const bool white = (red & green & blue) == 255;
    // Returns before the cache is touched, so the remembered colour survives black and white
    // pixels in between.
    if (black || white)
        return;
    // The key is the colour after the grey step, so different inputs with the same grey share one
    // result.
    if (!cached_ || red != in_[0] || green != in_[1] || blue != in_[2]) {
        in_[0] = red, in_[1] = green, in_[2] = blue;
        AdjustPixel(red, green, blue, settings_);
        out_[0] = red, out_[1] = green, out_[2] = blue;
        cached_ = true;
        return;
    }
    red = out_[0], green = out_[1], blue = out_[2];
}

} // namespace qx::preview

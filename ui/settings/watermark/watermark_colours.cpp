/*
 * Turns a hue and shade choice into a COLORREF and finds the choice again from a colour. A
 * COLORREF holds red in its lowest byte, then green, then blue. A shade keeps the full channels of
 * the base hue and raises its zero channels to the level.
 */
#include "ui/settings/watermark/watermark_colours.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr COLORREF kBaseColours[kWatermarkHues] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0};
constexpr BYTE kLightLevels[8] = {232, 224, 192, 160, 128, 96, 64, 32};
constexpr BYTE kDarkLevels[8] = {128, 112, 96, 80, 64, 48, 32, 16};
// Grey shades by level: the light levels, then black as the pure shade.
constexpr BYTE kGreyLevels[9] = {232, 224, 192, 160, 128, 96, 64, 32, 0};

BYTE Channel(COLORREF colour, int shift) { return static_cast<BYTE>((colour >> shift) & 0xFF); }

} // namespace

COLORREF ColourFromChoice(int hue, int shade, int dark)
{
    if (hue < 0 || hue >= kWatermarkHues)
        hue = kGreyHue;
    // Also keeps `shade` within the eight-entry level tables below.
    if (shade < 0 || shade >= kPureShade)
        return kBaseColours[hue];
    const COLORREF level = (dark ? kDarkLevels : kLightLevels)[shade];
    COLORREF colour = 0;
    for (int shift : {0, 8, 16}) {
        const COLORREF base = Channel(kBaseColours[hue], shift);
        // Hue 0, light shade 2 (level 192): red stays 0xFF, green and blue become 0xC0, giving
        // 0xC0C0FF.
        colour |= (hue != kGreyHue && base != 0 ? base : level) << shift;
    }
    return colour;
}

void ChoiceFromColour(COLORREF colour, int* hue, int* shade)
{
    // These stand when nothing matches.
    int h = kGreyHue, s = kPureShade;
    const BYTE red = Channel(colour, 0), green = Channel(colour, 8), blue = Channel(colour, 16);
    if (red == green && green == blue) {
        const auto* level = std::find(std::begin(kGreyLevels), std::end(kGreyLevels), red);
        if (level != std::end(kGreyLevels))
            s = static_cast<int>(level - std::begin(kGreyLevels));
    } else {
        // Clearing the channels that hold a light level leaves the base hue: 0xC0C0FF becomes
        // 0x0000FF, hue 0, with shade 2.
        COLORREF rest = colour & 0xFFFFFF;
        for (int i = 0; i < 8; ++i)
            for (int shift : {0, 8, 16})
                if (Channel(colour, shift) == kLightLevels[i]) {
                    s = i;
                    rest &= ~(COLORREF{0xFF} << shift);
                }
        const auto* base = std::find(std::begin(kBaseColours), std::end(kBaseColours), rest);
        if (base != std::end(kBaseColours))
            h = static_cast<int>(base - std::begin(kBaseColours));
    }
    if (hue)
        *hue = h;
    if (shade)
        *shade = s;
}

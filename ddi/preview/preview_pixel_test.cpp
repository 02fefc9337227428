/*
 * Checks the preview's pixel conversion from its channel curves up to whole pixels. One test
 * samples the curves directly, while the other two go through a helper that packs three levels
 * into an adjustment word, builds settings from it and converts a single pixel. Exact results are
 * expected where a curve or the grey conversion decides them, and only directions where saturation
 * or white point does.
 */
#include "ddi/preview/preview_pixel.h"

#include <gtest/gtest.h>

namespace qx::preview {
namespace {

// Adjustment word from the three levels.
DWORD Levels(unsigned tone, unsigned saturation, unsigned white)
{
    // The neutral word Levels(4, 4, 4) is 0x4440, and Levels(8, 4, 4) is 0x4480. Levels are not
    // masked, so one above 15 would spill into the next field.
    return (tone << 4) | (saturation << 8) | (white << 12);
}

struct Rgb3 {
    int r, g, b;
    bool operator==(const Rgb3&) const = default;
};

Rgb3 Convert(DWORD adjustWord, WORD colourMode, Rgb3 in)
{
    // The converter keeps a reference to the settings, so they must be a named object that
    // outlives it. A fresh converter for each call also means that no cached pixel carries over
    // between cases.
    const PixelSettings settings = MakePixelSettings(adjustWord, colourMode);
    PixelConverter converter(settings);
    BYTE r = static_cast<BYTE>(in.r), g = static_cast<BYTE>(in.g), b = static_cast<BYTE>(in.b);
    converter.Convert(r, g, b);
    return {r, g, b};
}

TEST(PreviewCurves, PassThroughTheirLevelsValuesAndRiseFromBlackToWhite)
{
    struct Case {
        bool saturation;
        unsigned level;
        int at1, at64, at128, at192;
    };
    // Saturation 4 and tone 12 both expect the identity values 1, 64, 128 and 192: one is the
    // neutral level, the other lies above the last level, 8.
    const Case cases[] = {
        {true, 0, 0, 32, 64, 98},    {true, 3, 0, 56, 112, 168},  {true, 5, 1, 87, 143, 199},
        {true, 8, 2, 159, 191, 223}, {false, 0, 0, 40, 96, 168},  {false, 3, 0, 58, 120, 186},
        {false, 5, 2, 71, 134, 195}, {false, 8, 8, 95, 154, 206}, {true, 4, 1, 64, 128, 192},
        {false, 12, 1, 64, 128, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.saturation ? "saturation " : "tone ") << c.level);
        const Curve& curve = c.saturation ? SaturationCurve(c.level) : ToneCurve(c.level);
        EXPECT_EQ(curve[1], c.at1);
        EXPECT_EQ(curve[64], c.at64);
        EXPECT_EQ(curve[128], c.at128);
        EXPECT_EQ(curve[192], c.at192);
        EXPECT_EQ(curve[0], 0);
        EXPECT_EQ(curve[255], 255);
        for (int x = 1; x < 256; ++x)
            ASSERT_LE(curve[x - 1], curve[x]) << x;
    }
}

TEST(PreviewPixel, ConvertsGreyAndAdjustsOnlyWhatTheSettingsAsk)
{
    struct Case {
        const char* name;
        DWORD adjustWord;
        WORD colourMode;
        Rgb3 in, out;
    };
    // Tone 0 turns 64, 128 and 192 into 40, 96 and 168, the points of its curve. In "grey then
    // tone" the pixel is already grey at 128, so its 154 comes from the tone 8 curve.
    const Case cases[] = {
        {"all levels neutral", Levels(4, 4, 4), 0, {200, 100, 50}, {200, 100, 50}},
        {"black never adjusted", Levels(8, 0, 8), 0, {0, 0, 0}, {0, 0, 0}},
        {"white never adjusted", Levels(8, 0, 8), 0, {255, 255, 255}, {255, 255, 255}},
        {"tone 8 through its curve", Levels(8, 4, 4), 0, {128, 128, 128}, {154, 154, 154}},
        {"tone 0 through its curve", Levels(0, 4, 4), 0, {64, 128, 192}, {40, 96, 168}},
        {"saturation keeps a grey", Levels(4, 8, 4), 0, {100, 100, 100}, {100, 100, 100}},
        {"plain grey is the luminance", Levels(4, 4, 4), 2, {200, 100, 50}, {124, 124, 124}},
        {"warm tone takes the ramp", Levels(4, 4, 4), 8, {128, 128, 128}, {191, 144, 111}},
        {"warm tone black", Levels(4, 4, 4), 8, {0, 0, 0}, {0, 0, 0}},
        {"grey then tone", Levels(8, 4, 4), 2, {128, 128, 128}, {154, 154, 154}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.adjustWord, c.colourMode, c.in), c.out) << c.name;
}

TEST(PreviewPixel, SaturationAndWhitePointMoveColoursTheRightWay)
{
    // The spread between red and blue stands for saturation, 150 for this orange. The duller
    // colour must also keep the channel sum of 350, with 3 allowed for rounding three channels to
    // bytes.
    const Rgb3 orange{200, 100, 50};
    const Rgb3 duller = Convert(Levels(4, 0, 4), 0, orange);
    const Rgb3 brighter = Convert(Levels(4, 8, 4), 0, orange);
    EXPECT_LT(duller.r - duller.b, orange.r - orange.b);
    EXPECT_GT(brighter.r - brighter.b, orange.r - orange.b);
    EXPECT_NEAR(duller.r + duller.g + duller.b, 350, 3);

    // A grey has equal channels, so a difference between red and blue can only come from the white
    // point.
    const Rgb3 grey{128, 128, 128};
    const Rgb3 cool = Convert(Levels(4, 4, 0), 0, grey);
    const Rgb3 warm = Convert(Levels(4, 4, 8), 0, grey);
    EXPECT_GT(cool.b, cool.r);
    EXPECT_GT(warm.r, warm.b);
}

} // namespace
} // namespace qx::preview

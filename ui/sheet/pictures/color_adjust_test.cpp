// The colour sliders' transform of the sample photograph's palette and the sepia look.
#include "ui/sheet/pictures/color_adjust.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Rgb = std::array<BYTE, 3>;

// The colour is taken by value, so the caller's input stays as it was for comparison.
Rgb Adjusted(const CColorAdjust& adjust, Rgb c)
{
    adjust.Apply(c[0], c[1], c[2]);
    return c;
}

TEST(ColorAdjust, CurvesPassThroughTheirTellingEntriesAndRise)
{
    struct Case {
        bool saturation;
        int level;
        std::array<int32_t, 6> entries; // at 16, 32, 64, 128, 192, 224
    };
    // The last row has a level out of range and expects the identity. In the level -3 row the
    // first four entries are the input times 0.625, and 121 is 98 + 70 / 3, cut to a whole number.
    const Case cases[] = {
        {true, -4, {8, 16, 32, 64, 98, 178}},   {true, -1, {14, 28, 56, 112, 168, 212}},
        {true, 1, {22, 44, 87, 143, 199, 227}}, {true, 4, {40, 80, 159, 191, 223, 239}},
        {false, -4, {8, 18, 40, 96, 168, 210}}, {false, -1, {14, 28, 58, 120, 186, 220}},
        {false, 1, {21, 39, 71, 134, 195, 225}}, {false, 4, {39, 61, 95, 154, 206, 231}},
        {true, -3, {10, 20, 40, 80, 121, 189}},  {true, 9, {16, 32, 64, 128, 192, 224}},
    };
    constexpr int kAt[] = {16, 32, 64, 128, 192, 224};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.saturation ? "saturation " : "tone ") << c.level);
        const int32_t* curve = c.saturation ? CColorAdjust::SaturationCurve(c.level) : CColorAdjust::ToneCurve(c.level);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(curve[kAt[i]], c.entries[i]) << "entry " << kAt[i];
        EXPECT_EQ(curve[0], 0);
        EXPECT_EQ(curve[255], 255);
        // Entries may repeat but not fall. The assertion stops at the first drop instead of
        // reporting each later one.
        for (int x = 1; x < kCurveEntries; ++x)
            ASSERT_LE(curve[x - 1], curve[x]) << "at " << x;
    }
}

TEST(ColorAdjust, NeutralLevelsBlackAndWhiteChangeNothing)
{
    CColorAdjust neutral;
    neutral.SetLevels(0, 0, 0);
    for (const Rgb& c : {Rgb{10, 200, 30}, Rgb{128, 128, 128}, Rgb{1, 2, 3}})
        EXPECT_EQ(Adjusted(neutral, c), c);
    CColorAdjust strong;
    // Strong levels on each slider show that black and white are left alone by the early return,
    // not by weak settings.
    strong.SetLevels(4, -4, 4);
    EXPECT_EQ(Adjusted(strong, Rgb{0, 0, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(Adjusted(strong, Rgb{255, 255, 255}), (Rgb{255, 255, 255}));
}

TEST(ColorAdjust, WhitePointFollowsItsSliderAndKeepsItOutOfRange)
{
    CColorAdjust adjust;
    adjust.SetLevels(-2, 0, 0);
    EXPECT_DOUBLE_EQ(adjust.TargetWhiteX(), 0.9495);
    EXPECT_DOUBLE_EQ(adjust.TargetWhiteZ(), 1.2251);
    // Level 7 has no table row, so the white point set by level -2 remains and also colours the
    // grey below.
    adjust.SetLevels(7, 0, 0);
    EXPECT_DOUBLE_EQ(adjust.TargetWhiteZ(), 1.2251) << "a level out of range keeps the white point";
    // Gives (111, 120, 136).
    const Rgb warm = Adjusted(adjust, Rgb{120, 120, 120});
    EXPECT_GT(warm[2], warm[0]) << "a bluer white point tints grey blue";
}

TEST(ColorAdjust, SaturationMovesAwayFromOrTowardsGrey)
{
    CColorAdjust more;
    more.SetLevels(0, 0, 4);
    const Rgb vivid = Adjusted(more, Rgb{150, 100, 100});
    // The result is (198, 76, 76), a spread of 122 against 50 in the input.
    EXPECT_GT(vivid[0] - vivid[1], 50);
    CColorAdjust less;
    less.SetLevels(0, 0, -4);
    const Rgb dull = Adjusted(less, Rgb{150, 100, 100});
    // Entry 36 of the level -4 curve is 18, which gives (133, 108, 108), a spread of 25.
    EXPECT_LT(dull[0] - dull[1], 50);
    CColorAdjust outOfRange;
    // Level 12 is not 0, so the colour still goes through the saturation step; rounding there must
    // bring back the same bytes.
    outOfRange.SetLevels(0, 0, 12);
    EXPECT_EQ(Adjusted(outOfRange, Rgb{150, 100, 100}), (Rgb{150, 100, 100})) << "the identity curve";
}

TEST(ColorAdjust, AColourTheToneMadeBlackStaysBlack)
{
    CColorAdjust adjust;
    // The tone curve at level -4 takes 1 to 0.5, cut to 0. The saturation step must then return
    // before dividing by an intensity of 0.
    adjust.SetLevels(0, -4, 4);
    EXPECT_EQ(Adjusted(adjust, Rgb{1, 1, 1}), (Rgb{0, 0, 0}));
}

TEST(ColorAdjust, SepiaMapsGreyOntoItsPalette)
{
    struct Case {
        Rgb in;
        Rgb out;
    };
    // The greys 255, 0 and 128 pick entries 31, 0 and 16; pure red has grey 77 and picks entry 9.
    for (const Case& c : {Case{{255, 255, 255}, {255, 255, 255}}, Case{{0, 0, 0}, {0, 0, 0}},
                          Case{{128, 128, 128}, {191, 144, 111}}, Case{{255, 0, 0}, {127, 91, 52}}}) {
        Rgb v = c.in;
        MapColorToSepia(v[0], v[1], v[2]);
        EXPECT_EQ(v, c.out);
    }
}

} // namespace

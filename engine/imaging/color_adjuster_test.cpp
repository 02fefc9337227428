/*
 * Checks the curve tables and the pixel adjustment that uses them. The first two tests read
 * kColorAdjustCurves directly, row by row. The others call Select on an adjuster and then send
 * pixels through Apply by way of Adjusted. Where the exact result depends on arithmetic inside the
 * class, only the direction of the change is tested.
 */
#include "engine/imaging/color_adjuster.h"

#include "engine/imaging/color_adjust_curves.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

struct Pixel {
    uint8_t r, g, b;
    bool operator==(const Pixel&) const = default;
};

// Takes the pixel by value, so the caller's pixel stays available for comparison after Apply has
// changed the copy.
Pixel Adjusted(const ColorAdjuster& adjuster, Pixel pixel)
{
    adjuster.Apply(&pixel.r, &pixel.g, &pixel.b);
    return pixel;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Pixel.
// The int conversions make the channels print as numbers, not characters.
void PrintTo(const Pixel& p, std::ostream* out)
{
    *out << '(' << int{p.r} << ", " << int{p.g} << ", " << int{p.b} << ')';
}

TEST(ColorAdjustCurves, HoldTheirTellingEntriesAndRiseFromZeroTo255)
{
    struct Row {
        const char* name;
        std::array<uint32_t, 3> at64_128_192;
    };
    // The row order must match the index in kColorAdjustCurves: 0 is the identity, 1-4 are
    // saturation 14 down to 11, 5-8 saturation 1 to 4, 9-12 tone 14 down to 11, and 13-16 tone 1
    // to 4.
    const Row rows[kColorAdjustCurveCount] = {
        {"identity", {64, 128, 192}}, {"saturation 14", {32, 64, 98}}, {"saturation 13", {40, 80, 121}},
        {"saturation 12", {48, 96, 145}}, {"saturation 11", {56, 112, 168}}, {"saturation 1", {87, 143, 199}},
        {"saturation 2", {111, 159, 207}}, {"saturation 3", {135, 175, 215}}, {"saturation 4", {159, 191, 223}},
        {"tone 14", {40, 96, 168}}, {"tone 13", {46, 104, 174}}, {"tone 12", {52, 112, 180}},
        {"tone 11", {58, 120, 186}}, {"tone 1", {71, 134, 195}}, {"tone 2", {79, 141, 199}},
        {"tone 3", {87, 147, 202}}, {"tone 4", {95, 154, 206}},
    };
    for (size_t c = 0; c < kColorAdjustCurveCount; ++c) {
        SCOPED_TRACE(rows[c].name);
        const uint32_t* curve = kColorAdjustCurves[c];
        EXPECT_EQ(curve[0], 0u);
        EXPECT_EQ(curve[255], 255u);
        EXPECT_EQ(curve[64], rows[c].at64_128_192[0]);
        EXPECT_EQ(curve[128], rows[c].at64_128_192[1]);
        EXPECT_EQ(curve[192], rows[c].at64_128_192[2]);
        for (int i = 1; i < 256; ++i)
            ASSERT_LE(curve[i - 1], curve[i]) << "entry " << i;
    }
}

TEST(ColorAdjustCurves, SaturationExtremesAreTwoStraightSegments)
{
    for (int i = 0; i < 256; ++i) {
        // Entry 191 is 95.5, stored as 95, and 192 is 98. Entry 255 would be 255.5, so the minimum
        // caps it at 255.
        const double reducing = i <= 191 ? i / 2.0 : 95.5 + 2.5 * (i - 191);
        EXPECT_EQ(kColorAdjustCurves[1][i], static_cast<uint32_t>(std::min(255.0, std::floor(reducing)))) << i;
        // Entry 63 is 157.5, stored as 157, and 64 is 159.5, stored as 159. Entry 255 comes to
        // exactly 255 without a cap.
        const double raising = i < 64 ? 2.5 * i : 127.5 + 0.5 * i;
        EXPECT_EQ(kColorAdjustCurves[8][i], static_cast<uint32_t>(std::floor(raising))) << i;
    }
}

TEST(ColorAdjuster, NeverChangesBlackOrWhite)
{
    for (const uint32_t code : {0u, 1u, 4u, 11u, 14u}) {
        ColorAdjuster adjuster;
        // The saturation codes become 14, 13, 10, 3 and 14; 10 is unlisted and so selects the
        // identity.
        adjuster.Select(13, code, 14 - (code % 14));
        EXPECT_EQ(Adjusted(adjuster, {0, 0, 0}), (Pixel{0, 0, 0}));
        EXPECT_EQ(Adjusted(adjuster, {255, 255, 255}), (Pixel{255, 255, 255}));
    }
}

TEST(ColorAdjuster, WithAllCodesZeroChangesNothing)
{
    ColorAdjuster adjuster;
    adjuster.Select(0, 0, 0);
    // The steps 15, 17 and 51 all divide 255, so each channel reaches both 0 and 255.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 17) {
            for (int b = 0; b < 256; b += 51) {
                const Pixel pixel{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
                ASSERT_EQ(Adjusted(adjuster, pixel), pixel);
            }
        }
    }
}

TEST(ColorAdjuster, ToneCurveAloneMapsEachChannel)
{
    ColorAdjuster adjuster;
    adjuster.Select(0, 14, 0);
    EXPECT_EQ(Adjusted(adjuster, {128, 128, 128}), (Pixel{96, 96, 96}));
    EXPECT_EQ(Adjusted(adjuster, {64, 128, 192}), (Pixel{40, 96, 168}));
}

TEST(ColorAdjuster, SaturationKeepsGreysGreyAndMovesColours)
{
    ColorAdjuster adjuster;
    adjuster.Select(0, 0, 4);
    EXPECT_EQ(Adjusted(adjuster, {100, 100, 100}), (Pixel{100, 100, 100}));
    const Pixel muted{160, 120, 120};
    const Pixel vivid = Adjusted(adjuster, muted);
    // The gap between red and green, 40 in the muted pixel, measures the saturation.
    EXPECT_GT(vivid.r - vivid.g, muted.r - muted.g);
    adjuster.Select(0, 0, 14);
    const Pixel dull = Adjusted(adjuster, muted);
    EXPECT_LT(dull.r - dull.g, muted.r - muted.g);
}

TEST(ColorAdjuster, WarmerAndCoolerWhitesShiftGreys)
{
    ColorAdjuster adjuster;
    adjuster.Select(13, 0, 0);
    const Pixel cool = Adjusted(adjuster, {128, 128, 128});
    EXPECT_GT(cool.b, cool.r);
    adjuster.Select(4, 0, 0);
    const Pixel warm = Adjusted(adjuster, {128, 128, 128});
    EXPECT_GT(warm.r, warm.b);
}

TEST(ColorAdjuster, AnUnlistedWhiteCodeKeepsOrResetsThePairByBuild)
{
    ColorAdjuster engine(ColorAdjuster::UnlistedWhite::Keep);
    ColorAdjuster library(ColorAdjuster::UnlistedWhite::Neutral);
    for (ColorAdjuster* adjuster : {&engine, &library}) {
        // Code 13 first moves the white away from neutral, so that keeping and resetting the pair
        // give different greys for the unlisted code 7.
        adjuster->Select(13, 0, 0);
        adjuster->Select(7, 0, 0);
    }
    EXPECT_NE(Adjusted(engine, {128, 128, 128}), (Pixel{128, 128, 128}));
    EXPECT_EQ(Adjusted(library, {128, 128, 128}), (Pixel{128, 128, 128}));
}

} // namespace

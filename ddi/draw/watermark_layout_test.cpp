/*
 * Checks the watermark geometry with worked numbers, mostly on a page of 2400 × 3200. The first
 * tests cover the line, the font values and the shrinking of long text; the last one feeds lines
 * into paths and checks where the characters land. The angle variable is passed by reference and
 * read back, so one call can check both the line and the stored angle.
 */
#include "inc/watermark_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(WatermarkLayout, DiagonalOfTheLetterPage)
{
    SHORT angle = 0;
    // The sides are in the ratio 3 : 4, which makes the diagonal exactly 4000.
    const WatermarkLine line = WatermarkLineOf(true, false, angle, 2400, 3200);
    EXPECT_EQ(angle, 53);
    EXPECT_EQ(line.escapement, 531);
    EXPECT_DOUBLE_EQ(line.length, 4000.0);
}

TEST(WatermarkLayout, CustomAnglesAndHorizontalText)
{
    const struct {
        SHORT angle;
        SHORT stored;
        double length;
    } cases[] = {{0, 0, 2400}, {90, 90, 3200}, {450, 90, 3200}, {180, 180, 2400}, {-90, 270, 3200}};
    // 450 and -90 check the wrap into 0 to 359; the lengths must be the plain page sides.
    for (const auto& c : cases) {
        SHORT angle = c.angle;
        const WatermarkLine line = WatermarkLineOf(true, true, angle, 2400, 3200);
        EXPECT_EQ(angle, c.stored);
        EXPECT_NEAR(line.length, c.length, 1e-9) << c.angle;
    }
    SHORT steep = 80;
    // The tolerance is tight enough to tell 22/7 from π, which would change this length by about
    // 0.3.
    EXPECT_NEAR(WatermarkLineOf(true, true, steep, 2400, 3200).length, 3200 / std::sin(80 * (22.0 / 7.0) / 180), 1e-6);
    SHORT flat = 45;
    EXPECT_DOUBLE_EQ(WatermarkLineOf(false, false, flat, 2400, 3200).length, 2400.0);
}

TEST(WatermarkLayout, FontAndCharacterSet)
{
    EXPECT_EQ(WatermarkCharset(u"Korean"), 129);
    EXPECT_EQ(WatermarkCharset(u"Japanese"), 128);
    EXPECT_EQ(WatermarkCharset(u"English"), 0);
    EXPECT_EQ(WatermarkFontHeight(600, 72), -600);
    EXPECT_EQ(WatermarkFontHeight(0, 72), -300);
    EXPECT_EQ(WatermarkSizeStep(300, 600), 1);
    EXPECT_EQ(WatermarkSizeStep(600, 300), 4);
    EXPECT_EQ(WatermarkSizeStep(600, 0), 1);
}

TEST(WatermarkLayout, LongTextShrinksUntilItFitsOrIsTooSmall)
{
    WORD height = 72;
    const auto width = [](WORD h) { return std::pair{40.0 * h, 4.0 * h}; };
    // The text fits once 40h <= 2000 - 8h, so h may be at most 41; steps of 4 from 72 first reach
    // that at 40.
    EXPECT_EQ(FitWatermark(height, 4, 2000, width), 40);
    EXPECT_EQ(height, 40);
    WORD never = 5;
    // A step of 0 counts as 1, so the height goes 5, 4, 3, 2 and stops below 3 although the text
    // never fits.
    EXPECT_EQ(FitWatermark(never, 0, 10, [](WORD) { return std::pair{1e9, 0.0}; }), 2);
    EXPECT_EQ(never, 2);
}

// Where the characters go: a horizontal row centred on the page, a diagonal line through its
// centre, a spread text from one widest character in to the other, and the last place on it.
TEST(WatermarkLayout, ThePathCentresTheTextOrSpreadsIt)
{
    SHORT angle = 0;
    const WatermarkLine row = WatermarkLineOf(false, false, angle, 2400, 3200);
    const WatermarkPath across = WatermarkPathOf(row, false, false, 4, 2400, 3200, 1000, 100, 80, 192);
    // (2400 - 1000) / 2 = 700, and the row lies half of 80 above the middle: 1600 - 40 = 1560.
    EXPECT_DOUBLE_EQ(across.first, 700);
    EXPECT_EQ(across.At(across.first), (std::pair{700.0, 1560.0}));
    EXPECT_TRUE(across.OnPage(2400));
    EXPECT_FALSE(across.OnPage(2401));

    const WatermarkLine diagonal = WatermarkLineOf(true, false, angle, 2400, 3200);
    const WatermarkPath along = WatermarkPathOf(diagonal, true, false, 4, 2400, 3200, 1000, 100, 80, 192);
    EXPECT_DOUBLE_EQ(along.first, 1500);
    // Half the text before the centre, shifted up the page by a quarter of the cell's height
    // across the line and down by half a line along it.
    const auto [x, y] = along.At(along.first);
    // With sine 0.8 and cosine 0.6 this is 1200 - 38 - 300 = 862.
    EXPECT_NEAR(x, 1200 - std::trunc(192 * diagonal.sine * 0.25) - 500 * diagonal.cosine, 1e-9);
    EXPECT_NEAR(y, 3200 - (1600 + std::trunc(80 * diagonal.cosine * 0.5) - 500 * diagonal.sine), 1e-9);
    EXPECT_FALSE(along.OnPage(0)) << "the line's start lies left of the page";

    const WatermarkPath spread = WatermarkPathOf(row, false, true, 4, 2400, 3200, 1000, 100, 80, 192);
    EXPECT_DOUBLE_EQ(spread.first, 100);
    // 1200 units remain after the text and both margins, shared by the three gaps between four
    // characters: 400 each.
    EXPECT_DOUBLE_EQ(spread.gap, (2400 - 1000 - 200) / 3.0);
    EXPECT_DOUBLE_EQ(WatermarkPathOf(row, false, true, 1, 2400, 3200, 250, 100, 80, 192).gap, 0) << "one character";
}

} // namespace

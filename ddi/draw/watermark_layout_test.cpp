#include "ddi/draw/watermark_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ddi::draw {
namespace {

DDIWatermark Record(DWORD rotated, DWORD custom, SHORT angle)
{
    DDIWatermark wm{};
    wm.height = 72;
    wm.rotated = rotated;
    wm.customAngle = custom;
    wm.angle = angle;
    return wm;
}

TEST(WatermarkLayout, DiagonalOfTheLetterPage)
{
    DDIWatermark wm = Record(1, 0, 0);
    const WatermarkLine line = DDIWatermarkLine(wm, 2400, 3200);
    EXPECT_EQ(wm.angle, 53);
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
    for (const auto& c : cases) {
        DDIWatermark wm = Record(1, 1, c.angle);
        const WatermarkLine line = DDIWatermarkLine(wm, 2400, 3200);
        EXPECT_EQ(wm.angle, c.stored);
        EXPECT_NEAR(line.length, c.length, 1e-9) << c.angle;
    }
    DDIWatermark steep = Record(1, 1, 80);
    EXPECT_NEAR(DDIWatermarkLine(steep, 2400, 3200).length, 3200 / std::sin(80 * (22.0 / 7.0) / 180), 1e-6);
    DDIWatermark flat = Record(0, 0, 45);
    EXPECT_DOUBLE_EQ(DDIWatermarkLine(flat, 2400, 3200).length, 2400.0);
}

TEST(WatermarkLayout, FontAndCharacterSet)
{
    EXPECT_EQ(DDIWatermarkCharset(u"Korean"), 129);
    EXPECT_EQ(DDIWatermarkCharset(u"Japanese"), 128);
    EXPECT_EQ(DDIWatermarkCharset(u"English"), 0);
    EXPECT_EQ(DDIWatermarkFontHeight(600, 72), -600);
    EXPECT_EQ(DDIWatermarkFontHeight(0, 72), -300);
    EXPECT_EQ(DDIWatermarkSizeStep(300, 600), 1);
    EXPECT_EQ(DDIWatermarkSizeStep(600, 300), 4);
    EXPECT_EQ(DDIWatermarkSizeStep(600, 0), 1);
}

TEST(WatermarkLayout, LongTextShrinksUntilItFitsOrIsTooSmall)
{
    DDIWatermark wm = Record(0, 0, 0);
    const auto width = [](WORD height) { return std::pair{40.0 * height, 4.0 * height}; };
    EXPECT_EQ(DDIFitWatermark(wm, 4, 2000, width), 40);
    EXPECT_EQ(wm.height, 40);
    DDIWatermark never = Record(0, 0, 0);
    never.height = 5;
    EXPECT_EQ(DDIFitWatermark(never, 0, 10, [](WORD) { return std::pair{1e9, 0.0}; }), 2);
    EXPECT_EQ(never.height, 2);
}

} // namespace
} // namespace ddi::draw

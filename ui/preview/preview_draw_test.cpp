// The colour treatment every colour of the pictures passes through, and the guard on float
// lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/preview/preview_draw.h"

namespace qx::preview::test {
namespace {

// Integer rounding is part of what these rows fix. At level 1 the row 255, 128, 0 gives 160 for
// green: 3 * (255 - 128) / 4 is 95 after truncation, and 255 - 95 is 160.
TEST(MapPreviewColor, GreySepiaAndQualityTints)
{
    const struct {
        int32_t mode;
        int32_t level;
        BYTE r, g, b;
        COLORREF expected;
    } cases[] = {
        {0, 0, 12, 34, 56, RGB(12, 34, 56)},      // colour, best: unchanged
        {1, 0, 255, 0, 0, RGB(77, 77, 77)},        // (30 * 255 + 50) / 100
        {1, 0, 0, 0, 255, RGB(28, 28, 28)},        // (11 * 255 + 50) / 100
        {1, 0, 255, 255, 255, RGB(255, 255, 255)},
        {3, 0, 0, 0, 0, RGB(0, 0, 0)},             // sepia entry 0
        {3, 0, 255, 255, 255, RGB(255, 255, 255)}, // entry 31
        {3, 0, 128, 128, 128, RGB(191, 144, 111)}, // luminance 128: entry 16
        {0, 1, 0, 0, 0, RGB(64, 64, 64)},          // 255 - 3 * 255 / 4
        {0, 2, 0, 0, 0, RGB(128, 128, 128)},       // 255 - 255 / 2
        {0, 1, 255, 128, 0, RGB(255, 160, 64)},
        {1, 2, 255, 0, 0, RGB(166, 166, 166)},     // grey 77, then 255 - 178 / 2
    };
    for (const auto& c : cases) {
        // A zeroed record for each row, so no setting carries over from the row before.
        CPreviewSettings s{};
        s.colorMode = c.mode;
        s.qualityLevel = c.level;
        EXPECT_EQ(MapPreviewColor(&s, c.r, c.g, c.b), c.expected)
            << "mode " << c.mode << " level " << c.level << " rgb " << int{c.r} << "," << int{c.g} << "," << int{c.b};
    }
}

// The value -12.9 tells truncation from flooring, which would give -13. Converting a double that
// the integer type cannot hold is undefined in C++, so infinity, NaN and the finite but too large
// 1e12 must all come out as 0.
TEST(Truncated, FiniteValuesTruncateTowardZeroAndOthersGiveZero)
{
    EXPECT_EQ(Truncated(12.9), 12);
    EXPECT_EQ(Truncated(-12.9), -12);
    EXPECT_EQ(Truncated(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(Truncated(std::nan("")), 0);
    EXPECT_EQ(Truncated(1e12), 0);
}

} // namespace
} // namespace qx::preview::test

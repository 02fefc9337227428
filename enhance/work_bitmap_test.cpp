// Rectangle copies and the padded working copy.
#include "enhance/test_image.h"
#include "enhance/work_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace qx::enhance::test {
namespace {

// Writes a pixel's own coordinates into its colour, so a comparison after a copy shows which
// source pixel arrived there.
Bgr Code(int32_t x, int32_t y)
{
    return Bgr{static_cast<BYTE>(x), static_cast<BYTE>(y), static_cast<BYTE>(x * 16 + y)};
}

TestImage Coded(int32_t width, int32_t height, bool topDown = false)
{
    TestImage image(width, height, topDown);
    image.Fill(Code);
    return image;
}

TEST(CopyRect24, SameSizeDoubledAndSampledBetweenRowOrders)
{
    for (const bool topDown : {false, true}) {
        const TestImage source = Coded(10, 8, topDown);
        // The destination has the opposite row order to the source, so a copy that ignored row
        // order would come out upside down.
        TestImage same(4, 3, !topDown);
        ASSERT_EQ(CopyRect24(source.Bitmap(), RECT{2, 3, 6, 6}, same.Bitmap(), RECT{0, 0, 4, 3}), 0);
        TestImage doubled(8, 6);
        ASSERT_EQ(CopyRect24(source.Bitmap(), RECT{2, 3, 6, 6}, doubled.Bitmap(), RECT{0, 0, 8, 6}), 0);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                // Each source pixel covers a 2 x 2 block: output pixel (5, 3) comes from (2 + 5 /
                // 2, 3 + 3 / 2) = (4, 4).
                EXPECT_EQ(doubled.At(x, y), Code(2 + x / 2, 3 + y / 2));
                if (x < 4 && y < 3) {
                    EXPECT_EQ(same.At(x, y), Code(2 + x, 3 + y));
                }
            }
        // Halving samples every other pixel; a step of 10/3 rounds to columns 0, 3, 7.
        TestImage sampled(3, 4);
        ASSERT_EQ(CopyRect24(source.Bitmap(), RECT{0, 0, 10, 8}, sampled.Bitmap(), RECT{0, 0, 3, 4}), 0);
        EXPECT_EQ(sampled.At(1, 1), Code(3, 2));
        // Column 2 is at 6.67 and must round up to 7, which tells rounding from truncation; row 3
        // is at exactly 6.
        EXPECT_EQ(sampled.At(2, 3), Code(7, 6));
    }
}

// Steps below one half would round the last pixel one past the source's end.
TEST(CopyRect24, StrongEnlargementStaysInsideTheSource)
{
    const TestImage source = Coded(2, 2);
    TestImage big(7, 7);
    ASSERT_EQ(CopyRect24(source.Bitmap(), RECT{0, 0, 2, 2}, big.Bitmap(), RECT{0, 0, 7, 7}), 0);
    // The step is 2/7, so pixel 6 falls at 1.71 and would round to column 2, while the last column
    // is 1.
    EXPECT_EQ(big.At(6, 6), Code(1, 1));
    EXPECT_EQ(big.At(0, 0), Code(0, 0));
}

TEST(CopyRect24, RefusesOtherDepthsAndAreasOutsideTheBitmaps)
{
    const TestImage source = Coded(6, 6);
    TestImage out(6, 6);
    const RECT all{0, 0, 6, 6};
    EXPECT_EQ(CopyRect24(source.Bitmap(), RECT{0, 0, 7, 6}, out.Bitmap(), all), -1);
    EXPECT_EQ(CopyRect24(source.Bitmap(), RECT{3, 0, 3, 6}, out.Bitmap(), all), -1);
    // The size matches the source here, so only the left edge of -1 can cause the refusal.
    EXPECT_EQ(CopyRect24(source.Bitmap(), all, out.Bitmap(), RECT{-1, 0, 5, 6}), -1);
    VDImageDesc deep = source.desc;
    deep.bitsPerPixel = 32;
    std::vector<BYTE> pixels(6 * 6 * 4);
    WorkBitmap wide;
    // InitOver accepts 32 bits per pixel, which leaves the refusal of that depth to CopyRect24.
    ASSERT_TRUE(wide.InitOver(pixels.data(), deep));
    EXPECT_EQ(CopyRect24(wide, all, out.Bitmap(), all), -1);
}

// Inside the image the margins are real neighbours; at its edges the outermost pixels repeat.
TEST(WorkBitmap, PaddedCopyTakesOrRepeatsItsSurroundings)
{
    const TestImage source = Coded(12, 10);
    WorkBitmap inner;
    ASSERT_TRUE(inner.InitPadded(source.Bitmap(), RECT{4, 3, 7, 6}));
    // Three pixels plus two margins of two make 7, and the copy's origin is source pixel (2, 1).
    EXPECT_EQ(inner.desc().width, 7);
    EXPECT_EQ(inner.desc().height, 7);
    const ImageView a = inner.View();
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 7; ++x)
            ASSERT_EQ(0, std::memcmp(a.Pixel(x, y), Code(2 + x, 1 + y).data(), 3));

    WorkBitmap corner;
    // The rectangle touches the left and bottom edges, so both of those margins have to be
    // repeated.
    ASSERT_TRUE(corner.InitPadded(source.Bitmap(), RECT{0, 9, 2, 10}));
    const ImageView b = corner.View();
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            // Clamping the coordinate gives the same result as repeating the edge: x = 0 maps to
            // -2 and then 0, and y = 4 maps to 11 and then 9.
            const int32_t sx = std::clamp(x - 2, 0, 11);
            const int32_t sy = std::clamp(9 + y - 2, 0, 9);
            ASSERT_EQ(0, std::memcmp(b.Pixel(x, y), Code(sx, sy).data(), 3)) << x << "," << y;
        }
    const RECT expectedInner{2, 2, 4, 3};
    EXPECT_EQ(corner.Inner().left, expectedInner.left);
    EXPECT_EQ(corner.Inner().bottom, expectedInner.bottom);
}

} // namespace
} // namespace qx::enhance::test

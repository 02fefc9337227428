// Replication detection on images enlarged by known factors.
#include "enhance/replication/replication_detector.h"
#include "enhance/test_image.h"

#include <gtest/gtest.h>

#include <random>

namespace qx::enhance::test {
namespace {

// Every pixel differs from its neighbours, every row from the rows beside it and the top
// row from the bottom row.
TestImage Distinct(int32_t width, int32_t height, uint32_t seed)
{
    std::mt19937 random(seed);
    TestImage image(width, height);
    // Blue moves by 37 (mod 256) from column to column and red by 53 from row to row, so
    // neighbours differ whatever the random green byte is.
    image.Fill([&](int32_t x, int32_t y) {
        return Bgr{static_cast<BYTE>(x * 37 + y * 11 + 1), static_cast<BYTE>(random() % 256), static_cast<BYTE>(y * 53)};
    });
    return image;
}

TEST(ReplicationDetector, FindsFourTimesReplication)
{
    const TestImage big = Replicated(Distinct(24, 16, 1), 4);
    ReplicationDetector detector;
    detector.Analyze(big.View());
    ASSERT_TRUE(detector.IsActive());
    EXPECT_EQ(detector.columnFactor(), 4);
    EXPECT_EQ(detector.rowFactor(), 4);
    EXPECT_EQ(detector.reducedColumns(), 24);
    EXPECT_EQ(detector.reducedRows(), 16);
}

TEST(ReplicationDetector, FactorsOutsideThreeToEightAreNotReplication)
{
    for (const int32_t factor : {1, 2, 9}) {
        ReplicationDetector detector;
        // The enlarged image is a temporary that dies at the end of this statement, so the checks
        // below rest on what Analyze stored in the detector.
        detector.Analyze(Replicated(Distinct(20, 12, 2), factor).View());
        EXPECT_FALSE(detector.IsActive()) << factor;
    }
    for (const int32_t factor : {3, 5, 8}) {
        ReplicationDetector detector;
        detector.Analyze(Replicated(Distinct(20, 12, 2), factor).View());
        EXPECT_TRUE(detector.IsActive()) << factor;
        EXPECT_EQ(detector.reducedColumns(), 20) << factor;
        EXPECT_EQ(detector.reducedRows(), 12) << factor;
    }
}

// Columns repeated 3 and 4 times in turn (a factor of 3.5), rows 4 times.
TEST(ReplicationDetector, AcceptsAlternatingRuns)
{
    const TestImage small = Distinct(20, 10, 3);
    std::vector<int32_t> columnOf;
    // Even columns are written 3 times and odd ones 4 times, 7 pixels a pair, so 20 columns become
    // 70.
    for (int32_t x = 0; x < 20; ++x)
        columnOf.insert(columnOf.end(), x % 2 ? 4 : 3, x);
    TestImage big(static_cast<int32_t>(columnOf.size()), 40);
    big.Fill([&](int32_t x, int32_t y) { return small.At(columnOf[x], y / 4); });
    ReplicationDetector detector;
    detector.Analyze(big.View());
    ASSERT_TRUE(detector.IsActive());
    // The factor reported is the shorter run, 3; the cell count follows the real runs, so it is 20
    // and not 70 / 3 = 23.
    EXPECT_EQ(detector.columnFactor(), 3);
    EXPECT_EQ(detector.reducedColumns(), 20);
    EXPECT_EQ(detector.reducedRows(), 10);
}

TEST(ReplicationDetector, PhotographsAndFlatImagesAreNotReplicated)
{
    ReplicationDetector photo;
    photo.Analyze(Distinct(64, 48, 4).View());
    EXPECT_FALSE(photo.IsActive());
    TestImage flat(64, 48);
    flat.Fill([](int32_t, int32_t) { return Bgr{9, 9, 9}; });
    ReplicationDetector single;
    single.Analyze(flat.View());
    EXPECT_FALSE(single.IsActive());
    EXPECT_FALSE(single.Check(RECT{0, 0, 64, 48}));
}

std::vector<int32_t> Margins(const ReducedRect& r)
{
    return {r.margins[0], r.margins[1], r.margins[2], r.margins[3]};
}

TEST(ReplicationDetector, MapsRectanglesToCellsWithMargins)
{
    ReplicationDetector detector;
    detector.Analyze(Replicated(Distinct(24, 16, 5), 4).View());
    ASSERT_TRUE(detector.IsActive());
    ReducedRect r;
    // Pixels 8 to 40 are cells 2 to 10, so 8 cells; a margin of 2 on both sides makes 12, from
    // cell 0 (pixel 0) to cell 12 (pixel 48).
    ASSERT_EQ(detector.MapRect(RECT{8, 8, 40, 40}, 2, &r), 0);
    EXPECT_EQ(r.width, 12);
    EXPECT_EQ(r.height, 12);
    EXPECT_EQ(r.source.left, 0);
    EXPECT_EQ(r.source.right, 48);
    EXPECT_EQ(Margins(r), (std::vector<int32_t>{2, 2, 2, 2}));

    // All 24 cells across are already taken, so no surroundings are left and the margins shrink to
    // 0.
    ASSERT_EQ(detector.MapRect(RECT{0, 0, 96, 64}, 2, &r), 0);
    EXPECT_EQ(r.width, 24);
    EXPECT_EQ(Margins(r), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(r.source.right, 96);

    // An offset inside a cell is kept; rectangles outside the image are refused.
    ASSERT_EQ(detector.MapRect(RECT{5, 0, 13, 4}, 0, &r), 0);
    // Pixel 5 lies in cell 1 and pixel 13 in cell 3, both at offset 1; the width is 3 - 1 = 2
    // cells.
    EXPECT_EQ(r.width, 2);
    EXPECT_EQ(r.source.left, 5);
    EXPECT_EQ(r.source.right, 13);
    EXPECT_EQ(detector.MapRect(RECT{0, 0, 97, 4}, 0, &r), -1);
    // Edges 4 and 6 both fall in cell 1, which makes zero cells; 4 to 8 reaches cell 2 and makes
    // one.
    EXPECT_FALSE(detector.Check(RECT{4, 4, 6, 6}));
    EXPECT_TRUE(detector.Check(RECT{4, 4, 8, 8}));
}

} // namespace
} // namespace qx::enhance::test

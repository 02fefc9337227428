// Floyd-Steinberg diffusion with dot spacing on crafted rows.
#include "halftone/ht_routines.h"
#include "halftone/plane_fixture.h"

#include <gtest/gtest.h>

namespace qx::halftone::test {
namespace {

class FsRow {
public:
    FsRow(std::vector<uint8_t> ink, int16_t threshold) : noise_(FlatNoiseTable(threshold)), plane_(std::move(ink))
    {
        plane_.state().diffusionTable = noise_.data();
    }
    PlaneFixture& plane() { return plane_; }
    void Run() { HTRowDiffuseFS(&plane_.state(), 0, nullptr); }
    void RunMulti() { HTRowDiffuseFSMulti(&plane_.state(), 0, nullptr); }

private:
    std::vector<uint8_t> noise_;
    PlaneFixture plane_;
};

TEST(FloydSteinberg, VeryLightValuesMeetAFixedThreshold)
{
    FsRow row(std::vector<uint8_t>(16, 2), 35);
    row.plane().Error(0) = 16 * 300;
    row.Run();
    EXPECT_EQ(row.plane().DotCount(0), 0u);

    FsRow carried(std::vector<uint8_t>(16, 2), 35);
    carried.plane().Error(0) = 16 * 400;
    carried.Run();
    EXPECT_TRUE(carried.plane().Dot(0, 0));
}

TEST(FloydSteinberg, APageStartsAsIfWhitePrecededIt)
{
    // Value 8 aims at dots 45 units apart; the row starts 72 units from any dot, so the
    // first pixel is already far enough to print.
    FsRow row(std::vector<uint8_t>(16, 8), 35);
    row.Run();
    EXPECT_TRUE(row.plane().Dot(0, 0));
    for (int x = 1; x < 5; ++x)
        EXPECT_FALSE(row.plane().Dot(0, x)) << x;
}

TEST(FloydSteinberg, DistancesRunFromEveryDot)
{
    std::vector<uint8_t> ink(32, 0);
    ink[10] = 255;
    FsRow row(ink, 35);
    row.Run();
    ASSERT_TRUE(row.plane().Dot(0, 10));
    EXPECT_EQ(row.plane().DotCount(0), 1u);
    EXPECT_EQ(row.plane().Distance(10), 0);
    for (int d = 1; d <= 10; ++d)
        EXPECT_LE(row.plane().Distance(10 - d), 8 * d) << d;
    EXPECT_EQ(row.plane().Distance(9), 8);
    EXPECT_EQ(row.plane().Distance(11), 8);
    EXPECT_EQ(row.plane().Distance(12), 16);
}

TEST(FloydSteinberg, EightLevelsWriteLevelEightAsSeven)
{
    std::vector<uint8_t> ink(16, 0);
    ink[1] = 255; // level 7, remainder 3
    FsRow row(ink, 20);
    row.plane().state().levels = 8;
    row.plane().Error(1) = 16 * 10;
    row.RunMulti();
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_TRUE(row.plane().Dot(plane, 1)) << plane;
    // 3 + 10 - 36 is passed on: 3/16 of it to the cell down left.
    EXPECT_EQ(row.plane().Error(0), 3 * (13 - 36));
}

TEST(FloydSteinberg, MultiLevelPlanesTheRoutineCannotServeGetNoDots)
{
    for (const uint16_t levels : {5, 6, 7, 9}) {
        FsRow row(std::vector<uint8_t>(16, 200), 35);
        row.plane().state().levels = levels;
        row.RunMulti();
        EXPECT_EQ(row.plane().DotCount(0) + row.plane().DotCount(1) + row.plane().DotCount(2), 0u) << levels;
    }
    FsRow wide(std::vector<uint8_t>(16, 200), 35);
    wide.plane().state().levels = 4;
    wide.plane().state().square = 0;
    wide.RunMulti();
    EXPECT_EQ(wide.plane().DotCount(0) + wide.plane().DotCount(1), 0u);
    EXPECT_EQ(wide.plane().Distance(0), 72);
}

// Method 4: a light cyan value keeps its distance to magenta's dots when magenta is
// lighter, or darker but within the partner limit of the cyan value (67 at value 20).
TEST(FloydSteinberg, CoupledCyanKeepsAwayFromMagentaDots)
{
    struct Case {
        uint8_t magenta;
        bool cyanDot;
    };
    for (const Case c : {Case{0, true}, Case{10, false}, Case{60, false}, Case{100, true}}) {
        FsRow row(std::vector<uint8_t>(16, 20), 35);
        std::vector<uint8_t> magenta(16, 0);
        magenta[0] = c.magenta;
        std::vector<uint8_t> magentaDistances(17, 72);
        magentaDistances[0] = 0;
        ILPlaneState& cyan = row.plane().state();
        cyan.ink = kInkCyan;
        cyan.pairFlag = 1;
        cyan.partnerInput = magenta.data();
        cyan.partnerDistance = magentaDistances.data();
        row.Run();
        EXPECT_EQ(row.plane().Dot(0, 0), c.cyanDot) << int{c.magenta};
    }
}

} // namespace
} // namespace qx::halftone::test

// Threshold-modulated diffusion on crafted rows.
#include "halftone/ht_routines.h"
#include "halftone/plane_fixture.h"

#include <gtest/gtest.h>

namespace qx::halftone::test {
namespace {

// Tables of method 9 the tests control: records, thresholds and mask.
struct ModulationTables {
    // Four bytes for each input value; byte 1 is the residual these tests overwrite to force a
    // case.
    std::vector<uint8_t> record;
    // Four error weights in 256ths for each residual: ahead on this row, then ahead, straight down
    // and behind on the next.
    std::vector<uint8_t> weights;
    std::vector<uint8_t> thresholds;
    // 128 rows of 128 columns. All zero, it keeps the masked thresholds out of play until a test
    // sets a cell.
    std::vector<uint8_t> mask = std::vector<uint8_t>(128 * 128, 0);

    ModulationTables()
        : record(ShippedTable(701).begin(), ShippedTable(701).end()),
          weights(ShippedTable(124).begin(), ShippedTable(124).end()),
          thresholds(ShippedTable(125).begin(), ShippedTable(125).end())
    {
    }
    // The state keeps bare pointers into these vectors, so the tables must outlive the run;
    // entries changed in place after attaching are still seen.
    void Attach(ILPlaneState& p) const
    {
        p.record = record.data();
        p.weights = weights.data();
        p.thresholds = thresholds.data();
        p.mask = mask.data();
    }
    void SetThresholds(uint8_t plain, uint8_t masked)
    {
        // Thresholds lie in pairs by residual, the plain one at the even index and the masked one
        // after it.
        for (size_t i = 0; i < thresholds.size(); i += 2) {
            thresholds[i] = plain;
            thresholds[i + 1] = masked;
        }
    }
};

TEST(ModulatedDiffusion, ZeroInkNeverPrintsAndPassesItsCarryOn)
{
    ModulationTables tables;
    PlaneFixture f(std::vector<uint8_t>(16, 0));
    tables.Attach(f.state());
    f.Error(0) = 1000;
    // The start of the row wipes this cell before any share arrives; otherwise it would end at 500
    // + 195 instead of 195.
    f.Error(-1) = 500;
    HTRowModulated(&f.state(), 0, nullptr);
    EXPECT_EQ(f.DotCount(0), 0u);
    // Weights row 0 is 182, 6, 18, 50. Position 0 keeps 18/256 of its error and hands
    // 182/256 on; position 1 gives 50/256 of that back down behind it.
    const int ahead = 1000 * 182 / 256;
    EXPECT_EQ(f.Error(0), 1000 * 18 / 256 + ahead * 50 / 256);
    EXPECT_EQ(f.Error(-1), 1000 * 50 / 256);
}

TEST(ModulatedDiffusion, AFullResidualAlwaysPrints)
{
    ModulationTables tables;
    for (int v = 0; v < 256; ++v)
        tables.record[4 * v + 1] = 255;
    PlaneFixture f(std::vector<uint8_t>(8, 7));
    tables.Attach(f.state());
    // With this carry the sum is -5000 + 255 = -4745, below every threshold, so only the rule for
    // a full residual can print. Each dot takes 255 off again, so the debt never helps a later
    // pixel.
    f.Error(0) = -5000;
    HTRowModulated(&f.state(), 0, nullptr);
    EXPECT_EQ(f.DotCount(0), 8u);
}

TEST(ModulatedDiffusion, RightToLeftReadsTheMaskOneColumnOn)
{
    ModulationTables tables;
    // The plain threshold is out of reach and the masked one passes any positive error, so the
    // mask cell alone decides the dot.
    tables.SetThresholds(255, 0);
    const int offset = 5;
    const int first = 32;
    // Dot 15 reads column 5 + 32 + 15 = 52 from left to right, and 53 from right to left, where
    // one is added. Only 53 is set.
    tables.mask[3 * 128 + ((offset + first + 16) & 127)] = 1;
    for (const uint16_t direction : {0, 1}) {
        std::vector<uint8_t> ink(16, 0);
        ink[15] = 100;
        PlaneFixture f(ink, first);
        tables.Attach(f.state());
        f.state().phaseRow = 3;
        f.state().phaseColumn = offset;
        f.state().direction = direction;
        HTRowModulated(&f.state(), 0, nullptr);
        EXPECT_EQ(f.Dot(0, 15), direction == 0) << direction;
        EXPECT_EQ(f.Bits(0)[1], direction == 0 ? 0x01 : 0x00);
    }
}

TEST(ModulatedDiffusion, TheCellBehindTheFirstPositionIsCleared)
{
    ModulationTables tables;
    PlaneFixture f(std::vector<uint8_t>(8, 0));
    tables.Attach(f.state());
    // No ink and no carry means no share flows back here, so a zero can only come from the
    // clearing at the start.
    f.Error(-1) = 500;
    HTRowModulated(&f.state(), 0, nullptr);
    EXPECT_EQ(f.Error(-1), 0);
}

TEST(ModulatedDiffusion, TheSecondPassWritesTheSecondRow)
{
    ModulationTables tables;
    for (int v = 0; v < 256; ++v)
        tables.record[4 * v + 1] = 255;
    PlaneFixture f(std::vector<uint8_t>(8, 9));
    tables.Attach(f.state());
    // A single-bit plane then writes to its second bit row in place of the first.
    f.state().secondPass = 1;
    HTRowModulated(&f.state(), 0, nullptr);
    EXPECT_EQ(f.DotCount(0), 0u);
    EXPECT_EQ(f.DotCount(1), 8u);
}

class ModulatedPair : public ::testing::Test {
protected:
    // Residuals of 200 on both planes: the joint residual 400 forces one dot and leaves 145.
    ModulatedPair()
    {
        // 200 + 200 reaches 255, so one dot is forced and 400 - 255 = 145 stays as the joint
        // residual.
        for (int v = 0; v < 256; ++v)
            tables.record[4 * v + 1] = 200;
        // The errors left after the forced dot sum to about 145, under 255, so no extra dot blurs
        // which ink was chosen.
        tables.SetThresholds(255, 255);
        for (PlaneFixture* f : {&a, &p})
            tables.Attach(f->state());
        a.state().partner = 1;
    }
    void Run()
    {
        ILPlaneState planes[2] = {a.state(), p.state()};
        HTRowModulatedPair(planes, 0, nullptr);
    }
    ModulationTables tables;
    PlaneFixture a{std::vector<uint8_t>(8, 0)};
    PlaneFixture p{std::vector<uint8_t>(8, 0)};
};

TEST_F(ModulatedPair, AForcedDotGoesToTheLargerErrorAndToAOnEqual)
{
    std::vector<uint8_t> one(8, 0);
    one[0] = 1;
    PlaneFixture equalA(one), equalP(one);
    for (PlaneFixture* f : {&equalA, &equalP})
        tables.Attach(f->state());
    equalA.state().partner = 1;
    // The routine finds the partner by its index in this array. The states are copies, but their
    // pointers still lead to the fixtures' rows, where the dots are checked.
    ILPlaneState planes[2] = {equalA.state(), equalP.state()};
    HTRowModulatedPair(planes, 0, nullptr);
    EXPECT_TRUE(equalA.Dot(0, 0));
    EXPECT_FALSE(equalP.Dot(0, 0));

    PlaneFixture largerA(one), largerP(one);
    for (PlaneFixture* f : {&largerA, &largerP})
        tables.Attach(f->state());
    largerA.state().partner = 1;
    // The carry lifts this ink to 210 against 200, enough to win the forced dot.
    largerP.Error(0) = 10;
    ILPlaneState planes2[2] = {largerA.state(), largerP.state()};
    HTRowModulatedPair(planes2, 0, nullptr);
    EXPECT_FALSE(largerA.Dot(0, 0));
    EXPECT_TRUE(largerP.Dot(0, 0));
}

TEST_F(ModulatedPair, TheRemainingJointResidualPicksTheThresholds)
{
    // Only threshold pair 145 lets the extra dot through; 145 >= 81, so nothing grows.
    tables.thresholds[2 * 145] = 144;
    std::vector<uint8_t> one(8, 0);
    one[0] = 1;
    PlaneFixture fa(one), fp(one);
    for (PlaneFixture* f : {&fa, &fp})
        tables.Attach(f->state());
    fa.state().partner = 1;
    ILPlaneState planes[2] = {fa.state(), fp.state()};
    HTRowModulatedPair(planes, 0, nullptr);
    EXPECT_TRUE(fa.Dot(0, 0));
    // The forced dot leaves the first ink at 200 - 255 = -55 and this one at 200. Their sum of 145
    // just passes 144, and the extra dot goes to the larger error, here. The comparison is strict,
    // so a threshold of 145 would give none.
    EXPECT_TRUE(fp.Dot(0, 0));
}

} // namespace
} // namespace qx::halftone::test

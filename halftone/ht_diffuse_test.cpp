// Error diffusion with noise thresholds on crafted rows.
#include "halftone/ht_routines.h"
#include "halftone/plane_fixture.h"

#include <gtest/gtest.h>

namespace qx::halftone::test {
namespace {

// Starts from a blank row and sets the listed positions; a position listed twice keeps its last
// value. Positions are not checked, so each must lie below count.
std::vector<uint8_t> RowWith(size_t count, std::initializer_list<std::pair<int, uint8_t>> inked)
{
    std::vector<uint8_t> row(count, 0);
    for (const auto& [x, v] : inked)
        row[x] = v;
    return row;
}

void UseRecord(PlaneFixture& f, uint16_t id, const std::vector<uint8_t>& table)
{
    // The state keeps bare pointers, so the table passed in must outlive the routine's call; a
    // temporary would leave diffusionTable dangling.
    f.state().record = ShippedTable(id).data();
    f.state().diffusionTable = table.data();
}

TEST(NoiseDiffusion, ABlankRowClearsAllButTheLastTwoGroups)
{
    PlaneFixture f(std::vector<uint8_t>(32, 0));
    const std::vector<uint8_t> noise(ShippedTable(121).begin(), ShippedTable(121).end());
    UseRecord(f, 701, noise);
    // Starting from non-zero errors lets the checks tell a cleared cell from an untouched one.
    // With 32 dots, the last two groups start at 16 and 24.
    f.FillErrors(10);
    HTRowDiffuse(&f.state(), 0, nullptr);
    EXPECT_EQ(f.DotCount(0), 0u);
    // Dot 16 lies past the cleared groups but also ends at 0, as the carry is still empty there.
    for (int x = 0; x <= 16; ++x)
        EXPECT_EQ(f.Error(x), 0) << x;
    // Worked dot by dot: the carry collects what the row above left and hands half down.
    EXPECT_EQ(f.Error(17), 5);
    // Dot 17 takes over 10 and hands down 5; dot 18 then has 10 + 5 = 15, and half of that rounds
    // down to 7.
    EXPECT_EQ(f.Error(18), 7);
    for (int x = 19; x < 32; ++x)
        EXPECT_GT(f.Error(x), 0) << x;
}

TEST(NoiseDiffusion, ARandomByteAbove248StartsAtTheFirstThreshold)
{
    std::vector<uint8_t> noise = FlatNoiseTable(30000);
    const int16_t low = 1;
    // Thresholds are 16-bit values in a byte vector, so memcpy sets entry 0 without an unaligned
    // write.
    std::memcpy(noise.data(), &low, 2);
    for (const uint16_t randomByte : {250, 10}) {
        PlaneFixture f(RowWith(32, {{0, 200}}));
        UseRecord(f, 701, noise);
        f.state().randomByte = randomByte;
        HTRowDiffuse(&f.state(), 0, nullptr);
        // 250 is past 248, so the row starts at entry 0 and prints; 10 starts at entry 10, meets
        // 30000 and prints nothing.
        EXPECT_EQ(f.Dot(0, 0), randomByte == 250) << randomByte;
    }
}

TEST(NoiseDiffusion, APositionMeetsTheSameThresholdInBothDirections)
{
    std::vector<uint8_t> noise = FlatNoiseTable(30000);
    const int16_t low = 1;
    // Entry 33 is random byte 20 plus dot 13; the factor 2 turns the entry into a byte offset.
    std::memcpy(noise.data() + 2 * 33, &low, 2);
    for (const uint16_t direction : {1, 0}) {
        PlaneFixture f(RowWith(64, {{13, 200}}));
        UseRecord(f, 701, noise);
        f.state().randomByte = 20;
        f.state().direction = direction;
        HTRowDiffuse(&f.state(), 0, nullptr);
        EXPECT_TRUE(f.Dot(0, 13)) << direction;
        EXPECT_EQ(f.DotCount(0), 1u) << direction;
    }
}

TEST(NoiseDiffusion, DirectionChangesTheDots)
{
    const std::vector<uint8_t> noise(ShippedTable(121).begin(), ShippedTable(121).end());
    std::vector<uint8_t> bits[2];
    for (const uint16_t direction : {1, 0}) {
        PlaneFixture f(std::vector<uint8_t>(64, 90));
        UseRecord(f, 701, noise);
        f.state().randomByte = 77;
        f.state().direction = direction;
        HTRowDiffuse(&f.state(), 0, nullptr);
        bits[direction] = f.Bits(0);
        // Without this check, a blank row in one direction would be enough to pass the comparison
        // below.
        EXPECT_GT(f.DotCount(0), 0u);
    }
    EXPECT_NE(bits[0], bits[1]);
}

// Record 709 carries error on one column parity only, and a one-bit plane prints odd
// levels only: base level 2 alone prints nothing.
TEST(NoiseDiffusion, Record709AddsNothingAtEvenPositionsLeftToRight)
{
    // Records hold four bytes per value, so 4 * 100 starts the entry of value 100. The dot counts
    // rest on these bytes, and ASSERT ends the test if the shipped data differ.
    ASSERT_EQ(ShippedTable(709)[4 * 100 + 1], 31);
    ASSERT_EQ(ShippedTable(709)[4 * 100 + 3], 0);
    std::vector<uint8_t> even(64, 0);
    for (size_t x = 0; x < even.size(); x += 2)
        even[x] = 100;
    const std::vector<uint8_t> noise(ShippedTable(121).begin(), ShippedTable(121).end());
    size_t dots[2] = {};
    for (const uint16_t direction : {1, 0}) {
        PlaneFixture f(even);
        UseRecord(f, 709, noise);
        f.state().direction = direction;
        HTRowDiffuse(&f.state(), 0, nullptr);
        dots[direction] = f.DotCount(0);
    }
    EXPECT_EQ(dots[1], 0u);
    EXPECT_GT(dots[0], 0u);
}

TEST(NoiseDiffusion, MultiLevelRowsWriteTheLevelBits)
{
    PlaneFixture f(std::vector<uint8_t>(16, 170)); // record 703: base 2, remainder 0
    const std::vector<uint8_t> noise(ShippedTable(121).begin(), ShippedTable(121).end());
    UseRecord(f, 703, noise);
    f.state().levels = 4;
    HTRowDiffuseMulti(&f.state(), 0, nullptr);
    // Level 2 is binary 10, so the low bit row stays empty and the high one fills.
    EXPECT_EQ(f.DotCount(0), 0u);
    EXPECT_EQ(f.DotCount(1), 16u);
}

TEST(NoiseDiffusion, WideDotsDitherTheOddColumns)
{
    // A flat matrix reduces the odd columns to a comparison with 128, while noise of 30000 keeps
    // the diffused even columns blank.
    const std::vector<uint8_t> matrix(128, 128);
    const std::vector<uint8_t> noise = FlatNoiseTable(30000);
    for (const uint8_t value : {200, 100}) {
        PlaneFixture f(std::vector<uint8_t>(32, value));
        UseRecord(f, 701, noise);
        f.state().square = 0;
        f.state().matrixRows[0] = matrix.data();
        f.state().matrixWidth = 128;
        HTRowDiffuseAniso(&f.state(), 0, nullptr);
        for (int x = 1; x < 32; x += 2)
            EXPECT_EQ(f.Dot(0, x), value >= 128) << x;
        for (int x = 0; x < 32; x += 2)
            EXPECT_FALSE(f.Dot(0, x)) << x;
    }
}

TEST(NoiseDiffusion, At1200DpiAThirdGoesDown)
{
    const std::vector<uint8_t> noise = FlatNoiseTable(30);
    PlaneFixture f(RowWith(16, {{0, 200}}));
    UseRecord(f, 701, noise);
    HTRowDiffuseAniso1200(&f.state(), 0, nullptr);
    EXPECT_TRUE(f.Dot(0, 0));
    // Value 200 counts as 199 here; the dot leaves 199 - 255 = -56, and a third of it, truncated
    // towards zero, is -18.
    EXPECT_EQ(f.Error(0), (199 - 255) / 3);

    PlaneFixture halves(RowWith(16, {{0, 200}}));
    UseRecord(halves, 701, noise);
    HTRowDiffuse(&halves.state(), 0, nullptr);
    // The same -56 halved by the shift gives -28, which tells the two routines apart.
    EXPECT_EQ(halves.Error(0), (199 - 255) >> 1);
}

TEST(NoiseDiffusion, TheSecondPassWritesTheSecondRow)
{
    const std::vector<uint8_t> noise = FlatNoiseTable(30);
    PlaneFixture f(std::vector<uint8_t>(16, 255));
    UseRecord(f, 701, noise);
    f.state().secondPass = 1;
    HTRowDiffuse(&f.state(), 0, nullptr);
    EXPECT_EQ(f.DotCount(0), 0u);
    EXPECT_GT(f.DotCount(1), 0u);
}

} // namespace
} // namespace qx::halftone::test

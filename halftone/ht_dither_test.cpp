// Ordered dither on crafted rows, and the 64-dot routine against its scalar twin.
#include "halftone/ht_routines.h"
#include "halftone/plane_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace qx::halftone::test {
namespace {

// A plane dithered with one of the shipped matrices.
void UseMatrix(ILPlaneState& p, uint16_t id, int phase)
{
    // A shipped matrix starts with its height less one, its width and three phases; the threshold
    // rows begin at byte 5. A phase index must therefore stay within 0 to 2.
    const std::span<const uint8_t> m = ShippedTable(id);
    p.matrixHeightMinus1 = m[0];
    p.matrixWidth = m[1];
    p.matrixPhase = m[2 + phase];
    // Both passes point at the first matrix row; a test that needs another row moves matrixRows[0]
    // on by whole widths.
    p.matrixRows[0] = p.matrixRows[1] = m.data() + 5;
}

TEST(OrderedDither, ZeroNeverPrintsAndFullInkAlwaysDoes)
{
    for (const uint16_t id : {100, 103, 105}) {
        // Byte 0 holds the height less one, hence the inclusive bound.
        for (int row = 0; row <= ShippedTable(id)[0]; ++row) {
            for (const uint8_t value : {0, 255}) {
                PlaneFixture f(std::vector<uint8_t>(128, value));
                UseMatrix(f.state(), id, 0);
                f.state().matrixRows[0] = ShippedTable(id).data() + 5 + row * ShippedTable(id)[1];
                HTRowDither(&f.state(), 0, nullptr);
                // Groups of eight zeros are skipped before any threshold is read, and 255 reaches
                // whatever a byte threshold can hold.
                EXPECT_EQ(f.DotCount(0), value == 0 ? 0u : 128u) << id << " row " << row;
            }
        }
    }
}

// The standard recursive 8 x 8 Bayer index: bit-reversed interleave of (x xor y) and y.
int BayerIndex(int x, int y)
{
    int index = 0;
    // Bit 0 of the coordinates lands in the highest index bits, so neighbours get distant ranks:
    // (1, 0) gives 32, (0, 1) gives 48 and (1, 1) gives 16.
    for (int bit = 0; bit < 3; ++bit)
        index |= (((x ^ y) >> bit & 1) << (5 - 2 * bit)) | ((y >> bit & 1) << (4 - 2 * bit));
    return index;
}

int FloorQuarter(int n)
{
    // Plain division truncates towards zero, so negatives need their own branch: -2 gives -1 here,
    // where -2 / 4 would give 0 and light a cell for value 0.
    return n >= 0 ? n / 4 : -((-n + 3) / 4);
}

// Every value dithered over one 8 x 8 tile: matrix 100 lights the Bayer cells below
// floor((v - 2) / 4) + 1, matrix 105 lights floor((v - 1) / 4) + 1 cells.
TEST(OrderedDither, EachValueLightsItsExactDotCountPerTile)
{
    for (int v = 0; v < 256; ++v) {
        // For v = 5 this gives 3 / 4 + 1 = 1 cell, and the clustered matrix below gets 4 / 4 + 1 =
        // 2. At v = 255 both reach 64.
        const int bayerDots = std::clamp(FloorQuarter(v - 2) + 1, 0, 64);
        const int clusterDots = std::clamp(FloorQuarter(v - 1) + 1, 0, 64);
        int counted[2] = {0, 0};
        for (int y = 0; y < 8; ++y) {
            for (const uint16_t id : {100, 105}) {
                PlaneFixture f(std::vector<uint8_t>(64, static_cast<uint8_t>(v)));
                UseMatrix(f.state(), id, 0);
                f.state().matrixRows[0] = ShippedTable(id).data() + 5 + y * ShippedTable(id)[1];
                HTRowDither(&f.state(), 0, nullptr);
                for (int x = 0; x < 8; ++x) {
                    // The comparison serves as the index: slot 0 counts matrix 100, slot 1 matrix
                    // 105. Only the first 8 of the 64 dots count, one tile row per y.
                    counted[id == 105] += f.Dot(0, x);
                    if (id == 100) {
                        // Matrix 100 is checked cell by cell as well; matrix 105 only by its total
                        // over the eight rows.
                        EXPECT_EQ(f.Dot(0, x), BayerIndex(x, y) < bayerDots) << "v " << v << " at " << x << ", " << y;
                    }
                }
            }
        }
        EXPECT_EQ(counted[0], bayerDots) << "matrix 100, v " << v;
        EXPECT_EQ(counted[1], clusterDots) << "matrix 105, v " << v;
    }
}

TEST(OrderedDither, ARunFromDot64MeetsTheThresholdsOfDot0)
{
    std::vector<uint8_t> ramp(64);
    for (int i = 0; i < 64; ++i)
        ramp[i] = static_cast<uint8_t>(4 * i);
    for (const uint16_t id : {100, 105}) {
        // The second argument is the first dot, which enters the start column as (phase + first
        // dot) % height. Equal rows therefore need a height that divides 64.
        PlaneFixture at0(ramp, 0), at64(ramp, 64);
        UseMatrix(at0.state(), id, 0);
        UseMatrix(at64.state(), id, 0);
        HTRowDither(&at0.state(), 0, nullptr);
        HTRowDither(&at64.state(), 0, nullptr);
        EXPECT_EQ(at0.Bits(0), at64.Bits(0)) << id;
        // Two blank rows would also be equal, so some dots must be present.
        EXPECT_GT(at0.DotCount(0), 0u);
    }
}

TEST(OrderedDither, FourLevelsOnWideDotsGetNoDots)
{
    PlaneFixture f(std::vector<uint8_t>(32, 200));
    UseMatrix(f.state(), 100, 0);
    f.state().levels = 4;
    f.state().square = 0;
    // With a level table set and four levels allowed, the non-square dots are the only reason left
    // for the routine to return early.
    f.state().levelTable = ShippedTable(800).data();
    HTRowDitherMulti(&f.state(), 0, nullptr);
    EXPECT_EQ(f.DotCount(0) + f.DotCount(1), 0u);
}

TEST(OrderedDither, FourLevelsTakeTheirBaseFromTheLevelTable)
{
    // Table 800: value 171 is level 2 with a zero step threshold, 255 reaches level 3.
    for (const auto& [value, low, high] : {std::tuple{171, 0u, 32u}, std::tuple{255, 32u, 32u}}) {
        PlaneFixture f(std::vector<uint8_t>(32, static_cast<uint8_t>(value)));
        UseMatrix(f.state(), 100, 0);
        f.state().levels = 4;
        f.state().levelTable = ShippedTable(800).data();
        HTRowDitherMulti(&f.state(), 0, nullptr);
        // Level 2 is binary 10 and fills only the high row; level 3 is binary 11 and fills both.
        EXPECT_EQ(f.DotCount(0), low) << value;
        EXPECT_EQ(f.DotCount(1), high) << value;
    }
}

TEST(OrderedDither, SixtyFourDotBlocksGiveTheScalarBytes)
{
    // A fixed seed gives the same ink on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const uint16_t id : {100, 103, 105}) {
        for (int phase = 0; phase < 3; ++phase) {
            // The sizes are multiples of 8 and cover both paths: 8 goes to the group loop alone,
            // 64 is one whole block, and 1000 is 15 blocks and five groups.
            for (const int dots : {8, 64, 72, 200, 512, 1000}) {
                for (const int first : {0, 8, 24, 64, 120}) {
                    std::vector<uint8_t> ink(static_cast<size_t>(dots));
                    for (uint8_t& v : ink)
                        v = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
                    PlaneFixture scalar(ink, first), wide(ink, first);
                    UseMatrix(scalar.state(), id, phase);
                    UseMatrix(wide.state(), id, phase);
                    HTRowDither(&scalar.state(), 0, nullptr);
                    HTRowDitherMMX(&wide.state(), 0, nullptr);
                    // The scalar loop wraps to column 0 while the block loop wraps to column %
                    // height, so equal bytes depend on matrix rows that repeat with the height.
                    ASSERT_EQ(scalar.Bits(0), wide.Bits(0)) << id << " phase " << phase << " dots " << dots
                                                            << " first " << first;
                }
            }
        }
    }
}

} // namespace
} // namespace qx::halftone::test

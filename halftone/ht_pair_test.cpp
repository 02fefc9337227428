// Paired cyan and magenta diffusion on crafted rows.
#include "halftone/ht_routines.h"
#include "halftone/plane_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace qx::halftone::test {
namespace {

// Planes 1 (cyan) and 2 (magenta) of a raster, diffused with one record and noise table.
class Pair {
public:
    // Both states point into noise_, which lives as long as the pair. Each partner field holds the
    // other plane's index in the array, 2 for cyan and 1 for magenta.
    Pair(std::vector<uint8_t> cyan, std::vector<uint8_t> magenta, uint16_t record, int16_t threshold)
        : noise_(FlatNoiseTable(threshold)), cyan_(std::move(cyan)), magenta_(std::move(magenta))
    {
        for (PlaneFixture* f : {&cyan_, &magenta_}) {
            f->state().record = ShippedTable(record).data();
            f->state().diffusionTable = noise_.data();
            f->state().pairFlag = 1;
        }
        cyan_.state().ink = kInkCyan;
        cyan_.state().partner = 2;
        magenta_.state().ink = kInkMagenta;
        magenta_.state().partner = 1;
    }
    // The states are copied into the array here, so a test must change a fixture's state before
    // calling this. The routine is called once, for plane 1; magenta is reached through cyan's
    // partner field.
    void Run(ILRowRoutine routine = HTRowDiffusePair)
    {
        planes_[1] = cyan_.state();
        planes_[2] = magenta_.state();
        routine(planes_, 1, kInkIndex);
    }
    PlaneFixture& cyan() { return cyan_; }
    PlaneFixture& magenta() { return magenta_; }

private:
    static constexpr uint16_t kInkIndex[6] = {0, 1, 2, 0, 0, 0};
    std::vector<uint8_t> noise_;
    PlaneFixture cyan_;
    PlaneFixture magenta_;
    ILPlaneState planes_[3]{};
};

// A row of `count` pixels whose first `inked` hold `value` and whose rest are blank; `inked` must
// not exceed `count`.
std::vector<uint8_t> Light(size_t count, uint8_t value, size_t inked)
{
    std::vector<uint8_t> row(count, 0);
    std::fill(row.begin(), row.begin() + static_cast<long>(inked), value);
    return row;
}

TEST(PairedDiffusion, BlankStretchesClearTheirCells)
{
    Pair pair(std::vector<uint8_t>(32, 0), std::vector<uint8_t>(32, 0), 701, 30);
    pair.cyan().FillErrors(12);
    pair.magenta().FillErrors(-12);
    pair.Run();
    EXPECT_EQ(pair.cyan().DotCount(0) + pair.magenta().DotCount(0), 0u);
    // The 32 pixels form four groups of eight, so cells 0 to 15 belong to the first two groups.
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(pair.cyan().Error(x), 0) << x;
        EXPECT_EQ(pair.magenta().Error(x), 0) << x;
    }
    // The last two groups are worked pixel by pixel: their cells take the carried errors.
    EXPECT_EQ(pair.cyan().Error(17), 6);
    EXPECT_EQ(pair.magenta().Error(17), -6);
}

TEST(PairedDiffusion, EqualLightErrorsGiveTheDotToMagenta)
{
    // Value 20 in both rows makes a tie at pixel 0, and the tie must give one dot, not two.
    Pair pair(Light(16, 20, 16), Light(16, 20, 16), 701, 30);
    pair.Run();
    EXPECT_TRUE(pair.magenta().Dot(0, 0));
    EXPECT_FALSE(pair.cyan().Dot(0, 0));
    // Light mixtures never print both inks on one pixel.
    for (int x = 0; x < 16; ++x)
        EXPECT_FALSE(pair.cyan().Dot(0, x) && pair.magenta().Dot(0, x)) << x;
}

TEST(PairedDiffusion, ValueOnePrintsFromTheCarryButValueZeroNever)
{
    for (const uint8_t value : {1, 0}) {
        Pair pair(Light(16, value, 1), std::vector<uint8_t>(16, 0), 701, 30);
        // The carry of 200 is far above the threshold of 30, so only the pixel value decides
        // whether the dot prints.
        pair.cyan().Error(0) = 200;
        pair.Run();
        EXPECT_EQ(pair.cyan().Dot(0, 0), value == 1) << int{value};
        EXPECT_EQ(pair.magenta().DotCount(0), 0u);
    }
}

TEST(PairedDiffusion, RightToLeftStartsAtTheLastPixel)
{
    std::vector<uint8_t> cyan(16, 0);
    cyan[15] = 255;
    Pair pair(cyan, std::vector<uint8_t>(16, 0), 701, 30);
    pair.cyan().state().direction = 0;
    pair.Run();
    // Pixel 15 is the lowest bit of byte 1. Byte 0 must stay empty, as the error of a full pixel
    // may not print further along the blank row.
    EXPECT_EQ(pair.cyan().Bits(0)[1], 0x01);
    EXPECT_EQ(pair.cyan().Bits(0)[0], 0x00);
}

TEST(PairedDiffusion, TheMultiLevelPairWritesTwoBitPlanes)
{
    // Record 703: value 192 is base level 2 with remainder 22; with a high threshold only
    // the base levels print.
    Pair pair(std::vector<uint8_t>(16, 192), std::vector<uint8_t>(16, 96), 703, 30000);
    pair.Run(HTRowDiffusePairMulti);
    // Level 2 is binary 10, so cyan prints in bit plane 1 alone; magenta's 96 gives level 1,
    // binary 01, and prints in bit plane 0 alone.
    EXPECT_EQ(pair.cyan().DotCount(0), 0u);
    EXPECT_EQ(pair.cyan().DotCount(1), 16u);
    EXPECT_EQ(pair.magenta().DotCount(0), 16u);
    EXPECT_EQ(pair.magenta().DotCount(1), 0u);
}

} // namespace
} // namespace qx::halftone::test

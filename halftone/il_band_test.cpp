// Bands through the real exports: white-space skipping, extents, the diffusion state down a
// page, callbacks, palettes, state saving and the multimedia twins of the pipeline.
#include "engine/imaging/plat_memory.h"
#include "halftone/il_world.h"
#include "halftone/test_host.h"

#include "platform/win/cpu_features.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <numeric>

namespace qx::halftone::test {
namespace {

// Black one-bit, colour at four levels (two bit rows each): the top level of the shipped
// colour records.
std::vector<ILPlaneDesc> FourLevelColour()
{
    return {Plane(kInkBlack, 2, 600, 600), Plane(kInkCyan, 4, 600, 600), Plane(kInkMagenta, 4, 600, 600),
            Plane(kInkYellow, 4, 600, 600)};
}

// Black has twice the colour resolution both ways: 64 input pixels become two rows of 128 black
// dots, but a single row of 64 dots per colour.
std::vector<ILPlaneDesc> BandPrinterPlanes()
{
    return {Plane(kInkBlack, 2, 600, 600), Plane(kInkCyan, 4, 300, 300), Plane(kInkMagenta, 4, 300, 300),
            Plane(kInkYellow, 4, 300, 300)};
}

// A row of 24-bit pixels: white, with `colour` over [from, to).
InputRow Stripe(uint16_t width, int from, int to, std::array<uint8_t, 3> colour)
{
    // The range is half open and `to` must not exceed `width`, since the copy writes three bytes
    // at 3 * x without a check.
    InputRow row = SolidRgbRow(width, 255, 255, 255);
    for (int x = from; x < to; ++x)
        std::copy(colour.begin(), colour.end(), row.bytes.begin() + 3 * x);
    return row;
}

// Cells of an error row of the world (blocks never move, so the handle's bytes are the row).
std::vector<int16_t> ErrorCells(const ILWorld& world, int slot)
{
    const ILBlock& block = world.perConfig.blocks[kBlockErrorRow0 + slot];
    void* bytes = nullptr;
    if (PlatLockGuarded(block.handle, &bytes) < 0)
        return {};
    const auto* cells = static_cast<const int16_t*>(bytes);
    // The size is in bytes and a cell takes two. The cells are copied out before the unlock
    // because the pointer holds only while the block is locked.
    std::vector<int16_t> copy(cells, cells + block.size / 2);
    PlatUnlock(block.handle);
    return copy;
}

// An empty vector also gives true.
bool AllZero(const std::vector<int16_t>& cells)
{
    return std::all_of(cells.begin(), cells.end(), [](int16_t c) { return c == 0; });
}

// Opens a job and a page before each test and leaves the configuration to the test, since that is
// what selects the method.
class Bands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.StartJob(), kILOk);
        ASSERT_EQ(host.StartPage(), kILOk);
    }
    const ILWorld& world() const { return *host.world(); }
    // Takes the number of bit rows from the first raster, so there must be at least one output and
    // all must have the same layout.
    size_t AllDots() const
    {
        size_t dots = 0;
        for (size_t r = 0; r < host.outputs().front().bits.size(); ++r)
            dots += DotsOf(host.outputs(), r);
        return dots;
    }

    // The host is built on the library, so the library is declared first and destroyed last.
    Library library;
    Host host{library};
};

// Blank rows skip conversion but still borrow and send a raster, so five white rows give five
// outputs, each with byte counts of zero.
TEST_F(Bands, ABlankBandSendsOneEmptyRasterPerOutputRow)
{
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 1, 600, 64), FourLevelColour()), kILOk);
    ASSERT_EQ(host.Band(std::vector<InputRow>(5, SolidRgbRow(64, 255, 255, 255))), kILOk);
    EXPECT_EQ(host.inputCalls, 5);
    ASSERT_EQ(host.outputs().size(), 5u);
    EXPECT_EQ(AllDots(), 0u);
    for (const OutputRow& row : host.outputs()) {
        for (const uint16_t count : row.byteCount)
            EXPECT_EQ(count, 0);
    }
}

TEST_F(Bands, RowsComeAtTheColourRateAndBlackRowsTwiceAsFast)
{
    ILConfiguration c = RgbConfiguration(20, 0, 0, 300, 64);
    c.inputFormat = kInputChunkyRow;
    ASSERT_EQ(host.Configure(c, BandPrinterPlanes()), kILOk);
    InputRow grey;
    grey.bytes.assign(3 * 64, 60);
    ASSERT_EQ(host.Band(std::vector<InputRow>(4, grey)), kILOk);
    ASSERT_EQ(host.outputs().size(), 4u);
    // Black has two bit rows per raster row (its 600 dpi rows), each colour two bit planes.
    ASSERT_EQ(host.outputs()[0].bits.size(), 8u);
    EXPECT_GT(DotsOf(host.outputs(), 0), 0u);
    EXPECT_GT(DotsOf(host.outputs(), 1), 0u);
    // A colour's two bit planes are rows 2 * plane and 2 * plane + 1. A grey level may print in
    // just one of them, so their dots are added.
    for (size_t plane = 1; plane < 4; ++plane)
        EXPECT_GT(DotsOf(host.outputs(), 2 * plane) + DotsOf(host.outputs(), 2 * plane + 1), 0u) << plane;
    // Black doubles 64 pixels to 128 dots, or 16 bytes; a colour row keeps 64 dots, or 8 bytes.
    EXPECT_EQ(host.outputs()[0].byteCount[0], 64 * 2 / 8);
    EXPECT_EQ(host.outputs()[0].byteCount[2], 64 / 8);
}

TEST_F(Bands, PrintMode20PrintsColoursAndBlack)
{
    ILConfiguration c = RgbConfiguration(20, 0, 0, 300, 64);
    ASSERT_EQ(host.Configure(c, BandPrinterPlanes()), kILOk);
    ASSERT_EQ(host.Band({Stripe(64, 0, 32, {0, 0, 0}), Stripe(64, 32, 64, {0, 160, 255})}), kILOk);
    const OutputRow& black = host.outputs()[0];
    const OutputRow& cyan = host.outputs()[1];
    // The 32 black pixels become 64 dots, which fill the first 8 bytes, each 255.
    EXPECT_EQ(std::accumulate(black.bits[0].begin(), black.bits[0].begin() + 8, 0), 8 * 255);
    EXPECT_EQ(std::accumulate(cyan.bits[0].begin(), cyan.bits[0].end(), 0) +
                  std::accumulate(cyan.bits[1].begin(), cyan.bits[1].end(), 0),
              0); // no black in a blue stripe
    // Bit rows 2 and 3 are the two bit planes of cyan, after the two black rows.
    EXPECT_GT(DotsOf({cyan}, 2) + DotsOf({cyan}, 3), 0u);
}

TEST_F(Bands, TheLastPixelsOfARowThatIsNotWholeBytesAreConverted)
{
    ILConfiguration c = RgbConfiguration(21, 0, 2, 600, 10); // method 0
    ASSERT_EQ(host.Configure(c, FourLevelColour()), kILOk);
    ASSERT_EQ(host.Band({Stripe(10, 0, 1, {0, 0, 0}), SolidRgbRow(10, 0, 0, 0)}), kILOk);
    // Looks at the second row, where all ten pixels are black: eight fill byte 0, and the last two
    // are the top bits of byte 1, giving 0xC0.
    const std::vector<uint8_t>& black = host.outputs()[1].bits[0];
    EXPECT_EQ(black[0], 0xFF);
    EXPECT_EQ(black[1], 0xC0); // pixels 8 and 9, and nothing of the padding
}

TEST_F(Bands, ARunStartsAtAWholeByteAndDiffusionWidensIt)
{
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 2, 600, 64), FourLevelColour()), kILOk); // method 0
    ASSERT_EQ(host.Band({Stripe(64, 13, 40, {0, 0, 0})}), kILOk);
    // The stripe starts at pixel 13, which rounds down to 8, the start of its byte.
    EXPECT_EQ(world().inkRows[0].firstPixel, 8);
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 1, 600, 64), FourLevelColour()), kILOk); // method 5
    ASSERT_EQ(host.Band({Stripe(64, 13, 40, {0, 0, 0})}), kILOk);
    // Diffusion moves the start one more byte to the left, from 8 to 0, and the run still ends at
    // pixel 40, so the count is 40.
    EXPECT_EQ(world().inkRows[0].firstPixel, 0);
    EXPECT_EQ(world().inkRows[0].pixelCount, 40);
}

// LCG of the library, seeded with 1 by every new configuration.
class Draws {
public:
    // The seed wraps modulo 2^32 and bits 16 to 30 are the draw. From seed 1 the first step gives
    // 2745024, and 2745024 >> 16 is 41.
    uint32_t Next()
    {
        seed_ = seed_ * 214013u + 2531011u;
        return (seed_ >> 16) & 0x7FFF;
    }

private:
    uint32_t seed_ = 1;
};

// Replays the library's random sequence from its seed to predict the phases. The number and order
// of draws must match exactly: one per error cell, then a row and a column for each of three
// planes.
TEST_F(Bands, Method9DrawsItsMaskPhasesAtThePageStart)
{
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 0, 600, 64), FourLevelColour()), kILOk);
    ASSERT_EQ(world().mode.method, kMethodModulated);
    const uint32_t rows = 3;
    ASSERT_EQ(host.Band(std::vector<InputRow>(rows, SolidRgbRow(64, 255, 255, 255))), kILOk);
    // The error cells are seeded with noise first: every black cell, then the colour cells.
    Draws draws;
    // Sizes are in bytes with two per cell. The three colour rows are taken to be the same size,
    // so C's cells are counted three times.
    const uint32_t cells = world().perConfig.blocks[int{kBlockErrorRow0} + kSlotK].size / 2 +
                           3 * (world().perConfig.blocks[int{kBlockErrorRow0} + kSlotC].size / 2);
    for (uint32_t i = 0; i < cells; ++i)
        draws.Next();
    // Zeroed, and the loop below passes over C, which leaves C's expected phase at 0, 0.
    ILPhasePair expected[kMaxPlanes] = {};
    for (const int slot : {kSlotK, kSlotM, kSlotY}) {
        const uint32_t row = draws.Next() % 128;
        expected[slot] = {static_cast<uint16_t>(row), static_cast<uint16_t>(draws.Next() % 128)};
    }
    for (const int slot : {kSlotK, kSlotC, kSlotM, kSlotY}) {
        // Each output row moves the phase one row down, white rows included, and wraps at 128: a
        // start of 126 ends at 1 after three rows. The column stays as drawn.
        EXPECT_EQ(world().band.phases[slot].row, (expected[slot].row + rows) % 128) << slot;
        EXPECT_EQ(world().band.phases[slot].column, expected[slot].column) << slot;
    }
}

TEST_F(Bands, SkippedWhiteSpaceAdvancesTheRowsAndResetsDiffusion)
{
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 1, 600, 64), FourLevelColour()), kILOk); // method 5
    ASSERT_EQ(host.Band(std::vector<InputRow>(2, SolidRgbRow(64, 100, 120, 140))), kILOk);
    // Makes sure the tinted rows left errors behind; otherwise the zero check after the skip would
    // prove nothing.
    ASSERT_FALSE(AllZero(ErrorCells(world(), kSlotC)));
    EXPECT_EQ(host.SkipWhiteSpace(0), kILOk);
    EXPECT_EQ(world().perConfig.rowCounter, 2u);
    EXPECT_FALSE(AllZero(ErrorCells(world(), kSlotC)));
    // The counter goes from the 2 printed rows to 9, and the error cells of all four planes are
    // cleared.
    EXPECT_EQ(host.SkipWhiteSpace(7), kILOk);
    EXPECT_EQ(world().perConfig.rowCounter, 9u);
    for (const int slot : {kSlotK, kSlotC, kSlotM, kSlotY})
        EXPECT_TRUE(AllZero(ErrorCells(world(), slot))) << slot;
    EXPECT_EQ(host.EndPage(), kILOk);
    // Once the page is closed, a skip is refused.
    EXPECT_EQ(host.SkipWhiteSpace(1), kILRefused);
}

// The converters write black into the first row of K C M Y; a raster that puts another
// plane there would have black dots written over a narrower colour row.
// Skipped rows move the dither phase as printed white rows would.
TEST_F(Bands, SkippingWhiteKeepsTheDitherPhase)
{
    const InputRow grey = SolidRgbRow(64, 150, 160, 170);
    const InputRow white = SolidRgbRow(64, 255, 255, 255);
    // A second host with its own world. Both print two grey rows, then one skips three rows while
    // the other prints them white, and the next eight rows must agree bit for bit.
    Host printed(library);
    for (Host* h : {&host, &printed}) {
        // SetUp has already opened a job and page for the fixture's host, so only the second one
        // needs them.
        if (h == &printed) {
            ASSERT_EQ(printed.StartJob(), kILOk);
            ASSERT_EQ(printed.StartPage(), kILOk);
        }
        ASSERT_EQ(h->Configure(RgbConfiguration(21, 0, 2, 600, 64), FourLevelColour()), kILOk); // method 0
        ASSERT_EQ(h->Band({grey, grey}), kILOk);
    }
    ASSERT_EQ(host.SkipWhiteSpace(3), kILOk);
    ASSERT_EQ(printed.Band({white, white, white}), kILOk);
    for (Host* h : {&host, &printed}) {
        // Drops the earlier rasters, whose number differs between the hosts, so that index i means
        // the same row in both.
        h->ClearOutputs();
        ASSERT_EQ(h->Band({grey, grey, grey, grey, grey, grey, grey, grey}), kILOk);
    }
    ASSERT_EQ(host.outputs().size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(host.outputs()[i].bits, printed.outputs()[i].bits) << i;
}


TEST_F(Bands, ARasterOutOfTheInkOrderIsRefused)
{
    ILConfiguration c = RgbConfiguration(20, 0, 0, 300, 64);
    // The configuration itself is accepted; the plane order is refused when the band runs, after a
    // raster has been borrowed.
    ASSERT_EQ(host.Configure(c, {Plane(kInkCyan, 4, 300, 300), Plane(kInkMagenta, 4, 300, 300),
                                 Plane(kInkYellow, 4, 300, 300), Plane(kInkBlack, 2, 600, 600)}),
              kILOk);
    EXPECT_EQ(host.Band({SolidRgbRow(64, 0, 0, 0)}), kILRefused);
    EXPECT_EQ(host.outputs().size(), 1u); // the borrowed raster was handed back
}

TEST_F(Bands, ACallbackFailureEndsTheBandWithItsCode)
{
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 1, 600, 64), FourLevelColour()), kILOk);
    host.inputStatus = -5;
    EXPECT_EQ(host.Band(std::vector<InputRow>(3, SolidRgbRow(64, 0, 0, 0))), -5);
    // The first fetch fails, so the band asks for no second row and never gets as far as borrowing
    // a raster. The callback's code comes back unchanged.
    EXPECT_EQ(host.inputCalls, 1);
    EXPECT_TRUE(host.outputs().empty());
}

TEST_F(Bands, YieldingChangesNothing)
{
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 2, 600, 64), FourLevelColour()), kILOk);
    const std::vector<InputRow> rows(4, Stripe(64, 5, 50, {30, 90, 200}));
    ASSERT_EQ(host.Band(rows), kILOk);
    const std::vector<OutputRow> plain = host.outputs();
    host.ClearOutputs();
    // The second run needs the same starting row phase as the first, so the page is reopened and
    // the configuration set up afresh.
    ASSERT_EQ(host.EndPage(), kILOk);
    ASSERT_EQ(host.StartPage(), kILOk);
    // A nonzero answer sends the rasters through ILSendUnlocked instead of the plain send.
    host.yieldAnswer = 1;
    // Quality 1 comes in between so that the next call is a change of configuration, not a repeat
    // of the one in force.
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 1, 600, 64), FourLevelColour()), kILOk);
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 2, 600, 64), FourLevelColour()), kILOk);
    ASSERT_EQ(host.Band(rows), kILOk);
    ASSERT_EQ(host.outputs().size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(host.outputs()[i].bits, plain[i].bits) << i;
}

TEST_F(Bands, AnIndexedPageBuildsItsPaletteOnce)
{
    ILConfiguration c = RgbConfiguration(21, 0, 1, 600, 16);
    c.inputFormat = kInputIndex8;
    ASSERT_EQ(host.Configure(c, FourLevelColour()), kILOk);
    host.palette[7] = 0x00000000; // black; every other index is white
    const InputRow white{std::vector<uint8_t>(16, 0)};
    const InputRow dark{std::vector<uint8_t>(16, 7)};
    ASSERT_EQ(host.Band({white, dark}), kILOk);
    ASSERT_EQ(host.Band({dark}), kILOk);
    // Two bands of one page share a single build of 256 callbacks.
    EXPECT_EQ(host.indexColorCalls, 256);
    EXPECT_EQ(host.outputs()[0].byteCount[0], 0);
    EXPECT_EQ(DotsOf({host.outputs()[0]}, 0), 0u);
    EXPECT_GT(DotsOf({host.outputs()[1]}, 0), 0u);
    ASSERT_EQ(host.EndPage(), kILOk);
    ASSERT_EQ(host.StartPage(), kILOk);
    ASSERT_EQ(host.Band({dark}), kILOk);
    // A new page builds the palette again even though the configuration was not set again, which
    // makes 2 * 256 calls.
    EXPECT_EQ(host.indexColorCalls, 512);
}

// Saves after two rows, prints two more as the reference, then restores and prints them again.
// Without the restore the last band would start at row 4 instead of row 2 and dither with another
// phase.
TEST_F(Bands, ARestoredStateRepeatsTheRows)
{
    ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, 2, 600, 64), FourLevelColour()), kILOk); // method 0
    const std::vector<InputRow> rows = {Stripe(64, 0, 64, {120, 130, 140}), Stripe(64, 8, 56, {20, 30, 40})};
    ASSERT_EQ(host.Band(rows), kILOk);
    ASSERT_EQ(library.il().SaveState(host.world(), &host), kILOk);
    // The saved state is the whole world structure, byte for byte. Error cells live in separate
    // blocks, and method 0 doesn't use them.
    EXPECT_EQ(host.saved.size(), sizeof(ILWorld));
    host.ClearOutputs();
    ASSERT_EQ(host.Band(rows), kILOk);
    const std::vector<OutputRow> first = host.outputs();
    host.ClearOutputs();
    ASSERT_EQ(library.il().RestoreState(host.world(), &host), kILOk);
    ASSERT_EQ(host.Band(rows), kILOk);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(host.outputs()[i].bits, first[i].bits) << i;
}

// The pipeline gives the same bytes whether or not the processor has multimedia
// extensions (the 64-dot dither and the cache-less converters).
TEST_F(Bands, MultimediaTwinsPrintTheSameBytes)
{
    std::vector<InputRow> rows;
    for (int r = 0; r < 6; ++r) {
        InputRow row;
        // The casts wrap modulo 256, so the third channel runs through its range more than twice.
        // A width of 200 is 3 * 64 + 8, which also leaves a tail shorter than 64 dots.
        for (int x = 0; x < 200; ++x)
            row.bytes.insert(row.bytes.end(), {static_cast<uint8_t>(x + r * 7), static_cast<uint8_t>(255 - x),
                                               static_cast<uint8_t>(x * 3 + r)});
        rows.push_back(row);
    }
    for (const uint32_t quality : {1u, 2u}) {
        std::vector<OutputRow> outputs[2];
        for (const bool multimedia : {false, true}) {
            // The first pass pretends that the processor has no extensions; the second uses what
            // it really has. The host is created and configured afterwards, so every choice it
            // makes sees the setting.
            if (!multimedia)
                qx::ForceCpuFeaturesForTests(qx::CpuFeatures{});
            Host twin(library);
            ASSERT_EQ(twin.StartJob(), kILOk);
            ASSERT_EQ(twin.StartPage(), kILOk);
            ASSERT_EQ(twin.Configure(RgbConfiguration(21, 0, quality, 600, 200), FourLevelColour()), kILOk);
            ASSERT_EQ(twin.Band(rows), kILOk);
            outputs[multimedia] = twin.outputs();
            // Gives detection back to the real processor before the next pass.
            qx::ForceCpuFeaturesForTests(std::nullopt);
        }
        ASSERT_EQ(outputs[0].size(), outputs[1].size());
        for (size_t i = 0; i < outputs[0].size(); ++i)
            EXPECT_EQ(outputs[0][i].bits, outputs[1][i].bits) << "quality " << quality << " row " << i;
    }
}

} // namespace
} // namespace qx::halftone::test

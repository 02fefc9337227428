/*
 * Checks hatch cells, brush realization and release against hand-worked bytes and pixels. The
 * hatch tests look at the one-bit cells directly. The realization tests use a fixture band for its
 * device context, read colours back out of the pattern memory, and in several cases confirm that
 * the context's memory collection is empty again afterwards.
 */
#include "render24/brush.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/csmemcollection.h"
#include "render24/render24_fixture.h"
#include "render24/rop_rows.h"

namespace qx::render24 {
namespace {

using fixture::TestBand;
using fixture::TestBitmap;

// The six bytes of the two colours all differ, so a swapped plane or a swapped colour changes the
// result.
constexpr uint32_t kInk = 0x00112233;
constexpr uint32_t kPaper = 0x00DDEEFF;

std::vector<uint8_t> Cell(int hatch, int height, int width)
{
    // The cell starts as 0xEE, so a byte that HatchBits failed to clear would show up.
    std::vector<uint8_t> cell(size_t(height) * width / 8, 0xEE);
    EXPECT_TRUE(HatchBits(hatch, height, width, cell.data()));
    return cell;
}

TEST(HatchBits, EightByEightCells)
{
    // Indexed by hatch number. Hatch 3 is hatch 2 mirrored, and hatch 5 is both together: its
    // first row 0x81 is 0x80 | 0x01.
    const std::vector<uint8_t> expected[6] = {
        {0xFF, 0, 0, 0, 0, 0, 0, 0},
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
        {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
        {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    };
    for (int hatch = 0; hatch < 6; ++hatch)
        EXPECT_EQ(Cell(hatch, 8, 8), expected[hatch]) << hatch;
}

// Diagonals that are k = width / height pixels thick run from corner to corner at every size.
TEST(HatchBits, DiagonalsAtEverySize)
{
    // The two rows listed are those of the falling diagonal. The rising one starts where the
    // falling one ends, so its first row is compared with lastRow.
    const struct {
        int height, width;
        std::vector<uint8_t> firstRow, lastRow;
    } sizes[] = {
        {8, 8, {0x80}, {0x01}},
        {8, 16, {0xC0, 0x00}, {0x00, 0x03}},
        {16, 16, {0x80, 0x00}, {0x00, 0x01}},
        {16, 32, {0xC0, 0, 0, 0}, {0, 0, 0, 0x03}},
        {32, 32, {0x80, 0, 0, 0}, {0, 0, 0, 0x01}},
    };
    for (const auto& size : sizes) {
        const size_t rowBytes = size_t(size.width) / 8;
        const std::vector<uint8_t> falling = Cell(2, size.height, size.width);
        const std::vector<uint8_t> rising = Cell(3, size.height, size.width);
        const std::vector<uint8_t> cross = Cell(5, size.height, size.width);
        EXPECT_EQ(std::vector<uint8_t>(falling.begin(), falling.begin() + rowBytes), size.firstRow) << size.width;
        EXPECT_EQ(std::vector<uint8_t>(falling.end() - rowBytes, falling.end()), size.lastRow) << size.width;
        EXPECT_EQ(std::vector<uint8_t>(rising.begin(), rising.begin() + rowBytes), size.lastRow) << size.width;
        for (size_t i = 0; i < cross.size(); ++i)
            ASSERT_EQ(cross[i], falling[i] | rising[i]);
        const std::vector<uint8_t> grid = Cell(4, size.height, size.width);
        // Hatch 4 has a full top row and a single left column. These lines stay one pixel thick
        // even where the diagonals are two.
        EXPECT_EQ(grid[0], 0xFF);
        EXPECT_EQ(grid[rowBytes * (size.height - 1)], 0x80);
    }
}

TEST(HatchBits, RefusesOtherIndicesAndSizes)
{
    // Large enough for the biggest valid cell, 32 × 32 / 8 = 128 bytes.
    uint8_t cell[128];
    EXPECT_FALSE(HatchBits(6, 8, 8, cell));
    EXPECT_FALSE(HatchBits(-1, 8, 8, cell));
    // Height comes first: this cell is 16 high and 8 wide, while its reverse is accepted.
    EXPECT_FALSE(HatchBits(0, 16, 8, cell));
    EXPECT_FALSE(HatchBits(0, 8, 32, cell));
    EXPECT_FALSE(HatchBits(0, 24, 24, cell));
}

uint32_t PatternPixel(const RPBrush& brush, int row, int column)
{
    // The three planes of a pixel lie one pattern width apart. At width 16, row 1, column 2 is
    // read from bytes 50, 66 and 82, with plane 0 going to the low byte.
    const uint8_t* base = brush.pPattern + size_t(row) * 3 * brush.cxPattern + column;
    return base[0] | uint32_t{base[brush.cxPattern]} << 8 | uint32_t{base[2 * brush.cxPattern]} << 16;
}

TEST(RealizeBrush, HatchTakesItsSizeFromTheScalesAndItsColoursFromBrushAndBackground)
{
    TestBand band(8, 1);
    // Hatch 1 is a single line at column 0, so the last row's first pixel is ink and column 1 is
    // paper at each of the scales below.
    const RPLogBrush logical{kRPBrushHatched, kInk, 1, nullptr};
    const struct {
        int xScale, yScale;
    } scales[] = {{1, 1}, {2, 1}, {2, 2}, {4, 2}, {4, 4}};
    for (const auto& scale : scales) {
        RPBrush brush{};
        // The origin packs x in the low half and y in the high half: 0x00050003 is x 3, y 5.
        ASSERT_EQ(RealizeBrush(band.dc(), &logical, &brush, 0x00050003, scale.xScale, scale.yScale, kPaper),
                  kRPBrushSize);
        EXPECT_EQ(brush.cxPattern, 8 * scale.xScale);
        EXPECT_EQ(brush.cyPattern, 8 * scale.yScale);
        EXPECT_EQ(brush.xOrigin, 3);
        EXPECT_EQ(brush.yOrigin, 5);
        EXPECT_EQ(PatternPixel(brush, brush.cyPattern - 1, 0), kInk);
        EXPECT_EQ(PatternPixel(brush, 0, 1), kPaper);
        ReleaseBrush(band.dc(), &brush);
        EXPECT_EQ(brush.pPattern, nullptr);
        EXPECT_EQ(brush.cxPattern, 0);
        EXPECT_EQ(brush.cyPattern, 0);
        EXPECT_EQ(band.dc()->pMemA->GetAmountAllocated(), 0u);
    }
}

TEST(RealizeBrush, HatchOfAnUnknownCellLeavesABrushWithoutPattern)
{
    TestBand band(8, 1);
    RPBrush brush{};
    const RPLogBrush badIndex{kRPBrushHatched, kInk, 6, nullptr};
    EXPECT_EQ(RealizeBrush(band.dc(), &badIndex, &brush, 0, 1, 1, kPaper), 0);
    EXPECT_EQ(brush.pPattern, nullptr);
    const RPLogBrush badScale{kRPBrushHatched, kInk, 0, nullptr};
    // 8 wide by 16 high is not a valid cell. The brush can be reused without a release because the
    // failed call before left it no memory.
    EXPECT_EQ(RealizeBrush(band.dc(), &badScale, &brush, 0, 1, 2, kPaper), 0);
    EXPECT_EQ(brush.cxPattern, 0);
}

TEST(RealizeBrush, MonoPatternKeepsItsBitsAndFollowsNewColours)
{
    TestBand band(8, 1);
    TestBitmap bits(8, 2, 1, 1);
    bits.Row(0)[0] = 0xA0; // columns 0 and 2
    bits.Row(1)[0] = 0x01; // column 7
    const RPLogBrush logical{kRPBrushPattern, kInk, 0, bits.desc()};
    RPBrush brush{};
    ASSERT_EQ(RealizeBrush(band.dc(), &logical, &brush, 0, 2, 3, kPaper), kRPBrushSize);
    ASSERT_NE(brush.pMono, nullptr);
    EXPECT_EQ(brush.cxPattern, 16);
    EXPECT_EQ(brush.cyPattern, 6);
    // Pattern row 2 still shows bitmap row 0, since 2 / 3 = 0, and pattern column 1 shows bitmap
    // column 0.
    EXPECT_EQ(PatternPixel(brush, 2, 1), kInk);   // column 0, repeated twice across
    EXPECT_EQ(PatternPixel(brush, 2, 2), kPaper); // column 1
    EXPECT_EQ(PatternPixel(brush, 3, 15), kInk);  // row 1 starts at pattern row 3
    EXPECT_EQ(PatternPixel(brush, 3, 0), kPaper);

    const uint32_t text = 0x000000FF;
    const uint32_t back = 0x0000FF00;
    // The bitmap is not passed here; the redraw works from the bits kept with the brush.
    FollowMonoColours(brush, text, back);
    EXPECT_EQ(PatternPixel(brush, 0, 0), text);
    // Pattern column 3 comes from bitmap column 3 / 2 = 1, whose bit is 0.
    EXPECT_EQ(PatternPixel(brush, 0, 3), back);
    EXPECT_EQ(brush.pMono->dwColourOne, text);
    ReleaseBrush(band.dc(), &brush);
    EXPECT_EQ(brush.pMono, nullptr);
    EXPECT_EQ(band.dc()->pMemA->GetAmountAllocated(), 0u);
}

// The pattern memory is had, the one-bit copy is not: the pattern goes back, nothing stays.
TEST(RealizeBrush, FailedCopyGivesBackOnlyWhatWasHad)
{
    TestBand band(8, 1);
    TestBitmap bits(8, 8, 1, 1);
    const size_t patternBytes = 8 * 8 * 3;
    delete band.dc()->pMemA;
    // The pattern takes 192 of these 200 bytes. The copy needs a header plus eight rows of at
    // least one byte, which the remaining 8 cannot hold.
    band.dc()->pMemA = new CSMemCollection(static_cast<DWORD>(patternBytes + 8));
    const RPLogBrush logical{kRPBrushPattern, kInk, 0, bits.desc()};
    RPBrush brush{};
    EXPECT_EQ(RealizeBrush(band.dc(), &logical, &brush, 0, 1, 1, kPaper), 0);
    EXPECT_EQ(brush.pPattern, nullptr);
    EXPECT_EQ(brush.pMono, nullptr);
    EXPECT_EQ(brush.cxPattern, 0);
    EXPECT_EQ(band.dc()->pMemA->GetAmountAllocated(), 0u);
    // The same collection holds an 8 × 8 pattern on its own.
    const RPLogBrush hatch{kRPBrushHatched, kInk, 0, nullptr};
    // This succeeds only if the failed call returned its block: two patterns of 192 bytes do not
    // fit in 200.
    EXPECT_EQ(RealizeBrush(band.dc(), &hatch, &brush, 0, 1, 1, kPaper), kRPBrushSize);
    ReleaseBrush(band.dc(), &brush);
}

TEST(RealizeBrush, ColourPatternRepeatsPixelsAndRows)
{
    TestBand band(8, 1);
    TestBitmap colours(2, 1, 3, 8);
    for (int k = 0; k < 3; ++k) {
        // Each plane gets its own value, 10 to 12 for the first pixel and 20 to 22 for the second,
        // so mixed-up planes would show.
        colours.Row(0, k)[0] = static_cast<uint8_t>(10 + k);
        colours.Row(0, k)[1] = static_cast<uint8_t>(20 + k);
    }
    const RPLogBrush logical{kRPBrushPattern, 0, 0, colours.desc()};
    RPBrush brush{};
    ASSERT_EQ(RealizeBrush(band.dc(), &logical, &brush, 0, 2, 2, kPaper), kRPBrushSize);
    EXPECT_EQ(brush.pMono, nullptr);
    // Row 1 repeats the bitmap's one row. Column 1 is still the first pixel, with planes 0x0A,
    // 0x0B, 0x0C; column 2 is the second.
    EXPECT_EQ(PatternPixel(brush, 1, 1), 0x000C0B0Au);
    EXPECT_EQ(PatternPixel(brush, 1, 2), 0x00161514u);
    ReleaseBrush(band.dc(), &brush);
}

} // namespace
} // namespace qx::render24

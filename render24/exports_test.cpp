// The module as the render engine meets it: loaded by path, bound through its table.
#include <gtest/gtest.h>

#include "render24/render24_fixture.h"
#include "tests/support/machine_root.h"

namespace qx::render24 {
namespace {

using fixture::Renderer;
using fixture::TestBand;
using fixture::TestBitmap;

// Each test gets a renderer of its own, loaded when the fixture is built and unloaded with it.
// Calls go through the table, so the argument narrowing and the failure statuses of the exports
// are tested along with the drawing.
class Render24Module : public testing::Test {
protected:
    const RPCapabilities& rp() const { return renderer_.table(); }

    // Fills in the arguments that most blits share: black on white, no brush, no colour table,
    // first bit 0. The helper takes the table before its count, while the entry takes the count
    // first.
    int32_t Blt(TestBand& band, int x, int y, int width, int height, const BITMAP_DESC* source, uint8_t code,
                const RPBrush* brush = nullptr, uint32_t foreground = 0, uint32_t background = 0xFFFFFF,
                const uint8_t* table = nullptr, uint32_t count = 0, int firstBit = 0)
    {
        const RPColours colours{1, foreground, background};
        return rp().pfnBitBlt(band.dc(), band.desc(), x, y, width, height, source, code, brush, &colours, count,
                              table, firstBit);
    }

    Renderer renderer_{qx::test::DriverDirectory()};
};

TEST_F(Render24Module, TableListsTheEntriesInOrder)
{
    EXPECT_EQ(rp().bFlags, 0);
    const char* names[] = {"RPRealizeBrush", "RPPixel", "RPDrawLine", "RPFillScanRows", "RPBitBlt", "RPStretchDIBits"};
    // Casting to one pointer type lets entries with different signatures be compared with the
    // addresses found by name, so two entries swapped in the table would show up here.
    const FARPROC entries[] = {
        reinterpret_cast<FARPROC>(rp().pfnRealizeBrush), reinterpret_cast<FARPROC>(rp().pfnPixel),
        reinterpret_cast<FARPROC>(rp().pfnDrawLine),     reinterpret_cast<FARPROC>(rp().pfnFillScanRows),
        reinterpret_cast<FARPROC>(rp().pfnBitBlt),       reinterpret_cast<FARPROC>(rp().pfnStretchDIBits),
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(entries[i], renderer_.Export(names[i])) << names[i];
    EXPECT_NE(renderer_.Export("MODULE"), nullptr);
    // An internal routine must not be visible among the exports.
    EXPECT_EQ(renderer_.Export("RopEvaluateByte"), nullptr);
}

TEST_F(Render24Module, SizeQueryStretchAndNullArguments)
{
    // With neither a brush nor an output the call is a size query, which needs no device context.
    EXPECT_EQ(rp().pfnRealizeBrush(nullptr, nullptr, nullptr, 0, 0, 0, 0, 0), kRPBrushSize);
    EXPECT_EQ(rp().pfnStretchDIBits(), 1);
    TestBand band(4, 2, 0x40);
    RPBrush out{};
    // An output without a logical brush, and below a logical brush without a context, both give 0
    // rather than a brush size.
    EXPECT_EQ(rp().pfnRealizeBrush(band.dc(), nullptr, &out, 0, 1, 1, 0, 0), 0);
    const RPLogBrush solid{kRPBrushSolid, 0x123456, 0, nullptr};
    EXPECT_EQ(rp().pfnRealizeBrush(nullptr, const_cast<RPLogBrush*>(&solid), &out, 0, 1, 1, 0, 0), 0);
    // The null colours stop this blit; the one after it has no context either, and gets the same
    // status because the colours are checked first.
    EXPECT_EQ(rp().pfnBitBlt(band.dc(), band.desc(), 0, 0, 4, 2, nullptr, 0xF0, nullptr, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(rp().pfnBitBlt(nullptr, nullptr, 0, 0, 4, 2, nullptr, 0xF0, nullptr, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(rp().pfnDrawLine(band.dc(), band.desc(), nullptr, 0, 0, 0xF0, 0), 0);
    // 0xF0 is a supported code, so the call gets as far as binding the band and fails there with
    // kNoBand.
    EXPECT_EQ(rp().pfnPixel(nullptr, nullptr, 0, 0, 0, 0xF0), -16);
    // None of the refused calls above may have touched the band.
    EXPECT_EQ(band.Bytes(), std::vector<uint8_t>(band.Bytes().size(), 0x40));
}

// With destination 10 and pattern 250, 0x05 gives 255 - max(10, 250) = 5, 0x50 gives min(250, 255
// - 10) = 245, and 0xA5 gives 255 - (250 - 10) = 15. The last two codes, 0xCC and 0x66, depend on
// a source, so they are refused and the pixel keeps its 10.
TEST_F(Render24Module, PixelAppliesTheSixteenPatternDestinationCodes)
{
    const uint8_t d = 10;
    const uint8_t p = 250;
    const struct {
        uint8_t code;
        int32_t status;
        uint8_t result;
    } cases[] = {
        {0x00, 0, 0},   {0x05, 0, 5},   {0x0A, 0, 5},     {0x0F, 0, 5},     {0x50, 0, 245},   {0x55, 0, 245},
        {0x5A, 0, 240}, {0x5F, 0, 245}, {0xA0, 0, 10},    {0xA5, 0, 15},    {0xAA, 0, 10},    {0xAF, 0, 10},
        {0xF0, 0, 250}, {0xF5, 0, 250}, {0xFA, 0, 250},   {0xFF, 0, 255},   {0xCC, -1622, 10}, {0x66, -1622, 10},
    };
    for (const auto& c : cases) {
        TestBand band(5, 3, d);
        // The same byte goes to all three planes, so one expected result serves for each of them.
        const uint32_t colour = p | uint32_t{p} << 8 | uint32_t{p} << 16;
        EXPECT_EQ(rp().pfnPixel(band.dc(), band.desc(), 3, 2, colour, c.code), c.status) << int{c.code};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(band.At(k, 2, 3), c.result) << int{c.code};
        // The pixel to the left must keep the fill.
        EXPECT_EQ(band.At(0, 2, 2), d);
    }
}

TEST_F(Render24Module, PixelWritesEachPlaneFromItsColourByte)
{
    TestBand band(5, 3, 0);
    EXPECT_EQ(rp().pfnPixel(band.dc(), band.desc(), 1, 1, 0x00332211, 0xF0), 0);
    EXPECT_EQ(band.Pixel(1, 1), 0x00332211u);
    // Column 5 is the first one past a band 5 wide, and row -1 lies above it. Neither is drawn,
    // yet both calls report success.
    EXPECT_EQ(rp().pfnPixel(band.dc(), band.desc(), 5, 1, 0x00332211, 0xF0), 0);
    EXPECT_EQ(rp().pfnPixel(band.dc(), band.desc(), 0, -1, 0x00332211, 0xF0), 0);
}

TEST_F(Render24Module, BitBltClipsToBandAndSource)
{
    TestBitmap source(10, 4, 3, 8);
    source.Randomize(5);
    {
        TestBand band(20, 6, 0x11);
        // Column 20 and, in the next call, row 6 are the first positions outside the band, so
        // nothing is left to draw and the status is still 0.
        EXPECT_EQ(Blt(band, 20, 0, 5, 5, source.desc(), 0xCC), 0);
        EXPECT_EQ(Blt(band, 0, 6, 5, 5, source.desc(), 0xCC), 0);
        EXPECT_EQ(band.Bytes(), std::vector<uint8_t>(band.Bytes().size(), 0x11));
    }
    {
        TestBand band(120, 6, 0x11);
        // The band has room for more, so it is the 10 by 4 source that limits the 100 by 100
        // request. It covers columns 2 to 11 and rows 1 to 4.
        EXPECT_EQ(Blt(band, 2, 1, 100, 100, source.desc(), 0xCC), 0);
        EXPECT_EQ(band.At(1, 1, 2), source.Row(0, 1)[0]);
        EXPECT_EQ(band.At(2, 4, 11), source.Row(3, 2)[9]);
        EXPECT_EQ(band.At(0, 1, 12), 0x11); // ten columns drawn, not eleven
        EXPECT_EQ(band.At(0, 5, 2), 0x11);  // four rows
    }
    {
        TestBand band(6, 3, 0x11);
        // The negative start skips three source columns and two source rows, so band position (0,
        // 0) shows source row 2, column 3. Of the 7 columns left the band takes 6, ending with
        // source column 8, and of the 4 rows two remain.
        EXPECT_EQ(Blt(band, -3, -2, 10, 4, source.desc(), 0xCC), 0);
        EXPECT_EQ(band.At(0, 0, 0), source.Row(2, 0)[3]);
        EXPECT_EQ(band.At(2, 1, 5), source.Row(3, 2)[8]);
        EXPECT_EQ(band.At(0, 2, 0), 0x11);
    }
}

// A code that needs a source fails with status 1 and draws nothing when there is none. 0xF0 needs
// only a pattern, and with no brush it takes the call's foreground colour.
TEST_F(Render24Module, BitBltWithoutSourceOnlyForCodesThatNeedNone)
{
    TestBand band(8, 2, 0x11);
    EXPECT_EQ(Blt(band, 0, 0, 8, 2, nullptr, 0xCC), 1);
    EXPECT_EQ(Blt(band, 0, 0, 8, 2, nullptr, 0x66), 1);
    EXPECT_EQ(band.At(0, 0, 0), 0x11);
    EXPECT_EQ(Blt(band, 1, 0, 3, 2, nullptr, 0xF0, nullptr, 0x00030201), 0);
    // The block covers columns 1 to 3, so column 3 is the last one drawn and column 4 keeps the
    // fill.
    EXPECT_EQ(band.Pixel(1, 3), 0x00030201u);
    EXPECT_EQ(band.Pixel(1, 4), 0x00111111u);
}

TEST_F(Render24Module, OneBitSourceTakesColoursFromTheTableAndStartsAtItsFirstBit)
{
    TestBitmap glyph(32, 1, 1, 1);
    glyph.Row(0)[0] = 0x10; // bit 4 from the least significant end: the fourth from the left
    const uint8_t table[] = {0x01, 0x02, 0x03, 0x0A, 0x0B, 0x0C}; // blue, green, red
    TestBand band(8, 1, 0x77);
    // Starting at bit 3 puts the set bit in column 0, where it takes table entry 1; the clear bit
    // after it takes entry 0. The first byte of an entry ends up in plane 2, so 0A 0B 0C reads
    // back as 0x000A0B0C.
    EXPECT_EQ(Blt(band, 0, 0, 8, 1, glyph.desc(), 0xCC, nullptr, 0, 0, table, 2, 3), 0);
    EXPECT_EQ(band.Pixel(0, 0), 0x000A0B0Cu);
    EXPECT_EQ(band.Pixel(0, 1), 0x00010203u);
    // The offset row ends where the row's bytes end: 32 - 3 pixels.
    TestBand wide(40, 1, 0x77);
    EXPECT_EQ(Blt(wide, 0, 0, 40, 1, glyph.desc(), 0xCC, nullptr, 0, 0, table, 2, 3), 0);
    EXPECT_EQ(wide.Pixel(0, 28), 0x00010203u);
    EXPECT_EQ(wide.Pixel(0, 29), 0x00777777u);
}

// 0xE2 takes the pattern where the source is ones and keeps the destination where it is zeros.
// Only the diagonal is set, so in row 7 column 7 gets the brush colour and column 8 keeps the
// fill.
TEST_F(Render24Module, GlyphTakesTheBrushWhereItsBitsAreSet)
{
    TestBitmap glyph(16, 16, 1, 1);
    for (int i = 0; i < 16; ++i)
        glyph.SetBit(i, i, true);
    TestBand band(16, 16, 0x20);
    const RPBrush brush{kRPBrushSolid, 0x00C0B0A0, 0, 0, 0, 0, 0, 0, nullptr, nullptr};
    EXPECT_EQ(Blt(band, 0, 0, 16, 16, glyph.desc(), 0xE2, &brush, 0x000000, 0xFFFFFF), 0);
    EXPECT_EQ(band.Pixel(7, 7), 0x00C0B0A0u);
    EXPECT_EQ(band.Pixel(7, 8), 0x00202020u);
}

// Values are looked up as indices, first with one byte per pixel and then with two pixels per
// byte.
TEST_F(Render24Module, IndexedSourcesGoThroughTheColourTable)
{
    TestBitmap indices(3, 1, 1, 8);
    indices.Row(0)[0] = 1;
    indices.Row(0)[1] = 0;
    indices.Row(0)[2] = 9; // outside the table: a grey of its own value
    const uint8_t table[] = {0x01, 0x02, 0x03, 0x0A, 0x0B, 0x0C};
    TestBand band(3, 1, 0);
    EXPECT_EQ(Blt(band, 0, 0, 3, 1, indices.desc(), 0xCC, nullptr, 0, 0, table, 2), 0);
    EXPECT_EQ(band.Pixel(0, 0), 0x000A0B0Cu);
    EXPECT_EQ(band.Pixel(0, 1), 0x00010203u);
    EXPECT_EQ(band.Pixel(0, 2), 0x00090909u);

    TestBitmap nibbles(3, 1, 1, 4);
    // The high half of a byte is the left pixel, so these two bytes read 1, 0, 1 and the last low
    // half falls outside the width.
    nibbles.Row(0)[0] = 0x10;
    nibbles.Row(0)[1] = 0x10;
    EXPECT_EQ(Blt(band, 0, 0, 3, 1, nibbles.desc(), 0xCC, nullptr, 0, 0, table, 2), 0);
    EXPECT_EQ(band.Pixel(0, 0), 0x000A0B0Cu);
    EXPECT_EQ(band.Pixel(0, 1), 0x00010203u);
    EXPECT_EQ(band.Pixel(0, 2), 0x000A0B0Cu);
}

// The brush is realized with colours 0xAA and 0xBB but drawn with 0xCC and 0xDD, and the call's
// pair must win. The bits 0xF0 set columns 0 to 3, which take the foreground; columns 4 to 7 take
// the background.
TEST_F(Render24Module, MonoPatternBrushIsRedrawnInTheCallsColours)
{
    TestBand band(8, 2, 0x55);
    TestBitmap bits(8, 1, 1, 1);
    bits.Row(0)[0] = 0xF0;
    RPLogBrush logical{kRPBrushPattern, 0x000000AA, 0, bits.desc()};
    RPBrush brush{};
    ASSERT_EQ(rp().pfnRealizeBrush(band.dc(), &logical, &brush, 0, 1, 1, 0, 0x000000BB), kRPBrushSize);
    EXPECT_EQ(Blt(band, 0, 0, 8, 2, nullptr, 0xF0, &brush, 0x000000CC, 0x000000DD), 0);
    // Row 1 is checked although the bitmap has a single row, so the pattern must also repeat
    // downwards.
    EXPECT_EQ(band.Pixel(1, 0), 0x000000CCu);
    EXPECT_EQ(band.Pixel(1, 7), 0x000000DDu);
    // 0xCC ignores the brush whatever it holds.
    TestBitmap source(8, 2, 3, 8);
    source.Randomize(3);
    TestBand with(8, 2);
    TestBand without(8, 2);
    EXPECT_EQ(Blt(with, 0, 0, 8, 2, source.desc(), 0xCC, &brush), 0);
    EXPECT_EQ(Blt(without, 0, 0, 8, 2, source.desc(), 0xCC), 0);
    EXPECT_EQ(with.Bytes(), without.Bytes());
    // A null output makes this a release, which must leave the brush without a width or a pattern
    // pointer.
    EXPECT_EQ(rp().pfnRealizeBrush(band.dc(), &brush, nullptr, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(brush.cxPattern, 0);
    EXPECT_EQ(brush.pPattern, nullptr);
}

TEST_F(Render24Module, PatternOffsetsFollowTheBrushOrigin)
{
    TestBand band(8, 2, 0);
    const RPLogBrush logical{kRPBrushHatched, 0x00FFFFFF, 1, nullptr}; // column 0 set
    RPBrush brush{};
    // The low half of the origin is the column offset: 3 moves the pattern's set column 0 to band
    // column 3.
    ASSERT_EQ(rp().pfnRealizeBrush(band.dc(), const_cast<RPLogBrush*>(&logical), &brush, 0xFFFF0003, 1, 1, 0,
                                   0x00000000),
              kRPBrushSize);
    EXPECT_EQ(Blt(band, 0, 0, 8, 2, nullptr, 0xF0, &brush), 0);
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(band.At(0, 0, column), column == 3 ? 255 : 0) << column;
    // The release goes through the band's context, so it has to come before the band is destroyed.
    rp().pfnRealizeBrush(band.dc(), &brush, nullptr, 0, 0, 0, 0, 0);
}

// Takes plain ints and narrows them to the 16-bit fields, so a count of -1 arrives as 0xFFFF. The
// two zeros fill the fields between the start point and the steps.
RPLineSegment Segment(int x1, int y1, int xStep, int yStep, int xSlice, int ySlice, int error, int down, int up,
                      int first, int last, int runs, int length)
{
    auto w = [](int v) { return static_cast<int16_t>(v); };
    return RPLineSegment{w(x1), w(y1), 0, 0, w(xStep), w(yStep), w(xSlice), w(ySlice), w(error),
                         w(down), w(up), w(first), w(last), w(runs), w(length)};
}

// Looks at plane 0 only, so a test's colour needs a non-zero low byte to count as ink, and the
// band has to start out as zeros.
std::vector<int> InkedColumns(TestBand& band, int row, int width)
{
    std::vector<int> columns;
    for (int column = 0; column < width; ++column) {
        if (band.At(0, row, column) != 0)
            columns.push_back(column);
    }
    return columns;
}

TEST_F(Render24Module, LineTakesALongRunExactlyWhereTheErrorIsAboveZero)
{
    // Runs along x, one row down per slice: first run 1, three runs of 2 (3 when the error
    // term is above 0), last run 1.
    TestBand band(16, 6, 0);
    // The pen is one column past a run when the slice moves it down, so the rows join without a
    // gap: 1 + 2 + 3 + 2 + 1 = 9 pixels cover columns 0 to 8.
    const RPLineSegment line = Segment(0, 0, 1, 0, 0, 1, 0, -2, 1, 1, 1, 3, 2);
    EXPECT_EQ(rp().pfnDrawLine(band.dc(), band.desc(), &line, 0, 0, 0xF0, 0x00FFFFFF), 0);
    EXPECT_EQ(InkedColumns(band, 0, 16), (std::vector<int>{0}));
    EXPECT_EQ(InkedColumns(band, 1, 16), (std::vector<int>{1, 2}));    // error 0: short
    EXPECT_EQ(InkedColumns(band, 2, 16), (std::vector<int>{3, 4, 5})); // error 1: long
    EXPECT_EQ(InkedColumns(band, 3, 16), (std::vector<int>{6, 7}));    // error -1: short
    EXPECT_EQ(InkedColumns(band, 4, 16), (std::vector<int>{8}));
}

TEST_F(Render24Module, LinePilesOnTheBandEdges)
{
    TestBand band(4, 3, 0);
    // Five pixels from column 2 in a band 4 wide land on 2, 3, 3, 3, 3. 0xFA takes the larger
    // byte, so the repeats on the edge change nothing.
    const RPLineSegment right = Segment(2, 0, 1, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0);
    EXPECT_EQ(rp().pfnDrawLine(band.dc(), band.desc(), &right, 0, 0, 0xFA, 0x00000080), 0);
    EXPECT_EQ(InkedColumns(band, 0, 4), (std::vector<int>{2, 3}));
    // Going left from column 1, the four pixels land on 1, 0, 0, 0.
    const RPLineSegment left = Segment(1, 2, -1, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0);
    EXPECT_EQ(rp().pfnDrawLine(band.dc(), band.desc(), &left, 0, 0, 0xF0, 0x00000040), 0);
    EXPECT_EQ(InkedColumns(band, 2, 4), (std::vector<int>{0, 1}));
    EXPECT_EQ(band.At(0, 2, 0), 0x40);
    // Five pixels down from row 1 land on row 1 once and then on row 2, the last row, where 0x10
    // replaces the 0x40 left by the line before. Row 0 must stay empty.
    const RPLineSegment down = Segment(0, 1, 0, 1, 0, 0, 0, 0, 0, 5, 0, 0, 0);
    EXPECT_EQ(rp().pfnDrawLine(band.dc(), band.desc(), &down, 0, 0, 0xF0, 0x00000010), 0);
    EXPECT_EQ(band.At(0, 2, 0), 0x10);
    EXPECT_EQ(band.At(0, 0, 0), 0);
}

TEST_F(Render24Module, ASegmentLongerThanAnyLineDrawsNothing)
{
    TestBand band(4, 3, 0);
    // The first run of one pixel would fit the band by itself, but the counts are checked before
    // anything is drawn, so even that pixel must be missing.
    const RPLineSegment huge = Segment(0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, -1, -1); // 65535 runs of 65535
    EXPECT_EQ(rp().pfnDrawLine(band.dc(), band.desc(), &huge, 0, 0, 0x5A, 0x00FFFFFF), 0);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(InkedColumns(band, row, 4).empty()) << row;
}

TEST_F(Render24Module, FillScanRowsStepsRowsAndFillsUpToTheEndColumn)
{
    TestBand band(10, 8, 0);
    RPSpan spans[3]{};
    // The spans cover a fresh row, a step to the next row and a second span on the same row, which
    // are the three ways FillSpans arrives at a row. The last one runs past the band and is cut at
    // column 9.
    spans[0] = RPSpan{5, 1, 3, {}};
    spans[1] = RPSpan{6, 0, 2, {}};
    spans[2] = RPSpan{6, 7, 12, {}};
    const RPBrush brush{kRPBrushSolid, 0x00203040, 0, 0, 0, 0, 0, 0, nullptr, nullptr};
    EXPECT_EQ(rp().pfnFillScanRows(band.dc(), band.desc(), 3, spans, &brush, 0, 0, 0xF0), 0);
    EXPECT_EQ(InkedColumns(band, 5, 10), (std::vector<int>{1, 2}));
    EXPECT_EQ(InkedColumns(band, 6, 10), (std::vector<int>{0, 1, 7, 8, 9}));
    EXPECT_EQ(band.Pixel(6, 9), 0x00203040u);
    EXPECT_EQ(InkedColumns(band, 4, 10), std::vector<int>{});
    // 0xCC has no pattern and destination function, so the call returns 0 and leaves the colour
    // drawn before. The null brush would otherwise have meant black.
    EXPECT_EQ(rp().pfnFillScanRows(band.dc(), band.desc(), 1, spans, nullptr, 0, 0, 0xCC), 0);
    EXPECT_EQ(band.Pixel(5, 1), 0x00203040u);
}

TEST_F(Render24Module, FillScanRowsTakesThePatternForRowAndColumn)
{
    TestBand band(20, 2, 0);
    const RPLogBrush logical{kRPBrushHatched, 0x00FFFFFF, 0, nullptr}; // row 0 set
    RPBrush brush{};
    // The high half of the origin is the row offset, 7. Band row 0 takes pattern row 7, which is
    // empty, and band row 1 wraps from 7 + 1 to pattern row 0, which is set across.
    ASSERT_EQ(rp().pfnRealizeBrush(band.dc(), const_cast<RPLogBrush*>(&logical), &brush, 0x00070000, 1, 1, 0, 0),
              kRPBrushSize);
    RPSpan spans[2]{};
    spans[0] = RPSpan{0, 0, 20, {}};
    spans[1] = RPSpan{1, 0, 20, {}};
    EXPECT_EQ(rp().pfnFillScanRows(band.dc(), band.desc(), 2, spans, &brush, 0, 0, 0xF0), 0);
    EXPECT_EQ(InkedColumns(band, 0, 20), std::vector<int>{}); // pattern row 7
    EXPECT_EQ(InkedColumns(band, 1, 20).size(), 20u); // pattern row 0
    rp().pfnRealizeBrush(band.dc(), &brush, nullptr, 0, 0, 0, 0, 0);
}

} // namespace
} // namespace qx::render24

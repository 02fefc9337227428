// Bitmap-font text end to end: RBExtTextOut with a font of filled boxes, the page played by the
// render engine, the ink compared bit for bit with the boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/rb_exports.h"
#include "render/text/ext_font.h"
#include "render/text/text_test_support.h"

namespace qx::render {
namespace {

using test::PageRaster;

// The origin runs from the pen position right and from the cell top down, so A (1, 2) drawn at
// (20, 30) has its box start at (21, 32).
struct BoxGlyph {
    WORD code;
    SHORT advance;
    WORD width, height;
    SHORT originX, originY;
};

// A font whose glyphs are filled boxes: cell 12 rows, baseline 10 rows down.
std::vector<BYTE> BoxFont(const std::vector<BoxGlyph>& glyphs, BYTE charSet = 0, BYTE underline = 0,
                          SHORT escapement = 0)
{
    RBFONTINFO info{};
    info.sEscapement = escapement;
    info.bCharSet = charSet;
    info.wCellHeight = 12;
    info.wAscent = 10;
    info.wFirstChar = 32;
    info.wLastChar = 0xFFFF;
    info.bUnderline = underline;
    info.sUnderlinePosition = 1;
    info.wUnderlineThickness = 1;
    info.wGlyphs = static_cast<WORD>(glyphs.size());
    // The block starts as header plus glyph table. Bitmaps are appended behind them, so the block
    // size at the top of each pass is the offset of that glyph's rows.
    std::vector<BYTE> block(sizeof info + sizeof(RBFONTGLYPH) * glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const BoxGlyph& g = glyphs[i];
        const RBFONTGLYPH entry{g.code, g.advance, g.width, g.height, g.originX, g.originY,
                                static_cast<DWORD>(block.size())};
        // The address is taken afresh for each glyph because the insert below may move the block.
        std::memcpy(block.data() + sizeof info + sizeof entry * i, &entry, sizeof entry);
        const DWORD rowBytes = RBGlyphRowBytes(g.width);
        // The space has no width and no height, so it adds no rows and still gets an entry with
        // its advance.
        std::vector<BYTE> rows(rowBytes * g.height, 0);
        for (WORD r = 0; r < g.height; ++r)
            for (WORD c = 0; c < g.width; ++c)
                rows[r * rowBytes + c / 8] |= static_cast<BYTE>(0x80 >> (c % 8));
        block.insert(block.end(), rows.begin(), rows.end());
    }
    // The total size is known only after the last bitmap, which is why the header is copied in
    // last.
    info.dwSize = static_cast<DWORD>(block.size());
    std::memcpy(block.data(), &info, sizeof info);
    return block;
}

const std::vector<BoxGlyph> kGlyphs = {
    {32, 5, 0, 0, 0, 0}, {65, 8, 6, 8, 1, 2}, {66, 12, 10, 4, 0, 4}, {0x82A0, 14, 13, 9, 0, 0}};

// The raster the boxes make: each box at its top-left.
PageRaster Boxes(const PAGESTUFFtag& page, std::initializer_list<KVRECT> boxes)
{
    // Right and bottom edges are exclusive, and overlapping boxes still give 1, so a box may lie
    // over another.
    PageRaster raster{page.sWidth, page.wRows, {}};
    raster.ink.assign(static_cast<size_t>(raster.width) * raster.height, 0);
    for (const KVRECT& box : boxes)
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                raster.ink[static_cast<size_t>(y) * raster.width + x] = 1;
    return raster;
}

class ExtText : public ::testing::Test {
protected:
    ExtText()
    {
        mode.Rop2 = 13;
        mode.bkMode = 1;
        mode.bkColor = 0xFFFFFF;
        mode.TextColor = 0x000000;
    }

    DWORD Draw(SHORT x, SHORT y, const char* text, const std::vector<BYTE>& font, Res_2d fontRes = {300, 300},
               const KVRECT* clip = nullptr, SHORT count = 0x7FFF)
    {
        // The default count 0x7FFF means the whole string. Any other value goes through unchanged,
        // including the negative one used for measuring.
        const auto length = count != 0x7FFF ? count : static_cast<SHORT>(std::strlen(text));
        return RBExtTextOut(&page.handle, &job.dc, x, y, clip, reinterpret_cast<const BYTE*>(text), length, font.data(),
                            &mode, nullptr, nullptr, nullptr, 0, nullptr, fontRes, 0);
    }
    PageRaster Played()
    {
        // Playing needs a closed page, so this comes after all drawing of a test.
        EXPECT_EQ(page.Close(), 0);
        return test::PlayMono(page);
    }
    void ExpectInk(const PageRaster& expected)
    {
        const PageRaster played = Played();
        // Equal counts in the message mean that the ink is displaced, not missing or extra.
        EXPECT_EQ(played.ink, expected.ink) << "ink " << played.Count() << ", expected " << expected.Count();
    }

    static PAGESTUFFtag Page300()
    {
        // Two bands share the 256 rows, with the edge at row 128. The 300 dpi set below equals the
        // default font resolution of Draw, so glyphs come out unscaled.
        PAGESTUFFtag description = test::Page(2, 128, 128, 256);
        description.xRes = description.yRes = 300;
        return description;
    }

    // The job is declared before the page because the page is constructed from it.
    test::RenderJob job;
    test::RecordedPage page{job, Page300()};
    DRAWMODE mode{};
    std::vector<BYTE> font = BoxFont(kGlyphs);
};

TEST_F(ExtText, GlyphsOfOneRunLandBitForBit)
{
    // The result packs the cell height in the high word and the summed advances in the low word:
    // 12 rows and 33 columns.
    EXPECT_EQ(Draw(20, 30, "AB A", font), 0x000C0000u | (8 + 12 + 5 + 8));
    // A at pen 20, B at 28, the space advances 5, A again at 45.
    const PageRaster expected = Boxes(page.page, {{21, 32, 27, 40}, {28, 34, 38, 38}, {46, 32, 52, 40}});
    // The page is closed here and not through ExpectInk, because the ops of band 0 are examined
    // before playing.
    ASSERT_EQ(page.Close(), 0);
    const test::Bytes codes = test::OpCodes(test::BandOps(page.list, 0));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), BYTE{100}), 1) << "one glyph run holds all three glyphs";
    EXPECT_EQ(test::PlayMono(page).ink, expected.ink);
}

TEST_F(ExtText, AGlyphAcrossTwoBandsIsNamedInBoth)
{
    // The box covers rows 122 to 129, so six rows fall in the first band and two in the second.
    Draw(20, 120, "A", font);
    ExpectInk(Boxes(page.page, {{21, 122, 27, 130}}));
}

TEST_F(ExtText, ClippedGlyphsAreBlitted)
{
    // The left edge at 23 cuts columns 21 and 22 off the A, leaving four of its six columns.
    const KVRECT clip{23, 0, 200, 200};
    Draw(20, 30, "A", font, {300, 300}, &clip);
    ExpectInk(Boxes(page.page, {{23, 32, 27, 40}}));
}

TEST_F(ExtText, HalfTheResolutionDoublesGlyphsAndAdvances)
{
    // The scale is 300 / 150 = 2: cell 24 rows (0x18), advance 16 each. The origin doubles too, so
    // the first box starts at (20 + 2, 30 + 4) and the second at pen 36 + 2.
    EXPECT_EQ(Draw(20, 30, "AA", font, {150, 150}), 0x00180000u | 32);
    ExpectInk(Boxes(page.page, {{22, 34, 34, 50}, {38, 34, 50, 50}}));
}

TEST_F(ExtText, UnderlineRunsUnderTheWholeText)
{
    const auto underlined = BoxFont(kGlyphs, 0, 1);
    // The line starts at the pen, column 20, and not at the first ink of A in column 21. It ends
    // at 20 + 8 + 12 = 40.
    Draw(20, 30, "AB", underlined);
    // Baseline 10 rows below the top, the line one row under it, over 20 columns.
    ExpectInk(Boxes(page.page, {{21, 32, 27, 40}, {28, 34, 38, 38}, {20, 41, 40, 42}}));
}

TEST_F(ExtText, DoubleByteCodesFollowTheCharacterSet)
{
    // With this character set the two bytes form the single code 0x82A0, whose 13 by 9 box sits
    // directly at the pen.
    const auto shiftJis = BoxFont(kGlyphs, 128);
    Draw(10, 10, "\x82\xA0", shiftJis);
    ExpectInk(Boxes(page.page, {{10, 10, 23, 19}}));
}

TEST_F(ExtText, SingleByteFontsReadTheSameBytesApart)
{
    Draw(10, 10, "\x82\xA0", font); // neither byte has a glyph
    EXPECT_EQ(Played().Count(), 0);
}

TEST_F(ExtText, EscapementRunsTheTextUpwards)
{
    const auto upwards = BoxFont(kGlyphs, 0, 0, 900);
    // 16 columns of advance and a 12-row cell, turned a quarter: 12 wide, 16 high.
    EXPECT_EQ(Draw(20, 60, "AA", upwards), 0x0010000Cu);
    // The boxes stay upright and only the pen turns: the second A stands 8 rows higher, at 54
    // instead of 62.
    ExpectInk(Boxes(page.page, {{21, 62, 27, 70}, {21, 54, 27, 62}}));
}

TEST_F(ExtText, CallerWidthsPlaceTheGlyphs)
{
    // These replace the font's advance of 8. The second A moves to pen 40, and the last width
    // moves no glyph but still counts in the extent, 20 + 3 = 23.
    const SHORT widths[2] = {20, 3};
    EXPECT_EQ(RBExtTextOut(&page.handle, &job.dc, 20, 30, nullptr, reinterpret_cast<const BYTE*>("AA"), 2, font.data(),
                           &mode, nullptr, widths, nullptr, 0, nullptr, {300, 300}, 0),
              0x000C0000u | 23);
    ExpectInk(Boxes(page.page, {{21, 32, 27, 40}, {41, 32, 47, 40}}));
}

TEST_F(ExtText, OpaqueRectangleTakesTheBackgroundAndClips)
{
    // A black background makes the filled rectangle show up as ink.
    mode.bkColor = 0x000000;
    // B covers columns 25 to 34 in rows 14 to 17, so a lost clip would leave ink from column 30
    // on.
    const KVRECT opaque{10, 10, 30, 20};
    RBExtTextOut(&page.handle, &job.dc, 25, 10, nullptr, reinterpret_cast<const BYTE*>("B"), 1, font.data(), &mode,
                 nullptr, nullptr, &opaque, 2 | 4, nullptr, {300, 300}, 0);
    // B would reach column 35; clipped to the rectangle it is blitted inside it, black on black.
    ExpectInk(Boxes(page.page, {{10, 10, 30, 20}}));
}

TEST_F(ExtText, MeasuringDrawsNothing)
{
    // The count -2 measures two characters: the extent is 8 + 12 = 20 columns as if drawn, but no
    // ink may follow.
    EXPECT_EQ(Draw(20, 30, "AB", font, {300, 300}, nullptr, -2), 0x000C0000u | 20);
    EXPECT_EQ(Played().Count(), 0);
}

TEST_F(ExtText, RefusedCalls)
{
    auto broken = font;
    const DWORD size = 40; // the table runs past the stated size
    // Only the leading size field changes; the buffer keeps its full length, so the stated size
    // alone must cause the refusal.
    std::memcpy(broken.data(), &size, sizeof size);
    EXPECT_EQ(Draw(20, 30, "A", broken), 0x80000000u);
    const std::vector<BYTE> shorter = {4, 0, 0, 0}; // a block of its size field alone
    EXPECT_EQ(Draw(20, 30, "A", shorter), 0x80000000u);
    EXPECT_EQ(RBExtTextOut(nullptr, &job.dc, 0, 0, nullptr, reinterpret_cast<const BYTE*>("A"), 1, font.data(), &mode,
                           nullptr, nullptr, nullptr, 0, nullptr, {300, 300}, 0),
              0x80000000u);
    // Refused calls must leave the page usable: it still closes without error, and blank.
    EXPECT_EQ(Played().Count(), 0);
}

} // namespace
} // namespace qx::render

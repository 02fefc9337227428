// Device-independent bitmaps stretched onto memory surfaces: bit depths and colour tables, row
// order, mirroring, scaling, source rectangles, the headers that are refused, and the stretch
// modes of a shrinking blit.
#include "platform/window/headless.h"
#include "platform/window/wingdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Fills the target before a drawing and differs from the colours drawn, so a pixel still holding
// it was not written.
constexpr COLORREF kUntouched = 0x123456;
// A COLORREF has red in the lowest byte and blue in the third, hence 0x0000FF for red.
constexpr COLORREF R = 0x0000FF, G = 0x00FF00, B = 0xFF0000, W = 0xFFFFFF, K = 0;

// A DIB from its pixels top row first: colour-table indexes up to 8 bits, RGB values above.
struct Dib {
    // The header with the colour table right behind it, laid out as a BITMAPINFO.
    std::vector<BYTE> info;
    std::vector<BYTE> bits;

    // Rows are given top first for either sign of height; a negative one changes only how they are
    // stored. Two bitmaps of opposite order should therefore draw the same picture.
    Dib(int bpp, int width, int height, const std::vector<COLORREF>& table, const std::vector<std::vector<COLORREF>>& rows)
    {
        BITMAPINFOHEADER h{};
        h.biSize = sizeof h;
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bpp);
        h.biClrUsed = static_cast<DWORD>(table.size());
        // Room for one entry is kept even without a table, because BITMAPINFO itself includes one.
        info.resize(sizeof h + 4 * std::max<size_t>(table.size(), 1));
        std::memcpy(info.data(), &h, sizeof h);
        for (size_t i = 0; i < table.size(); ++i) {
            RGBQUAD q{GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
            std::memcpy(info.data() + sizeof h + 4 * i, &q, 4);
        }
        // Rows are padded to 4 bytes: 3 pixels of 4 bits are 12 bits and still take 4 bytes.
        const size_t stride = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
        const int count = std::abs(height);
        bits.assign(stride * count, 0);
        for (int y = 0; y < count; ++y) {
            BYTE* line = bits.data() + stride * static_cast<size_t>(height > 0 ? count - 1 - y : y);
            for (int x = 0; x < width; ++x) {
                const COLORREF v = rows[y][x];
                if (bpp > 8) {
                    BYTE* p = line + static_cast<size_t>(x) * (bpp / 8);
                    // At 32 bits the fourth byte stays 0 from the assign above.
                    p[0] = GetBValue(v), p[1] = GetGValue(v), p[2] = GetRValue(v);
                } else {
                    const size_t bit = static_cast<size_t>(x) * bpp;
                    // Packs indexes from the highest bits down. At 4 bits, x 0 is shifted by 4
                    // into the upper half of the byte and x 1 by 0 into the lower; at 1 bit, x 2
                    // becomes 0x20.
                    line[bit / 8] |= static_cast<BYTE>(v << (8 - bpp - bit % 8));
                }
            }
        }
    }
    // Writable, so that a test can spoil one field of a header that was valid.
    BITMAPINFOHEADER& Header() { return *reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

class StretchDibitsTest : public testing::Test {
protected:
    // Makes a colour surface of 4 by 2 filled with kUntouched. The looping tests also call this
    // themselves to begin a case afresh.
    void SetUp() override
    {
        qx::window::ResetForTest();
        dc = CreateCompatibleDC(nullptr);
        // Made for the screen's context, since in GDI a bitmap compatible with a new memory
        // context is monochrome.
        bitmap = CreateCompatibleBitmap(GetDC(nullptr), 4, 2);
        old = SelectObject(dc, bitmap);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                SetPixel(dc, x, y, kUntouched);
    }
    void TearDown() override
    {
        // A bitmap must not be deleted while selected, so the first object goes back before
        // DeleteObject.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        qx::window::ResetForTest();
    }
    // Reads the whole surface back, top row first, in the same shape as the expected pictures.
    std::vector<std::vector<COLORREF>> Target() const
    {
        std::vector<std::vector<COLORREF>> rows(2, std::vector<COLORREF>(4));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                rows[y][x] = GetPixel(dc, x, y);
        return rows;
    }
    HDC dc{};
    HBITMAP bitmap{};
    HGDIOBJ old{};
};

constexpr COLORREF U = kUntouched;
const std::vector<std::vector<COLORREF>> kSquare = {{R, G}, {B, W}};

// The first four numbers are the target rectangle and the last four the source, in the order
// StretchDIBits takes them.
struct DrawCase {
    const char* name;
    Dib dib;
    int x, y, width, height, sx, sy, sw, sh;
    std::vector<std::vector<COLORREF>> expected;
};

TEST_F(StretchDibitsTest, DrawsEachDepthRowOrderScaleAndMirror)
{
    const std::vector<COLORREF> table = {R, G, B, W};
    // The expected rows show the whole 4 by 2 target. Mirrored across, x 3 with width -2 covers
    // columns 1 and 2. Reduced, 4 pixels into 2 keep the first and third. The source at (1, 0) of
    // the same square is W when the bitmap is bottom-up, as y counts from the lower edge, and G
    // when it is top-down.
    const std::vector<DrawCase> cases = {
        {"24 bits, bottom-up", Dib(24, 2, 2, {}, kSquare), 1, 0, 2, 2, 0, 0, 2, 2, {{U, R, G, U}, {U, B, W, U}}},
        {"24 bits, top-down", Dib(24, 2, -2, {}, kSquare), 1, 0, 2, 2, 0, 0, 2, 2, {{U, R, G, U}, {U, B, W, U}}},
        {"32 bits", Dib(32, 2, 2, {}, kSquare), 0, 0, 2, 2, 0, 0, 2, 2, {{R, G, U, U}, {B, W, U, U}}},
        {"8 bits, colour table", Dib(8, 2, 2, table, {{0, 1}, {2, 3}}), 0, 0, 2, 2, 0, 0, 2, 2,
         {{R, G, U, U}, {B, W, U, U}}},
        {"4 bits, odd width", Dib(4, 3, 1, table, {{3, 1, 2}}), 0, 0, 3, 1, 0, 0, 3, 1, {{W, G, B, U}, {U, U, U, U}}},
        {"1 bit", Dib(1, 3, 1, {K, W}, {{1, 0, 1}}), 1, 1, 3, 1, 0, 0, 3, 1, {{U, U, U, U}, {U, W, K, W}}},
        {"mirrored across", Dib(24, 2, 2, {}, kSquare), 3, 0, -2, 2, 0, 0, 2, 2, {{U, G, R, U}, {U, W, B, U}}},
        {"mirrored down", Dib(24, 2, 2, {}, kSquare), 0, 2, 2, -2, 0, 0, 2, 2, {{B, W, U, U}, {R, G, U, U}}},
        {"enlarged", Dib(24, 2, 1, {}, {{R, G}}), 0, 0, 4, 2, 0, 0, 2, 1, {{R, R, G, G}, {R, R, G, G}}},
        {"reduced to the nearest", Dib(24, 4, 1, {}, {{R, G, B, W}}), 0, 0, 2, 1, 0, 0, 4, 1,
         {{R, B, U, U}, {U, U, U, U}}},
        {"source from the lower left", Dib(24, 2, 2, {}, kSquare), 0, 0, 1, 1, 1, 0, 1, 1,
         {{W, U, U, U}, {U, U, U, U}}},
        {"source of a top-down DIB from the top", Dib(24, 2, -2, {}, kSquare), 0, 0, 1, 1, 1, 0, 1, 1,
         {{G, U, U, U}, {U, U, U, U}}},
        {"index beyond the table left alone", Dib(8, 2, 1, {R}, {{0, 5}}), 0, 0, 2, 1, 0, 0, 2, 1,
         {{R, U, U, U}, {U, U, U, U}}},
        {"source beyond the bitmap left alone", Dib(24, 1, 1, {}, {{G}}), 0, 0, 2, 1, 0, 0, 2, 1,
         {{G, U, U, U}, {U, U, U, U}}},
    };
    for (const auto& c : cases) {
        // A newly filled surface for each case, so that pixels of the case before cannot pass for
        // its own.
        SetUp();
        // Success returns the source height, not the target's: the enlarged case fills 2 rows and
        // returns 1.
        EXPECT_EQ(StretchDIBits(dc, c.x, c.y, c.width, c.height, c.sx, c.sy, c.sw, c.sh, c.dib.bits.data(),
                                c.dib.Info(), DIB_RGB_COLORS, SRCCOPY),
                  c.sh)
            << c.name;
        EXPECT_EQ(Target(), c.expected) << c.name;
        TearDown();
    }
}

TEST_F(StretchDibitsTest, RasterOperationCombinesWithTheTarget)
{
    // SRCPAINT combines by OR: 0x0F0F0F with 0xF0F0FF gives 0xFFFFFF, while a plain copy would
    // leave 0x0F0F0F.
    Dib dib(24, 1, 1, {}, {{0x0F0F0F}});
    SetPixel(dc, 0, 0, 0xF0F0FF);
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCPAINT), 1);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0xFFFFFFu);
}

TEST_F(StretchDibitsTest, RefusesWhatItCannotDrawAndDrawsNothing)
{
    struct Case {
        const char* name;
        // Changes one thing in a call that would otherwise succeed, so a refusal can be put down
        // to that change.
        void (*spoil)(Dib&, UINT&, int&, int&);
    };
    // For the short image size, the 2 by 2 bitmap of 8 bits has rows padded to 4 bytes and needs 8
    // in all, so a stated 4 is too little.
    const Case cases[] = {
        {"palette indexes", [](Dib&, UINT& usage, int&, int&) { usage = DIB_PAL_COLORS; }},
        {"compressed", [](Dib& d, UINT&, int&, int&) { d.Header().biCompression = BI_RLE8; }},
        {"16 bits", [](Dib& d, UINT&, int&, int&) { d.Header().biBitCount = 16; }},
        {"two planes", [](Dib& d, UINT&, int&, int&) { d.Header().biPlanes = 2; }},
        {"image size short of the rows", [](Dib& d, UINT&, int&, int&) { d.Header().biSizeImage = 4; }},
        {"colour table over 256", [](Dib& d, UINT&, int&, int&) { d.Header().biClrUsed = 300; }},
        {"zero width", [](Dib& d, UINT&, int&, int&) { d.Header().biWidth = 0; }},
        {"no target extent", [](Dib&, UINT&, int& width, int&) { width = 0; }},
        {"no source rows", [](Dib&, UINT&, int&, int& sh) { sh = 0; }},
    };
    for (const auto& c : cases) {
        SetUp();
        // Built anew each time, because some cases alter the header in place.
        Dib dib(8, 2, 2, {R, G, B, W}, {{0, 1}, {2, 3}});
        UINT usage = DIB_RGB_COLORS;
        int width = 2, sh = 2;
        c.spoil(dib, usage, width, sh);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, width, 2, 0, 0, 2, sh, dib.bits.data(), dib.Info(), usage, SRCCOPY), 0)
            << c.name;
        // The unspoiled call would have turned this pixel red.
        EXPECT_EQ(GetPixel(dc, 0, 0), kUntouched) << c.name;
        TearDown();
    }
    Dib dib(24, 1, 1, {}, {{R}});
    // A valid bitmap this time, with the bits, the header and the context left out in turn.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, nullptr, dib.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, dib.bits.data(), nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST_F(StretchDibitsTest, StretchModeIsKeptPerContext)
{
    // The order of these calls matters: each accepted mode is what the next accepted call returns.
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE) << "a new context starts in black-on-white mode";
    EXPECT_EQ(SetStretchBltMode(dc, HALFTONE), COLORONCOLOR);
    // 5 is one past HALFTONE, the last mode accepted.
    EXPECT_EQ(SetStretchBltMode(dc, 5), 0);
    EXPECT_EQ(SetStretchBltMode(dc, BLACKONWHITE), HALFTONE) << "a refused mode changes nothing";
    EXPECT_EQ(SetStretchBltMode(nullptr, COLORONCOLOR), 0);
}

// A context shrunk onto the target: black on white keeps a one-pixel dark line, white on black
// a light one, and colour on colour takes the nearest pixels, dropping both.
TEST_F(StretchDibitsTest, ShrinkingKeepsThinLinesInTheirModes)
{
    const HDC source = CreateCompatibleDC(nullptr);
    const HBITMAP picture = CreateCompatibleBitmap(GetDC(nullptr), 16, 8);
    const HGDIOBJ previous = SelectObject(source, picture);
    // Draws a cross of two lines one pixel wide, at column 5 and row 5, on a plain ground.
    const auto paint = [&](COLORREF ground, COLORREF line) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                SetPixel(source, x, y, x == 5 || y == 5 ? line : ground);
    };
    struct Case {
        const char* name;
        int mode;
        COLORREF ground, line;
        std::vector<std::vector<COLORREF>> expected;
    };
    // The picture shrinks by 4 each way, so column 5 falls in target column 1 and row 5 in target
    // row 1. The modes that keep a line show it there, while the pixels that colour on colour
    // picks miss both lines.
    const Case cases[] = {
        {"black on white", BLACKONWHITE, W, K, {{W, K, W, W}, {K, K, K, K}}},
        {"white on black", WHITEONBLACK, K, W, {{K, W, K, K}, {W, W, W, W}}},
        {"colour on colour", COLORONCOLOR, W, K, {{W, W, W, W}, {W, W, W, W}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paint(c.ground, c.line);
        // The mode that counts is the target context's, not the source's.
        SetStretchBltMode(dc, c.mode);
        ASSERT_TRUE(StretchBlt(dc, 0, 0, 4, 2, source, 0, 0, 16, 8, SRCCOPY));
        EXPECT_EQ(Target(), c.expected);
    }
    // The picture is deselected before it is deleted, as in TearDown.
    SelectObject(source, previous);
    DeleteObject(picture);
    DeleteDC(source);
}

} // namespace

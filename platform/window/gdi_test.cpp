// Drawing on memory surfaces: the blits' colour and monochrome rules, text, and a snapshot.
#include "platform/window/headless.h"
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

#include "tests/support/private_folder.h"
#include "tests/support/rop3_reference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Every test starts and ends with no windows, timers or scripts, so the counts and pictures in one
// test do not depend on what another left behind.
class GdiTest : public testing::Test {
protected:
    void SetUp() override { qx::window::ResetForTest(); }
    void TearDown() override { qx::window::ResetForTest(); }
};

// A memory DC with its own bitmap selected for as long as the surface lives. It accounts for two
// GDI objects, the DC and the bitmap, which the resource-count test below relies on.
struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Surface(int w, int h, bool mono)
    {
        dc = CreateCompatibleDC(nullptr);
        // The colour bitmap is made compatible with the screen DC, not with `dc`: a new memory DC
        // holds a monochrome stock bitmap, so a bitmap compatible with it would be monochrome too.
        bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(GetDC(nullptr), w, h);
        old = SelectObject(dc, bitmap);
    }
    ~Surface()
    {
        // The old bitmap goes back first, because GDI does not delete a bitmap that is still
        // selected into a DC.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TEST_F(GdiTest, MonochromeBlitsFollowTheBackgroundAndTextColours)
{
    Surface colour(2, 1, false);
    Surface mono(2, 1, true);
    SetPixel(colour.dc, 0, 0, RGB(0x80, 0, 0));
    SetPixel(colour.dc, 1, 0, RGB(1, 2, 3));
    // The source DC's background colour decides which pixels turn white. Pixel 0 equals it exactly
    // and becomes white; pixel 1, RGB(1, 2, 3), differs and becomes black.
    SetBkColor(colour.dc, RGB(0x80, 0, 0));
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 2, 1, colour.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mono.dc, 0, 0), 0xFFFFFFu) << "the source background becomes white";
    EXPECT_EQ(GetPixel(mono.dc, 1, 0), 0u);
    Surface target(2, 1, false);
    // In the other direction the colours are read from the target DC, so they are set there and
    // not on `mono`.
    SetTextColor(target.dc, RGB(10, 20, 30));
    SetBkColor(target.dc, RGB(200, 100, 50));
    BitBlt(target.dc, 0, 0, 2, 1, mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(target.dc, 0, 0), RGB(200, 100, 50)) << "white takes the target's background colour";
    EXPECT_EQ(GetPixel(target.dc, 1, 0), RGB(10, 20, 30)) << "black takes its text colour";
}

// The pixels of a surface, top row first.
std::vector<std::vector<COLORREF>> Pixels(HDC dc, int width, int height)
{
    // Indexed as rows[y][x], so a result compares directly with nested lists written the way the
    // picture looks.
    std::vector<std::vector<COLORREF>> rows(static_cast<size_t>(height), std::vector<COLORREF>(static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = GetPixel(dc, x, y);
    return rows;
}

// Copies, stretches and fills touch only target pixels that are inside the clip and have a
// source pixel; the rest keep what they held.
TEST_F(GdiTest, BlitsKeepToTheClipAndTheSourceEdges)
{
    // Each source colour repeats one byte, so A, B and C stay distinct in all three channels. M
    // has three different bytes, so a swapped or lost channel shows up in the XOR and inversion
    // cases.
    constexpr COLORREF A = 0x010101, B = 0x020202, C = 0x030303, M = 0x123456;
    Surface source(3, 1, false);
    SetPixel(source.dc, 0, 0, A);
    SetPixel(source.dc, 1, 0, B);
    SetPixel(source.dc, 2, 0, C);
    Surface target(6, 2, false);
    // Marks every target pixel, then draws within columns 2 to 4 from the second case on.
    bool clipped = false;
    const auto mark = [&] {
        // The clip of the case before must go first, or SetPixel could not mark the columns
        // outside it again.
        SelectClipRgn(target.dc, nullptr);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x)
                SetPixel(target.dc, x, y, M);
        if (clipped)
            IntersectClipRect(target.dc, 2, 0, 5, 2);
    };
    const auto drawn = [&] {
        // GetPixel gives CLR_INVALID outside the clip, so the clip is lifted before the whole
        // target is read back.
        SelectClipRgn(target.dc, nullptr);
        return Pixels(target.dc, 6, 2);
    };
    using Rows = std::vector<std::vector<COLORREF>>;
    // The mask drops the top byte, which is not part of an RGB colour: ~0x123456 leaves 0xEDCBA9.
    const COLORREF inverse = ~M & 0xFFFFFF;

    mark();
    // Target column x reads source column x - 1. Column 0 would read -1 and columns 4 and 5 would
    // read 3 and 4, all outside the three-pixel source, so those keep M.
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 6, 1, source.dc, -1, 0, SRCCOPY));
    EXPECT_EQ(drawn(), (Rows{{M, A, B, C, M, M}, {M, M, M, M, M, M}})) << "copy past both source edges";

    // `mark` captures this flag by reference, so each later call also sets the clip.
    clipped = true;
    mark();
    // Column 1 would receive A but lies outside the clip. Row 1 lies inside it, yet the source is
    // one row high and has nothing to put there.
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 6, 2, source.dc, -1, 0, SRCCOPY));
    EXPECT_EQ(drawn(), (Rows{{M, M, B, C, M, M}, {M, M, M, M, M, M}})) << "copy within the clip";

    mark();
    // COLORONCOLOR picks whole source pixels instead of blending them, so exact colours can be
    // expected. At twice the width, column x takes source column x / 2: columns 2 and 3 give B,
    // column 4 gives C.
    SetStretchBltMode(target.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 6, 2, source.dc, 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(drawn(), (Rows{{M, M, B, B, C, M}, {M, M, B, B, C, M}})) << "stretch within the clip";

    mark();
    // The XOR needs the marked target as an operand: B ^ M is 0x103654 and C ^ M is 0x113755. Only
    // row 0 is in the rectangle.
    ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 6, 1, source.dc, 0, 0, 3, 1, SRCINVERT));
    EXPECT_EQ(drawn(), (Rows{{M, M, B ^ M, B ^ M, C ^ M, M}, {M, M, M, M, M, M}}))
        << "a raster operation with the target";

    mark();
    HBRUSH brush = CreateSolidBrush(B);
    HGDIOBJ old = SelectObject(target.dc, brush);
    ASSERT_TRUE(PatBlt(target.dc, 0, 0, 6, 1, PATCOPY));
    // This rectangle covers columns 0 to 3, so the clip leaves only 2 and 3 to invert; column 4
    // keeps M although it is inside the clip.
    ASSERT_TRUE(PatBlt(target.dc, 0, 1, 4, 1, DSTINVERT));
    SelectObject(target.dc, old);
    DeleteObject(brush);
    EXPECT_EQ(drawn(), (Rows{{M, M, B, B, B, M}, {M, M, inverse, inverse, M, M}}))
        << "fills within the clip";
}

TEST_F(GdiTest, RasterOperationsMatchTheTruthTables)
{
    // Read bit by bit, F0, CC and AA run through all eight combinations of pattern, source and
    // target. One pixel therefore tests a whole truth table: SRCAND gives CC & AA = 88 in each
    // byte.
    const COLORREF p = 0xF0F0F0, s = 0xCCCCCC, d = 0xAAAAAA;
    for (DWORD rop : {SRCCOPY, SRCAND, SRCINVERT, SRCPAINT, PATCOPY, PATINVERT, DSTINVERT, MERGECOPY, SRCERASE}) {
        // New surfaces for each operation keep the target operand at `d` instead of the previous
        // result.
        Surface source(1, 1, false);
        Surface target(1, 1, false);
        SetPixel(source.dc, 0, 0, s);
        SetPixel(target.dc, 0, 0, d);
        HBRUSH brush = CreateSolidBrush(p);
        HGDIOBJ old = SelectObject(target.dc, brush);
        BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, rop);
        SelectObject(target.dc, old);
        DeleteObject(brush);
        // Bits 16 to 23 of a raster operation hold its truth table, 0xCC for SRCCOPY for example.
        const uint8_t code = static_cast<uint8_t>(rop >> 16);
        // Works out one colour channel from the reference and shifts it back to its place.
        const auto byte = [&](int shift) {
            return static_cast<COLORREF>(qx::test::Rop3Reference(code, static_cast<uint8_t>(p >> shift),
                                                                 static_cast<uint8_t>(s >> shift),
                                                                 static_cast<uint8_t>(d >> shift)))
                   << shift;
        };
        const COLORREF expected = byte(0) | byte(8) | byte(16);
        EXPECT_EQ(GetPixel(target.dc, 0, 0), expected) << std::hex << rop;
    }
}

TEST_F(GdiTest, TextHasExtentsAndInkInsideItsRectangle)
{
    Surface surface(120, 30, false);
    RECT all{0, 0, 120, 30};
    // A white ground makes every black pixel found later count as ink.
    FillRect(surface.dc, &all, StockObjectAs<HBRUSH>((WHITE_BRUSH)));
    SelectObject(surface.dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(surface.dc, u"Hello", 5, &size));
    EXPECT_GT(size.cx, 15);
    EXPECT_GT(size.cy, 8);
    RECT measure{0, 0, 40, 1};
    // DT_CALCRECT only measures, so this call leaves no ink for the count below.
    const int height = DrawTextW(surface.dc, u"one two three four", -1, &measure, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(height, 2 * size.cy) << "word breaks wrap onto more lines";
    RECT box{10, 5, 110, 25};
    DrawTextW(surface.dc, u"Hello", -1, &box, DT_LEFT | DT_SINGLELINE);
    int ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            if (GetPixel(surface.dc, x, y) == 0) {
                ++ink;
                EXPECT_TRUE(x >= 10 && y >= 5) << x << "," << y;
            }
    // Without a minimum, the position check above would also pass if no text were drawn.
    EXPECT_GT(ink, 20);
}

TEST_F(GdiTest, SnapshotOfADialogIsStableAndWritesAPng)
{
    constexpr char kTemplate[] = "DIALOG 0 0 100 40\nCAPTION \"Snap\"\nCONTROL \"OK\" 1 button WS_TABSTOP 25 20 50 14\n";
    // The dialog procedure answers FALSE to every message, which leaves all of them to the default
    // dialog handling.
    const HWND dialog = CreateDialogIndirectParamW(nullptr, kTemplate, nullptr,
                                                   [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    const auto first = qx::window::Snapshot(dialog);
    // Nothing happens between the two pictures, so equal hashes show that painting again gives the
    // same pixels.
    const auto second = qx::window::Snapshot(dialog);
    EXPECT_EQ(first.width, 156);
    EXPECT_GT(first.height, 40);
    EXPECT_EQ(qx::window::PictureHash(first), qx::window::PictureHash(second));
    const qx::test::PrivateFolder folder("qxgdi-");
    const auto path = folder / "snap.png";
    EXPECT_TRUE(qx::window::WritePng(first, path));
    std::error_code missing;
    EXPECT_GT(std::filesystem::file_size(path, missing), 100u) << missing.message();
    DestroyWindow(dialog);
}

} // namespace

namespace {

TEST_F(GdiTest, MemoryDcsGiveBackTheirBitmapsWhileOthersAreOpen)
{
    // Counts are compared with this starting value, since objects may exist before the test
    // begins.
    const DWORD before = GetGuiResources(nullptr, GR_GDIOBJECTS);
    {
        Surface first(4, 4, true);
        Surface second(4, 4, true);
        Surface third(4, 4, true);
        // Three surfaces with a DC and a bitmap each make six objects.
        EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), before + 6);
    }
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), before) << "each bitmap is deselected and deleted";
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), before + 1);
    DeleteObject(brush);
    GetStockObject(DKGRAY_BRUSH);
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), before) << "stock objects are not counted";
}

// Memory DCs start with the one stock bitmap; windows on threads of their own draw through
// such DCs at the same time (the thread sanitizer build checks that nothing is shared unguarded).
TEST_F(GdiTest, MemoryDcsOnSeveralThreadsAtOnceKeepTheirOwnBitmaps)
{
    const DWORD before = GetGuiResources(nullptr, GR_GDIOBJECTS);
    std::vector<std::thread> threads;
    // The threads only count mismatches; the expectation itself is checked on the test's thread
    // after they finish.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop changes it while the threads run. `wrong` can
        // be captured by reference because every thread is joined before it goes out of scope.
        threads.emplace_back([&wrong, t] {
            const HDC screen = GetDC(nullptr);
            for (int i = 0; i < 200; ++i) {
                const HDC memory = CreateCompatibleDC(screen);
                const HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);
                const HGDIOBJ old = SelectObject(memory, bitmap);
                // Red names the thread and green the round, so a pixel from another thread's
                // bitmap or an earlier round would not match.
                const COLORREF colour = RGB(t, i % 256, 7);
                SetPixel(memory, 1, 1, colour);
                if (GetPixel(memory, 1, 1) != colour)
                    ++wrong;
                SelectObject(memory, old);
                DeleteObject(bitmap);
                DeleteDC(memory);
            }
            ReleaseDC(nullptr, screen);
        });
    }
    // The joins must come before both checks, or threads still running would hold objects and
    // could still add to `wrong`.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), before);
}

TEST_F(GdiTest, EndEllipsisShortensALineThatDoesNotFit)
{
    Surface surface(200, 20, false);
    RECT narrow{0, 0, 40, 20};
    RECT wide{0, 0, 200, 20};
    const char16_t text[] = u"A rather long paper name";
    DrawTextW(surface.dc, text, -1, &narrow, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    DrawTextW(surface.dc, text, -1, &wide, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(narrow.right, 40);
    // The wide measurement also proves that the text needs more than 40 pixels, so the narrow one
    // really had to shorten it.
    EXPECT_GT(wide.right, 40) << "a line that fits keeps all of its text";
}

// Each of the three line ends starts a new line; a "\r\n" pair is one line end, not two.
TEST_F(GdiTest, EveryLineEndStartsALine)
{
    Surface surface(200, 100, false);
    SelectObject(surface.dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT one{0, 0, 200, 1};
    // The height of one line is the unit for all cases, which keeps the test independent of the
    // font's size.
    const int lineHeight = DrawTextW(surface.dc, u"A", -1, &one, DT_CALCRECT);
    const struct {
        const char16_t* text;
        int lines;
    } cases[] = {
        {u"A\rB\rC", 3}, {u"A\nB\nC", 3}, {u"A\r\nB\r\nC", 3}, {u"A\r\rB", 3}, {u"A\n\r\nB", 3}, {u"ABC", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::u16string_view(c.text).size());
        // The box is made anew for each case because DT_CALCRECT writes the measured size into it.
        RECT box{0, 0, 200, 1};
        EXPECT_EQ(DrawTextW(surface.dc, c.text, -1, &box, DT_CALCRECT | DT_WORDBREAK), c.lines * lineHeight);
    }
}

} // namespace

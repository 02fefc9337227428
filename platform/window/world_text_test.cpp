// One-bit DIB sections, world transforms and text drawn under them, turned text, and information
// contexts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/window/display.h"
#include "platform/window/world.h"
#include "platform/window/wingdi.h"

namespace {

// Checks the GDI calls by the pixels and values they leave behind. A TextSurface joins a memory DC
// to a white one-bit section; tests draw through the DC, while Ink and Box read the section's
// memory directly. DrawH and DrawTurned select a font, draw, put the previous font back and delete
// theirs, in that order. The transform, section-refusal and context tests need no surface and use
// plain DCs. The glyph store and the display switch outlive a single test, so the tests that turn
// them off turn them on again.
struct InkBox {
    // The corners start inverted so that the first ink pixel replaces all four. A box without ink
    // keeps these values, with a count of 0.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right, bottom exclusive
    int count = 0;
};

// A white one-bit section (0 black, 1 white) selected into a memory DC.
class TextSurface {
public:
    TextSurface(int width, int height) : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(nullptr);
        info_.header.biSize = sizeof(BITMAPINFOHEADER);
        info_.header.biWidth = width;
        info_.header.biHeight = height;
        info_.header.biPlanes = 1;
        info_.header.biBitCount = 1;
        // Entry 0 stays black from the zeroed struct, so a clear bit is ink and a set bit is
        // paper.
        info_.colours[1] = {0xFF, 0xFF, 0xFF, 0};
        section_ = CreateDIBSection(dc_, reinterpret_cast<const BITMAPINFO*>(&info_), DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (section_ != nullptr) {
            // Setting every bit, row padding included, gives a white page and makes whole-buffer
            // comparisons repeatable.
            std::memset(bits_, 0xFF, Stride() * static_cast<size_t>(height));
            // The DC's first bitmap is kept because the section has to be deselected before it can
            // be deleted.
            previous_ = SelectObject(dc_, section_);
        }
        // An opaque background would be painted behind the glyphs; only the strokes should count
        // as ink.
        SetBkMode(dc_, TRANSPARENT);
    }
    ~TextSurface()
    {
        SelectObject(dc_, previous_);
        DeleteObject(section_);
        DeleteDC(dc_);
    }

    HDC Dc() const { return dc_; }
    // Returns a copy, which stays valid after the surface and its section are gone.
    std::vector<BYTE> Bits() const
    {
        const auto* bytes = static_cast<const BYTE*>(bits_);
        return {bytes, bytes + Stride() * static_cast<size_t>(height_)};
    }
    HBITMAP Section() const { return section_; }
    // DIB rows are padded to 32 bits: a width of 40 gives 71 / 32 = 2 words, 8 bytes; 333 gives 11
    // words, 44 bytes.
    size_t Stride() const { return (static_cast<size_t>(width_) + 31) / 32 * 4; }
    // Pixel (x, y) of the picture, y counted from the top.
    bool Ink(int x, int y) const
    {
        // A positive biHeight stores the bottom row first, so in a surface 10 high, y = 0 is read
        // from stored row 9.
        const auto* row = static_cast<const BYTE*>(bits_) + static_cast<size_t>(height_ - 1 - y) * Stride();
        // The leftmost pixel is a byte's high bit: x = 39 tests mask 0x01 of byte 4. There is no
        // range check, so callers stay within the surface.
        return (row[x / 8] & (0x80 >> (x % 8))) == 0;
    }
    InkBox Box() const
    {
        InkBox box;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (Ink(x, y)) {
                    // All five values are computed from the old box before it is assigned. The + 1
                    // keeps right and bottom exclusive, so right - left is the width in pixels.
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1), box.count + 1};
                }
        return box;
    }

private:
    // BITMAPINFO declares a single colour entry, but a one-bit section reads two, hence this
    // struct with the same layout and a longer table.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info_{};
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP section_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    // Points into the section's own memory, so it is valid only until the section is deleted.
    void* bits_ = nullptr;
};

// A negative height asks for that em size, a positive one for the height of the cell. The caller
// owns the font returned.
HFONT Font(LONG height, LONG weight = FW_NORMAL, BYTE italic = 0, BYTE underline = 0, BYTE strikeOut = 0,
           const char16_t* face = u"Arial")
{
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfStrikeOut = strikeOut;
    // Copies no terminator; the zeroed LOGFONTW supplies it, provided the name is shorter than
    // LF_FACESIZE.
    for (int i = 0; face[i] != 0; ++i)
        font.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&font);
}

// Takes over the font and deletes it, so a call needs a font of its own. The box covers all ink on
// the surface, including what was drawn earlier.
InkBox DrawH(TextSurface& surface, HFONT font, int x, int y)
{
    const HGDIOBJ previous = SelectObject(surface.Dc(), font);
    EXPECT_TRUE(TextOutW(surface.Dc(), x, y, u"H", 1));
    SelectObject(surface.Dc(), previous);
    DeleteObject(font);
    return surface.Box();
}

TEST(DibSection, DrawingReachesTheBottomUpBits)
{
    TextSurface surface(40, 10);
    ASSERT_NE(surface.Section(), nullptr);
    SetPixel(surface.Dc(), 0, 0, 0x000000);
    // Not quite black: the section has only two colours, and this one has to land on black.
    SetPixel(surface.Dc(), 39, 9, 0x101010);
    EXPECT_TRUE(surface.Ink(0, 0));
    EXPECT_TRUE(surface.Ink(39, 9));
    EXPECT_EQ(surface.Box().count, 2);
    EXPECT_EQ(GetPixel(surface.Dc(), 0, 0), 0x000000u);
    EXPECT_EQ(GetPixel(surface.Dc(), 1, 0), 0xFFFFFFu);
}

TEST(DibSection, RefusesWhatItCannotHold)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, 16, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Starts non-null, so the null check below proves that the failing call cleared it.
    void* bits = &info;
    EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biBitCount = 1;
    info.bmiHeader.biHeight = 0;
    EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    DeleteDC(dc);
}

TEST(WorldTransform, OnlyInAdvancedModeAndInvertedByDPtoLP)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    // Maps x' = -2y + 10 and y' = 2x + 20, with determinant 4, so it can be inverted.
    const XFORM turn{0, 2, -2, 0, 10, 20}; // a quarter turn, doubled, moved
    EXPECT_FALSE(SetWorldTransform(dc, &turn));
    EXPECT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
    EXPECT_TRUE(SetWorldTransform(dc, &turn));
    // The determinant is 1 * 1 - 1 * 1 = 0: no inverse exists for DPtoLP to use.
    const XFORM singular{1, 1, 1, 1, 0, 0};
    EXPECT_FALSE(SetWorldTransform(dc, &singular));
    const XFORM endless{1, 0, 0, 1, std::numeric_limits<FLOAT>::infinity(), 0};
    EXPECT_FALSE(SetWorldTransform(dc, &endless));

    // Goes to (0, 26) and back. This also shows that the refused transforms left the first one in
    // place.
    POINT p{3, 5};
    ASSERT_TRUE(LPtoDP(dc, &p, 1));
    EXPECT_EQ(p.x, 3 * 0 + 5 * -2 + 10);
    EXPECT_EQ(p.y, 3 * 2 + 5 * 0 + 20);
    ASSERT_TRUE(DPtoLP(dc, &p, 1));
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 5);

    const XFORM half{0.5f, 0, 0, 0.5f, 0, 0};
    // Right multiplication applies the halving after the turn, so the offset 10 shrinks to 5. With
    // the order reversed eM12 would still be 1 but eDx would stay 10, so eDx tells the two apart.
    ASSERT_TRUE(ModifyWorldTransform(dc, &half, MWT_RIGHTMULTIPLY));
    XFORM now{};
    ASSERT_TRUE(GetWorldTransform(dc, &now));
    EXPECT_FLOAT_EQ(now.eM12, 1);
    EXPECT_FLOAT_EQ(now.eDx, 5);
    EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), 0); // not while a transform is set
    // MWT_IDENTITY ignores the matrix argument, so null will do. The reset has to come before the
    // return to compatible mode.
    ASSERT_TRUE(ModifyWorldTransform(dc, nullptr, MWT_IDENTITY));
    EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), GM_ADVANCED);
    DeleteDC(dc);
}

TEST(WorldText, GlyphsSitOnTheBaselineAndFollowTheTransform)
{
    TextSurface plain(200, 120);
    SetTextAlign(plain.Dc(), TA_BASELINE);
    const InkBox h = DrawH(plain, Font(-40), 20, 80);
    // A capital H of a 40-pixel em: about 29 pixels tall, standing on the baseline.
    EXPECT_EQ(h.bottom, 80);
    // Together the two bounds ask for a height of 25 to 40 pixels, which leaves room for
    // differences between installed faces.
    EXPECT_GE(h.top, 80 - 40);
    EXPECT_LE(h.top, 80 - 25);
    EXPECT_GE(h.left, 20);
    EXPECT_LE(h.left, 26);

    TextSurface scaled(200, 120);
    SetTextAlign(scaled.Dc(), TA_BASELINE);
    SetGraphicsMode(scaled.Dc(), GM_ADVANCED);
    const XFORM half{0.5f, 0, 0, 0.5f, 0, 0};
    SetWorldTransform(scaled.Dc(), &half);
    // Halving takes (40, 160) to (20, 80), the point used on the plain surface, so the two boxes
    // compare directly.
    const InkBox small = DrawH(scaled, Font(-40), 40, 160);
    EXPECT_EQ(small.bottom, 80);
    EXPECT_NEAR(small.bottom - small.top, (h.bottom - h.top) / 2.0, 1);
    EXPECT_NEAR(small.right - small.left, (h.right - h.left) / 2.0, 1);
}

TEST(WorldText, TopAlignmentPutsTheCellBelowThePoint)
{
    // Alignment and graphics mode keep their defaults, for which UsesWorldText is false.
    TextSurface surface(200, 120);
    const InkBox h = DrawH(surface, Font(-40), 20, 10);
    EXPECT_GE(h.top, 10);
    EXPECT_LE(h.bottom, 10 + 40);
}

TEST(WorldText, UnderlineStrikeOutBoldAndItalic)
{
    // Each font gets a new surface; on a shared one the ink would add up and the counts could not
    // be compared.
    auto drawn = [](HFONT font) {
        TextSurface surface(200, 120);
        SetTextAlign(surface.Dc(), TA_BASELINE);
        return DrawH(surface, font, 20, 80);
    };
    const InkBox regular = drawn(Font(-40));
    const InkBox underlined = drawn(Font(-40, FW_NORMAL, 0, 1));
    EXPECT_GT(underlined.bottom, 80); // below the baseline
    EXPECT_GT(underlined.count, regular.count);
    const InkBox struck = drawn(Font(-40, FW_NORMAL, 0, 0, 1));
    // The bar crosses the letter above the baseline, so it adds ink without moving the bottom
    // edge.
    EXPECT_EQ(struck.bottom, 80);
    EXPECT_GT(struck.count, regular.count);
    EXPECT_GT(drawn(Font(-40, FW_BOLD)).count, regular.count);
    const InkBox italic = drawn(Font(-40, FW_NORMAL, 1));
    EXPECT_GT(italic.right, regular.right); // the top leans right
}

// A page of text in several faces, sizes, styles and transforms, some of it cut by the edges.
std::vector<BYTE> DrawTextPage()
{
    TextSurface surface(333, 260);
    SetTextAlign(surface.Dc(), TA_BASELINE);
    SetGraphicsMode(surface.Dc(), GM_ADVANCED);
    const std::u16string line = u"The quick brown fox jumps over 13 lazy dogs.";
    struct Case {
        LONG height, weight;
        BYTE italic, underline;
        const char16_t* face;
        XFORM transform;
        int x, y;
    };
    // The first two rows differ only in y, so the second can reuse glyphs of the first. The others
    // start left of the edge, put the pen between pixels (the fourth at x = 3 * 0.7 + 0.3 = 2.4),
    // turn by 30 degrees, or stretch unevenly.
    const Case cases[] = {
        {-12, FW_NORMAL, 0, 0, u"Arial", {1, 0, 0, 1, 0, 0}, 4, 14},
        {-12, FW_NORMAL, 0, 0, u"Arial", {1, 0, 0, 1, 0, 0}, 4, 30},
        {-17, FW_BOLD, 0, 1, u"Times New Roman", {1, 0, 0, 1, 0, 0}, -9, 52},
        {-15, FW_NORMAL, 1, 0, u"Courier New", {0.7f, 0, 0, 0.7f, 0.3f, 0.6f}, 3, 110},
        {-23, FW_NORMAL, 0, 0, u"Arial", {0.866f, 0.5f, -0.5f, 0.866f, 0, 0}, 60, 90},
        {-31, FW_BOLD, 1, 0, u"Arial", {1.3f, 0, 0, 1.1f, 0, 0}, 100, 230},
    };
    for (const Case& c : cases) {
        SetWorldTransform(surface.Dc(), &c.transform);
        const HFONT font = Font(c.height, c.weight, c.italic, c.underline, 0, c.face);
        const HGDIOBJ previous = SelectObject(surface.Dc(), font);
        EXPECT_TRUE(TextOutW(surface.Dc(), c.x, c.y, line.data(), static_cast<int>(line.size())));
        SelectObject(surface.Dc(), previous);
        DeleteObject(font);
    }
    // Guards the comparisons made with this page: blank pages would be equal too.
    EXPECT_GT(surface.Box().count, 1000);
    return surface.Bits();
}

TEST(WorldText, KeptGlyphsDrawTheSameBitsAsFreshOnes)
{
    // Switching empties the store, so nothing kept by an earlier test can reach the fresh page.
    qx::window::SetGlyphCacheEnabled(false);
    const std::vector<BYTE> fresh = DrawTextPage();
    EXPECT_EQ(qx::window::GlyphCacheBytes(), 0u);
    // The store is on but empty here: the cold page fills it and the warm page draws from what was
    // kept.
    qx::window::SetGlyphCacheEnabled(true);
    const std::vector<BYTE> cold = DrawTextPage();
    EXPECT_GT(qx::window::GlyphCacheBytes(), 0u);
    const std::vector<BYTE> warm = DrawTextPage();
    EXPECT_EQ(cold, fresh);
    EXPECT_EQ(warm, fresh);
}

TEST(InformationContext, DisplayAndPrinter)
{
    const HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_NE(display, nullptr);
    DeleteDC(display);
    // The checks up to the switch back are EXPECT, which carries on after a failure, so the
    // display is restored for later tests.
    qx::window::SetDisplayAvailable(false);
    EXPECT_EQ(CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr), nullptr);
    qx::window::SetDisplayAvailable(true);
    EXPECT_EQ(CreateDCW(u"WINSPOOL", u"No Such Printer", nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateDCW(u"WINSPOOL", nullptr, nullptr, nullptr), nullptr);
}

// Text under a font escapement turns about its reference point, the top left of the
// character cell: a turned character lies inside its turned cell, whole, at every angle.
constexpr int kSide = 240;
constexpr double kTolerance = 2; // pixels of anti-aliasing and hinting at the cell's edge

struct Drawn {
    int ink = 0;
    int outside = 0; // ink beyond the turned cell
};

// The character at `degrees`, its reference point placed so that the turned cell lies in the
// middle of the surface.
Drawn DrawTurned(char16_t c, int degrees)
{
    LOGFONTW logical{};
    logical.lfHeight = -60;
    // Escapement counts tenths of a degree, counterclockwise: 37 degrees is 370. Orientation is
    // given the same value so that the letters turn with their baseline.
    logical.lfEscapement = degrees * 10;
    logical.lfOrientation = degrees * 10;
    std::memcpy(logical.lfFaceName, u"Arial", sizeof u"Arial");
    const HFONT font = CreateFontIndirectW(&logical);
    TextSurface surface(kSide, kSide);
    const HGDIOBJ previous = SelectObject(surface.Dc(), font);
    SIZE size{};
    // Used as the size of the upright cell, cx along the baseline and cy down; the turning is
    // worked out below.
    GetTextExtentPoint32W(surface.Dc(), &c, 1, &size);
    const double a = degrees * std::numbers::pi / 180, cs = std::cos(a), sn = std::sin(a);
    // Corners relative to the reference point, y downwards: top left, top right, bottom left,
    // bottom right. At 90 degrees the top right lies at (0, -cx), since the text runs upwards.
    const double xs[4] = {0, size.cx * cs, size.cy * sn, size.cx * cs + size.cy * sn};
    const double ys[4] = {0, -size.cx * sn, size.cy * cs, size.cy * cs - size.cx * sn};
    const double left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
    const double top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
    // Subtracting left and top makes up for corners on the negative side. A 40 by 60 cell at 90
    // degrees spans x 0 to 60 and y -40 to 0, which gives the point (90, 140) and a cell from y =
    // 100 to 140.
    const int ox = static_cast<int>((kSide - (right - left)) / 2 - left);
    const int oy = static_cast<int>((kSide - (bottom - top)) / 2 - top);
    TextOutW(surface.Dc(), ox, oy, &c, 1);
    SelectObject(surface.Dc(), previous);
    DeleteObject(font);
    Drawn drawn;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (!surface.Ink(x, y))
                continue;
            ++drawn.ink;
            // The point in the character's own frame: along the baseline and down the cell.
            const double dx = x + 0.5 - ox, dy = y + 0.5 - oy;
            // Undoes the turn by projecting onto the baseline and the direction across it. At 90
            // degrees an offset of (10, -20) is 20 along and 10 down.
            const double along = dx * cs - dy * sn, down = dx * sn + dy * cs;
            if (along < -kTolerance || along > size.cx + kTolerance || down < -kTolerance ||
                down > size.cy + kTolerance)
                ++drawn.outside;
        }
    return drawn;
}

TEST(TurnedText, ACharacterTurnsWholeInsideItsCell)
{
    for (const char16_t c : std::u16string(u"DOAYF")) {
        const Drawn upright = DrawTurned(c, 0);
        // Without enough ink the checks below would mean little: a blank surface has nothing
        // outside its cell.
        ASSERT_GT(upright.ink, 100);
        EXPECT_EQ(upright.outside, 0);
        // Covers all four quadrants as well as the exact quarter turns, where sine or cosine is
        // nearly zero.
        for (const int degrees : {37, 53, 90, 135, 200, 270, 323}) {
            SCOPED_TRACE(std::string(1, static_cast<char>(c)) + " at " + std::to_string(degrees));
            const Drawn turned = DrawTurned(c, degrees);
            EXPECT_EQ(turned.outside, 0);
            // Turning resamples the outline: the ink stays within a tenth of the upright's.
            EXPECT_NEAR(turned.ink, upright.ink, upright.ink / 10);
        }
    }
}

} // namespace

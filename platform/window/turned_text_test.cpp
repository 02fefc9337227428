// Text under a font escapement turns about its reference point, the top left of the
// character cell: a turned character lies inside its turned cell, whole, at every angle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "platform/window/wingdi.h"

namespace {

constexpr int kSide = 240;
constexpr double kTolerance = 2; // pixels of anti-aliasing and hinting at the cell's edge

// A white one-bit section (0 black, 1 white) selected into a memory DC.
class Surface {
public:
    Surface()
    {
        dc_ = CreateCompatibleDC(nullptr);
        info_.header = {sizeof(BITMAPINFOHEADER), kSide, kSide, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
        info_.colours[1] = {0xFF, 0xFF, 0xFF, 0};
        section_ = CreateDIBSection(dc_, reinterpret_cast<const BITMAPINFO*>(&info_), DIB_RGB_COLORS, &bits_, nullptr, 0);
        std::memset(bits_, 0xFF, Stride() * kSide);
        previous_ = SelectObject(dc_, section_);
        SetBkMode(dc_, TRANSPARENT);
    }
    ~Surface()
    {
        SelectObject(dc_, previous_);
        DeleteObject(section_);
        DeleteDC(dc_);
    }
    HDC Dc() const { return dc_; }
    bool Ink(int x, int y) const
    {
        const auto* row = static_cast<const BYTE*>(bits_) + static_cast<size_t>(kSide - 1 - y) * Stride();
        return (row[x / 8] & (0x80 >> (x % 8))) == 0;
    }

private:
    static size_t Stride() { return (kSide + 31) / 32 * 4; }
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info_{};
    HDC dc_ = nullptr;
    HBITMAP section_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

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
    logical.lfEscapement = degrees * 10;
    logical.lfOrientation = degrees * 10;
    std::memcpy(logical.lfFaceName, u"Arial", sizeof u"Arial");
    const HFONT font = CreateFontIndirectW(&logical);
    Surface surface;
    const HGDIOBJ previous = SelectObject(surface.Dc(), font);
    SIZE size{};
    GetTextExtentPoint32W(surface.Dc(), &c, 1, &size);
    const double a = degrees * std::numbers::pi / 180, cs = std::cos(a), sn = std::sin(a);
    const double xs[4] = {0, size.cx * cs, size.cy * sn, size.cx * cs + size.cy * sn};
    const double ys[4] = {0, -size.cx * sn, size.cy * cs, size.cy * cs - size.cx * sn};
    const double left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
    const double top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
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
        ASSERT_GT(upright.ink, 100);
        EXPECT_EQ(upright.outside, 0);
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

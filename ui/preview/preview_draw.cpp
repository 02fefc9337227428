/*
 * Converts between device pixels and logical lengths, maps colours to the chosen mode and quality,
 * and draws with GDI objects that are freed again. FillBox and DrawLine paint a colour as given,
 * so MapPreviewColor has to be applied before them. The two classes put the previous object back
 * before deleting their own, since GDI objects must not be deleted while selected.
 */
#include "ui/preview/preview_draw.h"

#include <cmath>
#include <limits>

#include "inc/sepia_tones.h"

namespace {

// Moves a channel towards white: 0 becomes 255 - 191 = 64 at level 1 and 255 - 127 = 128 at level
// 2.
int Tint(int level, int c)
{
    if (level == 1)
        return 255 - 3 * (255 - c) / 4;
    if (level == 2)
        return 255 - (255 - c) / 2;
    return c;
}

} // namespace

int Pixels(HDC dc, int n)
{
    POINT points[2] = {{0, 0}, {n, 0}};
    DPtoLP(dc, points, 2);
    return points[1].x - points[0].x;
}

int Snap(HDC dc, int length)
{
    POINT points[2] = {{0, 0}, {length, 0}};
    LPtoDP(dc, points, 2);
    DPtoLP(dc, points, 2);
    return points[1].x - points[0].x;
}

int32_t Truncated(double value)
{
    // Casting a double outside the int32_t range is undefined, so the range is tested first.
    if (!std::isfinite(value) || value >= std::numeric_limits<int32_t>::max() ||
        value <= std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int32_t>(value);
}

COLORREF MapPreviewColor(const CPreviewSettings* settings, int red, int green, int blue)
{
    if (settings->colorMode == 1 || settings->colorMode == 3) {
        // The weights add up to 100 and the 50 rounds: pure red gives 7700 / 100 = 77.
        const int y = (30 * red + 59 * green + 11 * blue + 50) / 100;
        red = green = blue = y;
        if (settings->colorMode == 3) {
            // A grey of 0 to 255 gives rows 0 to 31.
            const uint8_t* tone = kSepiaTones[y / 8];
            red = tone[0], green = tone[1], blue = tone[2];
        }
    }
    const int level = settings->qualityLevel;
    return RGB(static_cast<BYTE>(Tint(level, red)), static_cast<BYTE>(Tint(level, green)),
               static_cast<BYTE>(Tint(level, blue)));
}

void FillBox(HDC dc, RECT box, COLORREF colour)
{
    const HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{Coord(box.left), Coord(box.top), Coord(box.right), Coord(box.bottom)};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void DrawLine(HDC dc, POINT a, POINT b, COLORREF colour, int style)
{
    const SelectedObject pen(dc, CreatePen(style, 1, colour), true);
    MoveToEx(dc, Coord(a.x), Coord(a.y), nullptr);
    LineTo(dc, Coord(b.x), Coord(b.y));
}

SelectedObject::SelectedObject(HDC dc, HGDIOBJ object, bool owned)
    : dc_(dc), object_(object), previous_(object ? SelectObject(dc, object) : nullptr), owned_(owned)
{
}

SelectedObject::~SelectedObject()
{
    if (previous_)
        SelectObject(dc_, previous_);
    if (owned_ && object_)
        DeleteObject(object_);
}

// The bitmap is made for the target, because a new memory DC holds a monochrome bitmap and would
// yield another.
OffscreenPicture::OffscreenPicture(HDC target, int width, int height)
    : dc_(CreateCompatibleDC(target)), bitmap_(CreateCompatibleBitmap(target, width, height)), width_(width),
      height_(height)
{
    if (dc_ && bitmap_)
        previous_ = SelectObject(dc_, bitmap_);
}

OffscreenPicture::~OffscreenPicture()
{
    if (previous_)
        SelectObject(dc_, previous_);
    if (bitmap_)
        DeleteObject(bitmap_);
    if (dc_)
        DeleteDC(dc_);
}

void OffscreenPicture::CopyTo(HDC target) const { BitBlt(target, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY); }

// Envelope papers are shown as one envelope with its address lines and stamp.
#include <algorithm>

#include "ui/preview/picture_parts.h"
#include "ui/preview/preview_draw.h"

namespace {

// The envelope itself in device pixels, without the margin around it.
struct EnvelopeBox {
    int left;
    int top;
    int width;
    int height;
};

// Finds the largest scale at which the paper plus a gap on all sides fits the item, then centres
// the result.
bool FitEnvelope(HDC dc, const CPreviewSettings* s, EnvelopeBox* out)
{
    // The lower limit of 1 prevents a division by zero.
    const uint32_t divisor = 2u * static_cast<uint32_t>(std::max(s->sheetGapDivisor, 1));
    // The gap grows with the paper: sizes 1100 and 2200 with a sheetGapDivisor of 10 give 3300 /
    // 20 = 165. Upright, the total is then 1430 by 2530, and a client area of 715 by 1265 gives a
    // scale of 0.5.
    const uint32_t c = (s->documentHeight + s->documentWidth) / divisor;
    const bool portrait = s->sheetOrientation == 0;
    const double across = static_cast<double>(portrait ? s->documentWidth : s->documentHeight) + 2.0 * c;
    const double down = static_cast<double>(portrait ? s->documentHeight : s->documentWidth) + 2.0 * c;
    if (across <= 0 || down <= 0)
        return false;
    const double x = std::min(s->clientWidth / across, static_cast<double>(static_cast<float>(s->clientHeight / down)));
    const int margin = std::max(Pixels(dc, 2), Truncated(x * c));
    const int32_t drawnAcross = Truncated(x * across);
    const int32_t drawnDown = Truncated(x * down);
    *out = {margin + (s->clientWidth - drawnAcross) / 2, margin + (s->clientHeight - drawnDown) / 2,
            drawnAcross - 2 * margin, drawnDown - 2 * margin};
    // In a very small item the margins can use up all the space. The caller then draws nothing and
    // leaves the page fields unchanged.
    return out->width > 0 && out->height > 0;
}

void DrawAddressLines(HDC dc, const CPreviewSettings* s, const EnvelopeBox& e)
{
    // Lines are spaced by about 5 percent of the longer side; the floor of 1 keeps y moving.
    const int step = std::max({Pixels(dc, 2), Snap(dc, std::max(e.width, e.height) * 5 / 100), 1});
    int y = e.top + 3 * e.height / 8;
    // At most five lines, all above three quarters of the height. With top 0, height 80 and step 8
    // they fall at 30, 38, 46 and 54; the next, 62, is past 60.
    for (int line = 0; line < 5 && y < e.top + 3 * e.height / 4; ++line, y += step)
        DrawLine(dc, {e.left + e.width / 4, y}, {e.left + 5 * e.width / 8, y}, MapPreviewColor(s, 128, 128, 128));
}

void DrawStamp(HDC dc, const CPreviewSettings* s, const EnvelopeBox& e)
{
    // An envelope of 160 by 80 gives an inset of 240 / 40 = 6 and a stamp side of 80 / 4 = 20, in
    // the top right corner.
    const int inset = (e.width + e.height) / 40;
    const int side = std::min(e.width, e.height) / 4;
    const int right = e.left + e.width - inset;
    const int top = e.top + inset;
    const RECT stamp{Coord(right - side), Coord(top), Coord(right), Coord(top + side)};
    const HBRUSH frame = CreateSolidBrush(MapPreviewColor(s, 0, 0, 0));
    FrameRect(dc, &stamp, frame);
    DeleteObject(frame);
    const int two = Pixels(dc, 2);
    // Filled two units inside the frame so that the black edge stays visible.
    FillBox(dc, {stamp.left + two, stamp.top + two, stamp.right - two, stamp.bottom - two},
            MapPreviewColor(s, 190, 190, 190));
}

} // namespace

void DrawEnvelope(CPreviewSettings* s, HDC dc)
{
    EnvelopeBox e{};
    if (!FitEnvelope(dc, s, &e))
        return;
    const RECT whole{e.left, e.top, e.left + e.width, e.top + e.height};
    FillBox(dc, whole, MapPreviewColor(s, 255, 255, 255));
    DrawAddressLines(dc, s, e);
    DrawStamp(dc, s, e);
    const RECT frame{Coord(whole.left), Coord(whole.top), Coord(whole.right), Coord(whole.bottom)};
    // Drawn after the white fill, which would otherwise cover it. The brush is a stock object, so
    // it is not deleted.
    FrameRect(dc, &frame, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The page area lies 5 pixels inside the envelope. It is stored in the caller's record before
    // DrawWatermark receives that record.
    s->printable = {whole.left + 5, whole.top + 5, whole.right - 5, whole.bottom - 5};
    s->pageLeft = s->printable.left;
    s->pageTop = s->printable.top;
    s->pageRight = s->printable.right;
    s->pageBottom = s->printable.bottom;
    s->pageWidth = s->pageRight - s->pageLeft;
    s->pageHeight = s->pageBottom - s->pageTop;
    DrawWatermark(whole, s, dc, false);
}

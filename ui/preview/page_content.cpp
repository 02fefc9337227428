// The mock content of a page: text lines, the title letter, bar charts, page numbers, the
// poster's letter and the page frame.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/win/mul_div.h"
#include "ui/preview/content_frame.h"
#include "ui/preview/picture_parts.h"
#include "ui/preview/preview_draw.h"

namespace {

// The top counts twelfths of the chart's height from its upper edge, so a smaller number gives a
// taller bar: 1 reaches over eleven twelfths, 7 over five.
struct Bar {
    BYTE r, g, b;
    int top;
};
constexpr Bar kFirstPageBars[] = {{255, 0, 0, 7}, {255, 255, 0, 4}, {0, 255, 0, 5}, {0, 0, 255, 1}, {255, 0, 255, 2}};
constexpr Bar kFollowingPageBars[] = {
    {194, 177, 61, 3}, {243, 163, 12, 5}, {235, 20, 154, 6}, {210, 238, 17, 3}, {80, 173, 175, 1}};

void DrawTextLines(RECT clip, CPreviewSettings* s, HDC dc, bool rotated)
{
    const ContentFrame frame(s, clip, rotated);
    const int pw = frame.Width();
    const int ph = frame.Height();
    const int pm = s->pageMargin;
    // Five percent of the longer side, but at least 2 display pixels, and at least 1 in any case
    // because the loop below would not advance with a step of 0.
    const int step = std::max({Pixels(dc, 2), Snap(dc, std::max(pw, ph) * 5 / 100), 1});
    // Measured as a distance down the page, not as a number of lines: a quarter of the height
    // between the margins, but no less than three steps.
    const uint32_t paragraph = static_cast<uint32_t>(std::max((ph - 2 * pm) / 4, 3 * step));
    const SelectedObject pen(dc, CreatePen(PS_SOLID, 1, MapPreviewColor(s, 0, 0, 0)), true);
    uint32_t remaining = 0;
    bool indent = true;
    for (int y = pm; y < ph - pm; y += step) {
        int start = pm;
        int end = pw - pm;
        if (remaining == 0 && indent) {
            start = 2 * pm;
            remaining = paragraph;
            indent = false;
        } else if (remaining == 0) {
            end = pw / 2;
            indent = true;
        }
        frame.Line(dc, start, y, end, y);
        remaining -= static_cast<uint32_t>(step);
    }
}

// Builds the letter from bars on a grid four units wide and five high: top, bottom, stem and a
// shorter middle bar.
void DrawTitleLetter(RECT clip, CPreviewSettings* s, HDC dc, bool rotated)
{
    const ContentFrame frame(s, clip, rotated);
    // The grid unit, a fifteenth of the shorter side: 40 on a page 600 wide, before snapping. It
    // is at least one display pixel, so the letter does not vanish on tiny pages.
    const int l = std::max(Pixels(dc, 1), Snap(dc, std::min(frame.Width(), frame.Height()) / 15));
    const int p = Pixels(dc, 1);
    const int x0 = s->pageMargin;
    const int y0 = s->pageMargin;
    const COLORREF blue = MapPreviewColor(s, 32, 32, 255);
    // A white plate somewhat larger than the letter wipes out the text lines behind it, so the
    // lines have to be drawn first.
    frame.Fill(dc, x0 - p, y0 - p, x0 + 5 * l + p, y0 + 6 * l + p, MapPreviewColor(s, 255, 255, 255));
    frame.Fill(dc, x0, y0, x0 + 4 * l + p, y0 + l + p, blue);
    frame.Fill(dc, x0, y0 + 4 * l, x0 + 4 * l + p, y0 + 5 * l + p, blue);
    frame.Fill(dc, x0, y0 + l + p, x0 + l + p, y0 + 4 * l, blue);
    frame.Fill(dc, x0 + l + p, y0 + 2 * l, x0 + 3 * l + p, y0 + 3 * l + p, blue);
}

void DrawChartIn(const ContentFrame& frame, CPreviewSettings* s, HDC dc, RECT box, const Bar (&bars)[5], RECT clip)
{
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    // Twelve units hold one unit of space, five bars of two units each, and one more unit of
    // space. The bar with k = 2 runs from 5u to 7u.
    const int u = width / 12;
    const int v = height / 12;
    // Clears one unit beyond the box on each side, so text lines do not touch the chart.
    frame.Fill(dc, box.left - u, box.top - v, box.right + u, box.bottom + v, MapPreviewColor(s, 255, 255, 255));
    for (int k = 0; k < 5; ++k)
        frame.Fill(dc, box.left + (1 + 2 * k) * u, box.top + bars[k].top * v, box.left + (3 + 2 * k) * u, box.bottom,
                   MapPreviewColor(s, bars[k].r, bars[k].g, bars[k].b));
    const SelectedObject pen(dc, CreatePen(PS_SOLID, 1, MapPreviewColor(s, 128, 128, 128)), true);
    // Mapped before the sides are examined, because on a rotated page a horizontal side can become
    // a vertical one.
    const POINT corners[] = {frame.Map(box.left, box.top), frame.Map(box.right, box.top),
                             frame.Map(box.right, box.bottom), frame.Map(box.left, box.bottom)};
    for (int side = 0; side < 4; ++side) {
        const POINT a = corners[side];
        const POINT b = corners[(side + 1) % 4];
        // Tests the one coordinate that is constant along the side. A side outside the clip is
        // dropped; clamping it instead would draw a false line along the clip's edge.
        const bool inside = a.x == b.x ? (a.x >= clip.left && a.x <= clip.right) : (a.y >= clip.top && a.y <= clip.bottom);
        if (!inside)
            continue;
        RECT r{a.x, a.y, b.x, b.y};
        frame.Clamp(&r);
        MoveToEx(dc, Coord(r.left), Coord(r.top), nullptr);
        LineTo(dc, Coord(r.right), Coord(r.bottom));
    }
}

// Paints from back to front. The letter and the chart clear their own background, so they must
// follow the text lines; the watermark lies over the content and the frame comes last.
void DrawPageTurnedAs(RECT clip, CPreviewSettings* s, HDC dc, bool first)
{
    const bool rotated = s->contentRotated != 0;
    DrawTextLines(clip, s, dc, rotated);
    if (first)
        DrawTitleLetter(clip, s, dc, rotated);
    // The rotation is not passed on here, because DrawBarChart reads it from the settings itself.
    DrawBarChart(clip, s, dc, first ? ChartForm::kFirstPage : ChartForm::kFollowingPage);
    if (first || !s->watermarkFirstPageOnly)
        DrawWatermark(clip, s, dc, rotated);
    DrawPageFrame(clip, s, dc, false);
}

} // namespace

void DrawFirstPage(RECT clip, CPreviewSettings* s, HDC dc) { DrawPageTurnedAs(clip, s, dc, true); }

void DrawFollowingPage(RECT clip, CPreviewSettings* s, HDC dc) { DrawPageTurnedAs(clip, s, dc, false); }

void DrawBarChart(RECT clip, CPreviewSettings* s, HDC dc, ChartForm form)
{
    // The banner's chart ignores the content rotation.
    const bool rotated = form != ChartForm::kBanner && s->contentRotated;
    const ContentFrame frame(s, clip, rotated);
    const int pm = s->pageMargin;
    // The shorter inner side sets a square chart. For a 600 x 800 frame with margin 50 this is
    // 500, so the first page gets a chart of 250 and a following page one of 375.
    const int inner = std::min(frame.Width() - 2 * pm, frame.Height() - 2 * pm);
    int width = inner / 2;
    if (form == ChartForm::kFollowingPage)
        width = Truncated(inner * 0.7518797);
    int height = width;
    // A banner gives up the square and fills everything inside the margins.
    if (form == ChartForm::kBanner) {
        width = frame.Width() - 2 * pm;
        height = frame.Height() - 2 * pm;
    }
    // Anchored to the lower left corner of the margins: in the example above the first page's box
    // runs from (50, 500) to (300, 750).
    const RECT box{pm, frame.Height() - pm - height, pm + width, frame.Height() - pm};
    DrawChartIn(frame, s, dc, box, form == ChartForm::kFollowingPage ? kFollowingPageBars : kFirstPageBars, clip);
}

void DrawPosterLetter(RECT clip, CPreviewSettings* s, HDC dc)
{
    const ContentFrame frame(s, clip, false);
    const int pw = s->pageWidth;
    const int ph = s->pageHeight;
    // The letter is 4 units wide and 5 high, so the divisor makes it fill the shorter side. Before
    // snapping, 600 x 800 gives a unit of 150 and a full width of 600; 800 x 600 gives 120 and a
    // full height of 600.
    const int l = std::max(Pixels(dc, 1), Snap(dc, std::min(pw, ph) / (pw < ph ? 4 : 5)));
    const int p = Pixels(dc, 1);
    // Centres the letter from the page's own size, so each clip shows its part of one shared
    // letter.
    const int x0 = (pw - 4 * l) / 2;
    const int y0 = (ph - 5 * l) / 2;
    const COLORREF blue = MapPreviewColor(s, 0, 0, 255);
    frame.Fill(dc, x0, y0, x0 + 4 * l, y0 + l + p, blue);
    frame.Fill(dc, x0, y0 + 4 * l, x0 + 4 * l, y0 + 5 * l + p, blue);
    frame.Fill(dc, x0, y0 + l + p, x0 + l + p, y0 + 4 * l, blue);
    frame.Fill(dc, x0 + l + p, y0 + 2 * l, x0 + 3 * l + p, y0 + 3 * l + p, blue);
}

void DrawPageNumber(RECT /*clip*/, CPreviewSettings* s, int number, NumberPlace place, HDC dc)
{
    const bool centre = place == NumberPlace::kCentre;
    const int points = centre ? (s->pageWidth + s->pageHeight) / 4
                              : static_cast<int>((s->printableRectWidth + s->printableRectHeight) / 26);
    // The font description lives in the settings and is rebuilt at each call, so it holds the
    // values of the last number drawn.
    LOGFONTW& font = s->pageNumberFont;
    font = LOGFONTW{};
    // A negative height asks for the character height without internal leading. Points become
    // device pixels: 20 points at 96 dpi give -27.
    font.lfHeight = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = 800;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    const SelectedObject used(dc, CreateFontIndirectW(&font), true);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    const std::u16string text(digits, digits + std::char_traits<char>::length(digits));
    TEXTMETRICW metrics{};
    // Must follow the selection of the font, since the metrics describe whatever font the DC
    // holds.
    GetTextMetricsW(dc, &metrics);
    int x = 0;
    // The corner numbers start above the printable area, raised by the font's size less a small
    // gap.
    int y = s->printable.top + Pixels(dc, 2) - points;
    if (place == NumberPlace::kTopLeft) {
        x = s->printable.left;
    } else if (place == NumberPlace::kTopRight) {
        x = s->printable.right - metrics.tmAveCharWidth;
    } else {
        // The width is estimated from the average character: two digits of width 10 start 10 to
        // the left of the page's middle.
        x = s->pageLeft + s->pageWidth / 2 - static_cast<int>(text.size()) * metrics.tmAveCharWidth / 2;
        y = s->pageTop + s->pageHeight / 2 - metrics.tmHeight / 2;
    }
    SetTextColor(dc, MapPreviewColor(s, 0, 0, 255));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, Coord(x), Coord(y), text.c_str(), static_cast<int>(text.size()));
}

void DrawPageFrame(RECT rect, CPreviewSettings* s, HDC dc, bool posterForm)
{
    const bool ownBrush = s->pageBorders != 0;
    // Without page borders the frame is still drawn, in white. That brush is a stock object shared
    // by the system, so only the created one is deleted at the end.
    const HBRUSH brush = ownBrush ? CreateSolidBrush(MapPreviewColor(s, 190, 190, 190))
                                  : reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const bool oneSheet = s->sheetColumns * s->sheetRows == 1;
    RECT frame{};
    bool draw = true;
    // With one sheet, or when the sheets do not share one printable area, the frame follows the
    // page rectangle and a poster gets none. Otherwise the caller's rectangle is framed, for a
    // poster too.
    if (oneSheet || !s->singlePrintableArea) {
        frame = {s->pageLeft, s->pageTop, s->pageRight, s->pageBottom};
        draw = !posterForm;
    } else {
        frame = rect;
    }
    if (draw) {
        const RECT r{Coord(frame.left), Coord(frame.top), Coord(frame.right), Coord(frame.bottom)};
        FrameRect(dc, &r, brush);
    }
    if (ownBrush)
        DeleteObject(brush);
}

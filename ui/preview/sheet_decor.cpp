// What lies around and on a sheet: the stack of sheets behind it, the folded corner of a booklet
// or of the back of a two-sided sheet, its flap, and the marks of the binding.
#include <algorithm>

#include "ui/preview/picture_parts.h"
#include "ui/preview/preview_draw.h"

namespace {

// Shifts right and down by the same amount, which gives the stack its diagonal step.
RECT Moved(RECT r, int by) { return {r.left + by, r.top + by, r.right + by, r.bottom + by}; }

RECT Clipped(RECT r) { return {Coord(r.left), Coord(r.top), Coord(r.right), Coord(r.bottom)}; }

int Longer(RECT r) { return std::max(r.right - r.left, r.bottom - r.top); }

// Strokes from x0 through each stop, changing colour at each, along one row (or column).
struct Stroke {
    // End of this stroke and start of the next.
    int to;
    // CLR_INVALID draws nothing but still moves on, leaving a gap.
    COLORREF colour;
};

// Only `from` advances; `at` is the fixed row, or the fixed column when vertical. From 0, the
// stops 5 blue, 9 CLR_INVALID and 12 blue draw 0 to 5 and 9 to 12.
void DrawRun(HDC dc, int from, int at, std::initializer_list<Stroke> strokes, bool vertical)
{
    for (const Stroke& stroke : strokes) {
        if (stroke.colour != CLR_INVALID)
            DrawLine(dc, vertical ? POINT{at, from} : POINT{from, at}, vertical ? POINT{at, stroke.to} : POINT{stroke.to, at},
                     stroke.colour);
        from = stroke.to;
    }
}

// Stitches across an edge (modes 1 and 2), one row of them every `step`.
void DrawEdgeStitches(HDC dc, CPreviewSettings* s, int edge, int from, int to, int step, int m, int e, bool vertical)
{
    const COLORREF blue = MapPreviewColor(s, 0, 0, 255);
    const COLORREF dark = MapPreviewColor(s, 0, 0, 200);
    const COLORREF pale = MapPreviewColor(s, 240, 240, 255);
    // The step has to be positive or the loop would not end; DrawBindingMarks makes it at least 1.
    for (int at = from; at < to; at += step) {
        // With edge 100, m 8 and e 0 this row is blue from 88 to 90, pale to 97 and blue to 104.
        // The next row is blue from 90 to 97 and dark to 112. A larger e pushes the stops before
        // the edge further out, while those past it stay.
        DrawRun(dc, edge - e - 3 * m / 2,
                at, {{edge - 5 * m / 4 - e, blue}, {edge - 3 * m / 8 - e, pale}, {edge + m / 2, blue}}, vertical);
        DrawRun(dc, edge - 5 * m / 4 - e, at + 1, {{edge - 3 * m / 8 - e, blue}, {edge + 3 * m / 2, dark}}, vertical);
    }
}

void DrawFoldStitches(HDC dc, CPreviewSettings* s, RECT sheet, int m, int step)
{
    const int c = sheet.left + (sheet.right - sheet.left) / 2;
    // Drawn before the stitches, so that they lie over the fold line.
    DrawLine(dc, {c, sheet.top}, {c, sheet.bottom}, MapPreviewColor(s, 128, 128, 128), PS_DOT);
    const COLORREF blue = MapPreviewColor(s, 0, 0, 255);
    const COLORREF dark = MapPreviewColor(s, 0, 0, 200);
    const COLORREF light = MapPreviewColor(s, 150, 150, 255);
    for (int y = sheet.top + m; y < sheet.bottom - m; y += step) {
        DrawRun(dc, c - 3 * m / 4, y, {{c - 3 * m / 8, blue}, {c + 3 * m / 8, light}, {c + 3 * m / 4, blue}}, false);
        // With m 8 this row runs from c - 9 to c + 9 and leaves c - 3 to c + 3 open, where the
        // fold line stays visible; the row above covers that stretch in the light blue.
        DrawRun(dc, c - 9 * m / 8, y + 1,
                {{c - 3 * m / 4, dark}, {c - 3 * m / 8, blue}, {c + 3 * m / 8, CLR_INVALID}, {c + 3 * m / 4, blue},
                 {c + 9 * m / 8, dark}},
                false);
    }
}

struct Corner {
    // Half the shorter side of the sheet, the same measure FoldedCorner uses for its side_.
    int side;
    bool left;
    int innerX; // the square's corner inside the sheet
    int innerY;
    int outerX; // the square's corner on the sheet's edge, pulled in by one pixel
    int outerY;
};

// For a sheet from 0,0 to 100,140 with a one-unit pixel and the fold on the right, side is 50, the
// inner corner 50,90 and the outer one 99,139.
Corner CornerOf(HDC dc, const CPreviewSettings* s, RECT sheet)
{
    Corner c{};
    c.side = std::min(sheet.right - sheet.left, sheet.bottom - sheet.top) / 2;
    c.left = FoldOnLeft(s);
    const int pixel = Pixels(dc, 1);
    c.innerY = sheet.bottom - c.side;
    c.outerY = sheet.bottom - pixel;
    c.innerX = c.left ? sheet.left + c.side : sheet.right - c.side;
    // The right and bottom of a RECT lie just outside it, hence the pixel taken off; the left edge
    // is already inside.
    c.outerX = c.left ? sheet.left : sheet.right - pixel;
    return c;
}

void DrawPolygon(HDC dc, const POINT* points, int count, HGDIOBJ pen, HGDIOBJ brush)
{
    const SelectedObject usedPen(dc, pen, false);
    const SelectedObject usedBrush(dc, brush, false);
    // Room for six points, which is the upper limit for count; DrawOutline passes five.
    POINT clipped[6];
    for (int i = 0; i < count; ++i)
        clipped[i] = {Coord(points[i].x), Coord(points[i].y)};
    Polygon(dc, clipped, count);
}

// Lines for the text of the back side on the flap, shortened along its diagonal.
void DrawFlapLines(HDC dc, CPreviewSettings* s, const Corner& c, int margin)
{
    const int t = std::max(Pixels(dc, 2), Snap(dc, std::max(s->pageWidth, s->pageHeight) * 5 / 100));
    const int step = std::max(t, Pixels(dc, 1));
    const COLORREF black = MapPreviewColor(s, 0, 0, 0);
    // The flap reaches from the inner corner towards the folded side, so x runs backwards when the
    // fold is on the left.
    const int direction = c.left ? -1 : 1;
    const int legX = std::abs(c.outerX - c.innerX);
    const int legY = c.outerY - c.innerY;
    // Both legs are divisors below, and a flap without area has no room for text.
    if (legX <= 0 || legY <= 0)
        return;
    if (s->contentRotated) {
        for (int d = margin; d < legY - margin; d += step) {
            // The room left at distance d shrinks evenly along the diagonal. With both legs 49,
            // margin 4 and d 10, reach is 49 - 10 - 4 = 35, so the line runs from 4 to 35 off the
            // inner corner. Near the tip reach falls to the margin and the line is left out.
            const int reach = legX - (legX * d) / legY - margin;
            if (reach > margin)
                DrawLine(dc, {c.innerX + direction * margin, c.innerY + d}, {c.innerX + direction * reach, c.innerY + d},
                         black);
        }
    } else {
        for (int d = margin; d < legX - margin; d += step) {
            const int reach = legY - (legY * d) / legX - margin;
            if (reach > margin)
                DrawLine(dc, {c.innerX + direction * d, c.innerY + margin}, {c.innerX + direction * d, c.innerY + reach},
                         black);
        }
    }
}

} // namespace

// Paints from back to front: the shadow, then the sheets from the furthest to the nearest, each
// covering most of the one before. The front sheet itself is left to the caller. With depth 2 and
// a step of 2, the shadow is shifted by 10 and the sheets by 4 and 2.
void DrawSheetStack(HDC dc, CPreviewSettings* s, RECT sheet, int margin, int column, int row)
{
    const int u = Pixels(dc, 2);
    const bool layout = s->pictureMode == 1;
    const int depth = layout ? StackDepthLayout(s) : StackDepthDocument(s);
    // The stock grey brush is 0x808080 itself and would vanish on a background of that colour, so
    // the darker one is used there.
    const auto shadow = reinterpret_cast<HBRUSH>(GetStockObject(s->background == 0x808080 ? DKGRAY_BRUSH : GRAY_BRUSH));
    const RECT shadowRect = Clipped(Moved(sheet, (depth + 3) * u));
    FillRect(dc, &shadowRect, shadow);
    for (int n = depth; n >= 1; --n) {
        const RECT stacked = Clipped(Moved(sheet, n * u));
        FillRect(dc, &stacked, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        FrameRect(dc, &stacked, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // Only the layout mode puts pages and a fold line on the stacked sheets; otherwise they
        // stay blank.
        if (!layout)
            continue;
        DrawSheetCells(dc, s, sheet, margin, column, row);
        if (s->pictureKind == PK_BOOKLET) {
            const int middle = stacked.left + (stacked.right - stacked.left) / 2;
            DrawLine(dc, {middle, stacked.top}, {middle, stacked.bottom}, MapPreviewColor(s, 128, 128, 128), PS_DOT);
        }
    }
}

// A booklet folds on each sheet, a two-sided view only when sheetCounter is 2.
bool HasFoldedCorner(const CPreviewSettings* s)
{
    return s->pictureKind == PK_BOOKLET || ((s->duplexView == 1 || s->duplexView == 2) && s->sheetCounter == 2);
}

// Two-sided views always fold on the right, whatever the binding value says.
bool FoldOnLeft(const CPreviewSettings* s) { return s->bookletBinding >= 3 && s->duplexView == 0; }

// Whether and where to fold is settled here once, so Clip and Outline agree even if the settings
// change between them. The settings object has to outlive this one, as both write to it.
FoldedCorner::FoldedCorner(HDC dc, CPreviewSettings* s, RECT sheet)
    : dc_(dc), s_(s), sheet_(sheet), folded_(HasFoldedCorner(s)), left_(FoldOnLeft(s)),
      side_(std::min(sheet.right - sheet.left, sheet.bottom - sheet.top) / 2)
{
}


// True on the diagonal and beyond it. With right 100, bottom 140 and side 50, the pixel 99,90
// gives 49 + 0 and stays, while 99,91 gives 49 + 1 and is cut. The extra -1 on the left mirrors
// this exactly.
bool FoldedCorner::CutAway(int x, int y) const
{
    const int down = y - (sheet_.bottom - side_);
    const int across = left_ ? (sheet_.left + side_ - 1 - x) : (x - (sheet_.right - side_));
    return across + down >= side_;
}

// Call this before the pages are drawn and Outline after them: this saves the corner's pixels and
// whitens the sheet, and Outline puts back those beyond the diagonal. Without a fold it just fills
// the sheet white.
void FoldedCorner::Clip()
{
    if (!folded_) {
        const RECT whole = Clipped(sheet_);
        FillRect(dc_, &whole, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return;
    }
    const int k = side_;
    const int cornerLeft = left_ ? sheet_.left : sheet_.right - k;
    // A side of 0 still asks for a 1 x 1 picture, never an empty one.
    saved_.emplace(dc_, std::max(k, 1), std::max(k, 1));
    if (saved_->Valid())
        BitBlt(saved_->Dc(), 0, 0, k, k, dc_, Coord(cornerLeft), Coord(sheet_.bottom - k), SRCCOPY);
    DrawOutline(0, GetStockObject(NULL_PEN), GetStockObject(WHITE_BRUSH));
    // Tells DrawScaledPage to leave out its own clip rectangle until Outline clears the flag.
    s_->cornerClip = 1;
}

void FoldedCorner::Outline()
{
    if (!folded_) {
        const RECT whole = Clipped(sheet_);
        FrameRect(dc_, &whole, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    const int k = side_;
    const int cornerLeft = left_ ? sheet_.left : sheet_.right - k;
    // Pages may have drawn over the cut corner, so what lay behind it returns pixel by pixel. If
    // the copy could not be made, this step is skipped.
    if (saved_ && saved_->Valid()) {
        for (int y = 0; y < k; ++y)
            for (int x = 0; x < k; ++x)
                if (CutAway(cornerLeft + x, sheet_.bottom - k + y))
                    SetPixel(dc_, Coord(cornerLeft + x), Coord(sheet_.bottom - k + y), GetPixel(saved_->Dc(), x, y));
    }
    s_->cornerClip = 0;
    // Comes after the restoring, which would otherwise overwrite the diagonal line. The inset
    // keeps the right and bottom lines inside the sheet, and the null brush leaves the pages
    // showing.
    DrawOutline(Pixels(dc_, 1), GetStockObject(BLACK_PEN), GetStockObject(NULL_BRUSH));
}

// A rectangle with one lower corner replaced by a diagonal, hence five points. For a sheet of 100
// x 140, side 50 and no inset, the right-hand cut runs from 100,90 to 50,140.
void FoldedCorner::DrawOutline(int inset, HGDIOBJ pen, HGDIOBJ brush) const
{
    const int k = side_;
    const RECT r{sheet_.left, sheet_.top, sheet_.right - inset, sheet_.bottom - inset};
    const POINT right[] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom - k}, {r.right - k, r.bottom}, {r.left, r.bottom}};
    const POINT left[] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left + k, r.bottom}, {r.left, r.bottom - k}};
    DrawPolygon(dc_, left_ ? left : right, 5, pen, brush);
}

void DrawCornerFlap(HDC dc, CPreviewSettings* s, RECT sheet, int margin)
{
    // Unlike HasFoldedCorner this does not look at sheetCounter, so choosing the sheet is up to
    // the caller.
    if (s->pictureKind != PK_BOOKLET && s->duplexView != 1 && s->duplexView != 2)
        return;
    const Corner c = CornerOf(dc, s, sheet);
    const SelectedObject pen(dc, CreatePen(PS_SOLID, 1, MapPreviewColor(s, 0, 0, 0)), true);
    const int edgeX = c.left ? sheet.left : sheet.right;
    // With a stack behind the sheet, the cut corner keeps showing it; otherwise the triangle takes
    // the background colour.
    if (!s->stackDrawn) {
        const SelectedObject brush(dc, CreateSolidBrush(s->background), true);
        const SelectedObject noPen(dc, GetStockObject(NULL_PEN), false);
        const POINT cut[] = {{Coord(edgeX), Coord(c.innerY)}, {Coord(edgeX), Coord(sheet.bottom)},
                             {Coord(c.innerX), Coord(sheet.bottom)}};
        Polygon(dc, cut, 3);
    }
    const POINT flap[] = {{Coord(c.innerX), Coord(c.innerY)}, {Coord(c.outerX), Coord(c.innerY)},
                          {Coord(c.innerX), Coord(c.outerY)}};
    {
        // The inner block ends the null pen's use, so the outline below is drawn with the black
        // pen again.
        const SelectedObject white(dc, GetStockObject(WHITE_BRUSH), false);
        const SelectedObject noPen(dc, GetStockObject(NULL_PEN), false);
        Polygon(dc, flap, 3);
    }
    // These bindings leave the flap without text lines.
    const bool blank = c.left ? s->bookletBinding == 4 : (s->bookletBinding == 2 && s->duplexView == 0);
    if (!blank)
        DrawFlapLines(dc, s, c, margin);
    // Polyline does not close a figure, so the first point is repeated.
    const POINT outline[] = {flap[0], flap[1], flap[2], flap[0]};
    Polyline(dc, outline, 4);
}

void DrawBindingMarks(HDC dc, CPreviewSettings* s, RECT sheet, int m, int e)
{
    // The two-sided view goes before the booklet: 1 stitches the left edge, 2 the top edge, and a
    // booklet with neither gets stitches on its middle fold.
    const int mode = s->duplexView == 1 ? 1 : (s->duplexView == 2 ? 2 : (s->pictureKind == PK_BOOKLET ? 3 : 0));
    if (mode == 0)
        return;
    // Five percent of the longer side, so 20 for a sheet of 300 x 400, but not under four pixels.
    const int step = std::max({Pixels(dc, 4), Longer(sheet) * 5 / 100, Pixels(dc, 1), 1});
    if (mode == 1)
        DrawEdgeStitches(dc, s, sheet.left, sheet.top + m, sheet.bottom - m, step, m, e, false);
    else if (mode == 2)
        DrawEdgeStitches(dc, s, sheet.top, sheet.left + m, sheet.right - m, step, m, e, true);
    else
        DrawFoldStitches(dc, s, sheet, m, step);
}

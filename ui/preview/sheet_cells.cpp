// The grid of pages on one sheet, and what each page shows for the picture kind.
#include <algorithm>

#include "ui/preview/picture_parts.h"
#include "ui/preview/preview_draw.h"

namespace {

// Lengths of one sheet's grid, in the units of the printable rectangle. The gap lies on both sides
// of a page, so neighbouring pages are two gaps apart; the offsets centre the whole grid.
struct CellGrid {
    int gap;
    int pageWidth;
    int pageHeight;
    int margin;
    int offsetX;
    int offsetY;
};

// Scales the grid of pages with their gaps to the printable rectangle, keeping proportions. For a
// 2550 x 3300 document, divisor 20 and one cell, c is 5850 / 40 = 146 and a cell is 2842 x 3592.
// In a rectangle of 1421 x 2000 the scale is 0.5, giving gap 73, page 1275 x 1650 and offsetY
// (2000 - 1796) / 2 = 102.
bool LayOutCells(CPreviewSettings* s, CellGrid* out)
{
    // At least 1, so a zero or negative setting cannot cause a division by zero.
    const uint32_t divisor = 2u * static_cast<uint32_t>(std::max(s->cellGapDivisor, 1));
    const uint32_t c = (s->documentHeight + s->documentWidth) / divisor;
    const bool turned = s->pageOrientation == 1;
    const uint32_t across = (turned ? s->documentHeight : s->documentWidth) + 2 * c;
    const uint32_t down = (turned ? s->documentWidth : s->documentHeight) + 2 * c;
    const int columns = s->cellColumns;
    const int rows = s->cellRows;
    const double gridAcross = static_cast<double>(columns) * across;
    const double gridDown = static_cast<double>(rows) * down;
    // An inverted rectangle counts as 0 instead of wrapping to a huge unsigned value. Both sizes
    // are stored in the settings even when the function then returns false.
    s->printableRectWidth = static_cast<uint32_t>(std::max<LONG>(s->printable.right - s->printable.left, 0));
    s->printableRectHeight = static_cast<uint32_t>(std::max<LONG>(s->printable.bottom - s->printable.top, 0));
    if (columns <= 0 || rows <= 0 || gridAcross <= 0 || gridDown <= 0)
        return false;
    // The smaller ratio wins, so the grid fits both ways.
    const double x = std::min(s->printableRectWidth / gridAcross,
                              static_cast<double>(static_cast<float>(s->printableRectHeight / gridDown)));
    const int32_t g = Truncated(x * c);
    const int32_t width = Truncated(x * gridAcross);
    const int32_t height = Truncated(x * gridDown);
    out->gap = g;
    out->pageWidth = (width - 2 * g * columns) / columns;
    out->pageHeight = (height - 2 * g * rows) / rows;
    out->margin = (out->pageWidth + out->pageHeight) / 32;
    out->offsetX = (static_cast<int32_t>(s->printableRectWidth) - width) / 2;
    out->offsetY = (static_cast<int32_t>(s->printableRectHeight) - height) / 2;
    return out->pageWidth > 0 && out->pageHeight > 0;
}

// Bindings 3, 4 and 5 are special: 3 puts the first page in column 1, 4 shows following pages in
// both columns, and 5 shows first pages in both. Other values put the first page in column 0.
void DrawBookletPage(RECT clip, CPreviewSettings* s, HDC dc, int column)
{
    const int binding = s->bookletBinding;
    const bool firstPage = column == 1 ? (binding == 3 || binding == 5) : !(binding == 3 || binding == 4);
    if (firstPage)
        DrawFirstPage(clip, s, dc);
    else
        DrawFollowingPage(clip, s, dc);
    DrawPageNumber(clip, s, firstPage ? 1 : 2, column == 1 ? NumberPlace::kTopRight : NumberPlace::kTopLeft, dc);
}

void DrawScaledPage(RECT clip, CPreviewSettings* s, HDC dc)
{
    // FoldedCorner::Clip sets cornerClip while it guards a folded corner; the rectangle is then
    // not applied here.
    const bool clipHere = !s->cornerClip;
    int saved = 0;
    if (clipHere) {
        saved = SaveDC(dc);
        IntersectClipRect(dc, Coord(clip.left), Coord(clip.top), Coord(clip.right), Coord(clip.bottom));
    }
    // Multiplied in 64 bits so the product cannot overflow. The top left stays put: 1275 at 50
    // percent becomes 637. DrawSheetCells sets the size again for each cell, so scaling does not
    // build up.
    s->pageWidth = static_cast<int32_t>(static_cast<int64_t>(s->pageWidth) * s->scalePercent / 100);
    s->pageHeight = static_cast<int32_t>(static_cast<int64_t>(s->pageHeight) * s->scalePercent / 100);
    s->pageRight = s->pageLeft + s->pageWidth;
    s->pageBottom = s->pageTop + s->pageHeight;
    DrawFirstPage(clip, s, dc);
    if (clipHere)
        RestoreDC(dc, saved);
}

void DrawCell(RECT clip, CPreviewSettings* s, HDC dc, int column, int row)
{
    // Banner and poster are tested first and also through the saved kind, so they win over
    // whatever kind is current.
    const bool banner = s->pictureKind == PK_BANNER || s->savedPictureKind == PK_BANNER;
    const bool poster = s->pictureKind == PK_POSTER || s->savedPictureKind == PK_POSTER;
    if (banner) {
        DrawBarChart(clip, s, dc, ChartForm::kBanner);
    } else if (poster) {
        DrawPosterLetter(clip, s, dc);
        DrawPageFrame(clip, s, dc, true);
    } else if (s->pictureKind == PK_BOOKLET) {
        DrawBookletPage(clip, s, dc, column);
    } else if (s->pictureKind == PK_NUP) {
        // The row stride is kGridSide, not cellColumns, as it is for the cell and sheet flags.
        const int number = s->pageNumbers[row * kGridSide + column];
        if (number == 1)
            DrawFirstPage(clip, s, dc);
        else
            DrawFollowingPage(clip, s, dc);
        DrawPageNumber(clip, s, number, NumberPlace::kCentre, dc);
    } else if (s->pictureKind == PK_SCALE) {
        DrawScaledPage(clip, s, dc);
    } else {
        DrawFirstPage(clip, s, dc);
    }
}

} // namespace

// Hands each page rectangle to the drawing helpers through the settings, which keep the last
// cell's values afterwards. Nothing is drawn when the grid does not fit.
void DrawSheetCells(HDC dc, CPreviewSettings* s, RECT sheet, int margin, int sheetColumn, int sheetRow)
{
    CellGrid grid{};
    if (!LayOutCells(s, &grid))
        return;
    const RECT clip{sheet.left + margin, sheet.top + margin, sheet.right - margin, sheet.bottom - margin};
    const bool printed = s->sheetFlags[sheetRow * kGridSide + sheetColumn] != 0;
    for (int row = 0; row < s->cellRows; ++row) {
        for (int column = 0; column < s->cellColumns; ++column) {
            // With gap 10, offset 5 and pages 100 wide, columns start at 15 and 135, leaving 20
            // between them.
            s->pageLeft = s->printable.left + (2 * column + 1) * grid.gap + grid.offsetX + column * grid.pageWidth;
            s->pageTop = s->printable.top + (2 * row + 1) * grid.gap + grid.offsetY + row * grid.pageHeight;
            s->pageWidth = grid.pageWidth;
            s->pageHeight = grid.pageHeight;
            s->pageRight = s->pageLeft + grid.pageWidth;
            s->pageBottom = s->pageTop + grid.pageHeight;
            s->pageMargin = grid.margin;
            // A sheet that is not printed gets grey over the whole area inside its margin and no
            // pages.
            if (!printed)
                FillBox(dc, clip, MapPreviewColor(s, 190, 190, 190));
            else if (s->cellFlags[row * kGridSide + column])
                DrawCell(clip, s, dc, column, row);
        }
    }
}

// The two pictures of the settings: the grids of sheets and pages for each picture kind, the
// scale between the document picture and the layout picture, and the sheets themselves.
#include <algorithm>

#include "ui/preview/picture_parts.h"
#include "ui/preview/preview_draw.h"
#include "ui/preview/preview_items.h"

namespace {

void SetGrid(CPreviewSettings* s, int sheetColumns, int sheetRows, int sheetDivisor, int cellColumns, int cellRows,
             int cellDivisor)
{
    s->sheetColumns = sheetColumns;
    s->sheetRows = sheetRows;
    s->sheetGapDivisor = sheetDivisor;
    s->cellColumns = cellColumns;
    s->cellRows = cellRows;
    s->cellGapDivisor = cellDivisor;
}

// A poster keeps one page on each sheet; what varies is the number of sheets and which of them
// tileMask leaves on.
void SetPosterGrid(CPreviewSettings* s, bool landscape)
{
    switch (s->posterIndex) {
    case 0:
        SetGrid(s, 2, 2, 30, 1, 1, 20);
        break;
    case 1:
        SetGrid(s, 3, 3, 24, 1, 1, 20);
        break;
    case 2:
        SetGrid(s, 4, 4, 24, 1, 1, 20);
        break;
    case 3:
        SetGrid(s, 5, 5, 20, 1, 1, 20);
        break;
    case 4:
        // Two tiles cut the page across its long side, so a portrait page lies on two landscape
        // sheets one above the other, and a landscape page on two portrait sheets side by side.
        SetGrid(s, landscape ? 2 : 1, landscape ? 1 : 2, 30, 1, 1, 20);
        s->sheetOrientation = landscape ? 0 : 1;
        s->pageOrientation = landscape ? 1 : 0;
        break;
    default:
        SetGrid(s, 2, 2, 24, 1, 1, 20);
        break;
    }
    for (int row = 0; row < s->sheetRows; ++row)
        for (int column = 0; column < s->sheetColumns; ++column) {
            // Bits of tileMask run on from row to row without holes, while sheetFlags has
            // kGridSide places to a row. In a 3 x 3 grid, row 1 column 2 is bit 5 but flag
            // kGridSide + 2.
            const int tile = row * s->sheetColumns + column;
            if (!((s->tileMask >> tile) & 1))
                s->sheetFlags[row * kGridSide + column] = 0;
        }
}

// Numbers start at 1. With 3 columns and 2 rows the top row reads 1 2 3 for order 0, 1 3 5 for
// order 1, 3 2 1 for order 2 and 5 3 1 for any other.
void NumberPages(CPreviewSettings* s)
{
    const int columns = s->cellColumns;
    const int rows = s->cellRows;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            int number = 0;
            switch (s->pageOrder) {
            case 0:
                number = row * columns + column;
                break;
            case 1:
                number = column * rows + row;
                break;
            case 2:
                number = row * columns + (columns - 1 - column);
                break;
            default:
                number = (columns - 1 - column) * rows + row;
                break;
            }
            s->pageNumbers[row * kGridSide + column] = static_cast<int16_t>(number + 1);
        }
}

// The page keeps the orientation it got in SetGridsByKind while the sheet may turn: six portrait
// pages go 3 across and 2 down on a landscape sheet, six landscape pages 2 across and 3 down on a
// portrait one. Square grids leave the sheet as it is.
void SetNupGrid(CPreviewSettings* s, bool landscape)
{
    struct Cells {
        int across;
        int down;
        bool flip;
    };
    static constexpr Cells kCells[] = {{2, 1, true}, {2, 2, false}, {4, 2, true}, {4, 4, false}, {3, 2, true}, {3, 3, false}};
    const Cells cells = kCells[std::clamp(s->nupIndex, 0, 5)];
    const bool turn = cells.flip && landscape;
    SetGrid(s, 1, 1, 10, turn ? cells.down : cells.across, turn ? cells.across : cells.down, 20);
    if (cells.flip)
        s->sheetOrientation = landscape ? 0 : 1;
    NumberPages(s);
}

void SetGridsByKind(CPreviewSettings* s)
{
    // Read before the cases below, because the poster, n-up and booklet cases can overwrite
    // sheetOrientation.
    const bool landscape = s->sheetOrientation == 1;
    s->pageOrientation = s->sheetOrientation;
    switch (s->pictureKind) {
    case PK_BANNER:
        SetGrid(s, landscape ? 3 : 1, landscape ? 1 : 3, 80, 1, 1, 80);
        s->pageOrientation = landscape ? 1 : 0;
        // Multiplied in place, after SaveLayoutValues has kept the single page height that
        // ComputeRelativeScale needs.
        s->documentHeight *= 3;
        break;
    case PK_POSTER:
        SetPosterGrid(s, landscape);
        break;
    case PK_NUP:
        SetNupGrid(s, landscape);
        break;
    case PK_BOOKLET:
        SetGrid(s, 1, 1, 14, 2, 1, 20);
        // A booklet sheet is landscape with two portrait cells whatever the document is, so a
        // landscape document has its content turned instead of getting another grid.
        s->sheetOrientation = 1;
        s->pageOrientation = 0;
        s->contentRotated = landscape ? 1 : 0;
        if (s->bookletBinding % 3 == 1)
            s->cellFlags[1] = 0;
        else if (s->bookletBinding % 3 == 2)
            s->cellFlags[0] = 0;
        break;
    default:
        SetGrid(s, 1, 1, 14, 1, 1, 20);
        break;
    }
}

// The ratio that makes the smaller of the two pictures smaller; 0 when either has no size.
float ComputeRelativeScale(CPreviewSettings* s)
{
    const uint32_t divisor = 2u * static_cast<uint32_t>(std::max(s->sheetGapDivisor, 1));
    const auto width = static_cast<uint32_t>(s->savedDocumentWidth);
    const auto height = static_cast<uint32_t>(s->savedDocumentHeight);
    const uint32_t c = (height + width) / divisor;
    const bool portrait = s->savedSheetOrientation == 0;
    s->cellWidth = (portrait ? width : height) + 2 * c;
    s->cellHeight = (portrait ? height : width) + 2 * c;
    const uint32_t g = (s->outputWidth + s->outputHeight) / divisor;
    const uint32_t sheetWidth = s->sheetOrientation == 0 ? s->outputWidth : s->outputHeight;
    const uint32_t sheetHeight = s->sheetOrientation == 0 ? s->outputHeight : s->outputWidth;
    const uint32_t totalWidth = s->sheetColumns * sheetWidth + (s->sheetColumns + 1) * g;
    const uint32_t totalHeight = s->sheetRows * sheetHeight + (s->sheetRows + 1) * g;
    // Short side is set against short side and long against long, so turning a sheet does not
    // change the ratio.
    const uint32_t documentShort = std::min(s->cellWidth, s->cellHeight);
    const uint32_t documentLong = std::max(s->cellWidth, s->cellHeight);
    const uint32_t layoutShort = std::min(totalWidth, totalHeight);
    const uint32_t layoutLong = std::max(totalWidth, totalHeight);
    if (layoutShort == 0 || documentShort == 0)
        return 0;
    const double r = std::min(static_cast<double>(documentShort) / layoutShort,
                              static_cast<double>(static_cast<float>(static_cast<double>(documentLong) / layoutLong)));
    // For a 2100 x 2970 document and output on a 2 x 2 poster with divisor 30, the document with
    // its gaps is 2268 x 3138 and the layout 4452 x 6192, so r is 0.507: the document picture
    // shrinks to that and the layout picture stays at 1. Above 1 the roles swap, and the layout
    // picture takes 1 / r.
    if (s->pictureMode == 0)
        return static_cast<float>(r <= 1 ? r : 1);
    return static_cast<float>(r <= 1 ? 1 : 1 / r);
}

// Turns the record into a single plain page for the document picture. The saved values stay as
// they are, because StackDepthDocument still reads the kind, the n-up index and the duplex view
// from them.
void ResetToPlainPage(CPreviewSettings* s)
{
    // A banner document is one page three sheets long: SetGridsByKind has already tripled
    // documentHeight, and outputHeight follows here, so FitSheets lays out one long sheet at full
    // scale.
    if (s->savedPictureKind == PK_BANNER) {
        s->relativeScale = 1;
        s->outputHeight *= 3;
    } else {
        s->documentWidth = s->outputWidth = static_cast<uint32_t>(s->savedDocumentWidth);
        s->documentHeight = s->outputHeight = static_cast<uint32_t>(s->savedDocumentHeight);
        s->sheetOrientation = s->savedSheetOrientation;
    }
    InitPreviewFlags(s);
    s->singlePrintableArea = 1;
    s->pictureKind = PK_NORMAL;
    s->sheetColumns = s->sheetRows = 1;
    s->pageOrientation = s->sheetOrientation;
    s->cellColumns = s->cellRows = 1;
    s->duplexView = 0;
    s->mirror = 0;
    s->pageBorders = 0;
    s->qualityLevel = 1;
    s->colorMode = 0;
    s->contentRotated = 0;
}

// The oversize papers are shown as two half sheets.
void SetHalfSheets(CPreviewSettings* s)
{
    const bool landscape = s->sheetOrientation == 1;
    SetGrid(s, landscape ? 2 : 1, landscape ? 1 : 2, 34, 1, 1, 20);
    s->sheetOrientation = landscape ? 0 : 1;
    s->pageOrientation = landscape ? 1 : 0;
    // A portrait 4000 x 6000 document gives halves of 3000 x 4000; turned and stacked, they cover
    // 4000 x 6000 again.
    s->outputWidth = s->documentHeight / 2;
    s->outputHeight = s->documentWidth;
}

struct SheetLayout {
    int width;
    int height;
    int gap;
    int margin;
    int x0;
    int y0;
};

// The drawn sizes of the sheets in the item; nothing when the item or the layout has no size.
bool FitSheets(HDC dc, CPreviewSettings* s, SheetLayout* out)
{
    const uint32_t divisor = 2u * static_cast<uint32_t>(std::max(s->sheetGapDivisor, 1));
    s->sheetGap = (s->outputWidth + s->outputHeight) / divisor;
    const uint32_t sheetWidth = s->sheetOrientation == 0 ? s->outputWidth : s->outputHeight;
    const uint32_t sheetHeight = s->sheetOrientation == 0 ? s->outputHeight : s->outputWidth;
    const int columns = s->sheetColumns;
    const int rows = s->sheetRows;
    s->layoutTotalWidth = columns * sheetWidth + (columns + 1) * s->sheetGap;
    s->layoutTotalHeight = rows * sheetHeight + (rows + 1) * s->sheetGap;
    // Both depths are asked for in either picture, which gives a booklet the same room in both:
    // the larger of 3 and 2 for the layout, of 3 and 0 for the document after ResetToPlainPage.
    // The calls also set stackDrawn.
    const int allowance = Pixels(dc, 2) * (std::max(StackDepthDocument(s), StackDepthLayout(s)) + 3);
    const int roomWidth = s->clientWidth - allowance;
    const int roomHeight = s->clientHeight - allowance;
    if (s->layoutTotalWidth == 0 || s->layoutTotalHeight == 0 || roomWidth <= 0 || roomHeight <= 0 || columns <= 0 ||
        rows <= 0)
        return false;
    const double fit = std::min(static_cast<double>(roomWidth) / s->layoutTotalWidth,
                                static_cast<double>(static_cast<float>(static_cast<double>(roomHeight) / s->layoutTotalHeight)));
    const double scale = fit * s->relativeScale;
    const int32_t totalWidth = Truncated(scale * s->layoutTotalWidth);
    const int32_t totalHeight = Truncated(scale * s->layoutTotalHeight);
    const int32_t gap = Truncated(scale * s->sheetGap);
    out->width = (totalWidth - gap * (columns + 1)) / columns;
    out->height = (totalHeight - gap * (rows + 1)) / rows;
    out->gap = gap;
    out->margin = std::max(Pixels(dc, 2), (out->width + out->height) / 48);
    // Centred in the room without the allowance, which therefore stays free at the right and
    // bottom.
    out->x0 = (roomWidth - totalWidth) / 2;
    out->y0 = (roomHeight - totalHeight) / 2;
    const int m = out->margin;
    // One printable area across the whole grid, inside the outer gap and margin, so that content
    // can span several sheets. DrawSheets replaces it sheet by sheet when singlePrintableArea is
    // 0.
    s->printable = {out->x0 + gap + m, out->y0 + gap + m, 0, 0};
    s->printable.right = s->printable.left + totalWidth - 2 * gap - 2 * m;
    s->printable.bottom = s->printable.top + totalHeight - 2 * gap - 2 * m;
    return out->width > 0 && out->height > 0;
}

void DrawSheets(HDC dc, CPreviewSettings* s)
{
    SheetLayout layout{};
    if (!FitSheets(dc, s, &layout))
        return;
    const int m = layout.margin;
    const int e = layout.gap;
    RECT sheet{};
    s->sheetCounter = 1;
    for (int row = 0; row < s->sheetRows; ++row) {
        for (int column = 0; column < s->sheetColumns; ++column) {
            sheet.left = layout.x0 + column * layout.width + e * (column + 1);
            sheet.top = layout.y0 + row * layout.height + e * (row + 1);
            sheet.right = sheet.left + layout.width;
            sheet.bottom = sheet.top + layout.height;
            if (!s->singlePrintableArea)
                s->printable = {sheet.left + m, sheet.top + m, sheet.right - m, sheet.bottom - m};
            DrawSheetStack(dc, s, sheet, m, column, row);
            // Built once the stack is drawn, because the corner keeps what lies beneath the sheet.
            // Outline has to follow the cells, since it repairs what they drew over the corner.
            FoldedCorner corner(dc, s, sheet);
            corner.Clip();
            DrawSheetCells(dc, s, sheet, m, column, row);
            corner.Outline();
            ++s->sheetCounter;
        }
    }
    // The variable still holds the last sheet of the grid, so the flap and the binding marks go to
    // that one, and sheetCounter stands one past the number of sheets.
    DrawCornerFlap(dc, s, sheet, m);
    DrawBindingMarks(dc, s, sheet, m, e);
}

// The order matters: the grid feeds ComputeRelativeScale, which has to see the layout before
// ResetToPlainPage wipes it, and FitSheets uses the resulting scale last.
void SetUpPicture(HDC dc, CPreviewSettings* s)
{
    s->singlePrintableArea = 1;
    s->stackDrawn = 0;
    s->contentRotated = 0;
    SetGridsByKind(s);
    // The two sides replace the sheet grid of the kind but keep its cell grid, and each side gets
    // a printable area of its own.
    if (s->duplexView == 1 || s->duplexView == 2) {
        const bool sideBySide = s->duplexView == 1;
        s->sheetColumns = sideBySide ? 2 : 1;
        s->sheetRows = sideBySide ? 1 : 2;
        s->sheetGapDivisor = 34;
        s->singlePrintableArea = 0;
    }
    s->relativeScale = ComputeRelativeScale(s);
    if (s->pictureMode == 0)
        ResetToPlainPage(s);
    else if (s->pictureKind == PK_NORMAL && (s->documentPaperCode == 24 || s->documentPaperCode == 289))
        SetHalfSheets(s);
    if (IsEnvelopeCode(s->documentPaperCode))
        DrawEnvelope(s, dc);
    else
        DrawSheets(dc, s);
}

// Has to run before SetUpPicture, which changes the kind, sizes and orientation in place.
void SaveLayoutValues(CPreviewSettings* s)
{
    s->savedDuplexView = s->duplexView;
    s->savedPictureKind = s->pictureKind;
    s->savedDocumentWidth = static_cast<int32_t>(s->documentWidth);
    s->savedDocumentHeight = static_cast<int32_t>(s->documentHeight);
    s->savedNupIndex = s->nupIndex;
    s->savedSheetOrientation = s->sheetOrientation;
}

} // namespace

bool IsEnvelopeCode(uint16_t paperCode)
{
    static constexpr uint16_t kEnvelopes[] = {20, 27, 28, 31, 37, 263, 271, 272, 284, 290, 291, 292};
    return std::find(std::begin(kEnvelopes), std::end(kEnvelopes), paperCode) != std::end(kEnvelopes);
}

int StackDepthDocument(CPreviewSettings* s)
{
    int depth = 0;
    switch (s->savedPictureKind) {
    case PK_BOOKLET:
        depth = 3;
        break;
    case PK_POSTER:
        depth = 0;
        break;
    case PK_NUP:
        // The depth is the number of cells less one, up to a limit: 2 cells give 1, 4 give 3, and
        // 6 or more give 5.
        depth = s->savedNupIndex == 0 ? 1 : (s->savedNupIndex == 1 ? 3 : 5);
        break;
    default:
        depth = s->savedDuplexView == 1 || s->savedDuplexView == 2 ? 3 : 0;
        break;
    }
    if (depth)
        s->stackDrawn = 1;
    return depth;
}

int StackDepthLayout(CPreviewSettings* s)
{
    const int depth = s->pictureKind == PK_BOOKLET || s->duplexView == 1 || s->duplexView == 2 ? 2 : 0;
    if (depth)
        s->stackDrawn = 1;
    return depth;
}

// The record has to arrive with the settings as filled: this picture leaves PK_NORMAL in it, and
// another one drawn from the same record would save that as its kind.
void DrawDocumentPicture(HWND /*item*/, HDC dc, CPreviewSettings* s)
{
    SaveLayoutValues(s);
    s->pictureMode = 0;
    s->layoutPicture = 0;
    SetUpPicture(dc, s);
}

void DrawLayoutPicture(HWND /*item*/, HDC dc, CPreviewSettings* s)
{
    SaveLayoutValues(s);
    s->pictureMode = 1;
    s->layoutPicture = 1;
    SetUpPicture(dc, s);
}

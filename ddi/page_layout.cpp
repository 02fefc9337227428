/*
 * Places a pass of a tiled or N-up layout on its sheet and completes the last sheet with blank
 * cells. A tiled pass takes its tile from the low 25 bits of dwPrivateWord and turns it into the
 * band, the cell size and the job's layout origin. An N-up pass takes its cell from wPageCount and
 * passCounter and answers whether the sheet starts or ends there. DDINextTile has to run between
 * two tiles, as asking for the index leaves the mask alone.
 */
#include "ddi/page_layout.h"

#include <bit>

#include "ddi/ddi_handlers.h"
#include "ddi/ddi_page.h"
#include "ddi/page_backend.h"
#include "inc/vp_registry.h"
#include "inc/virtual_printer.h"

namespace ddi {
namespace {

constexpr DWORD kTileBits = 0x01FFFFFF; // tiles 0 to 24

struct Printable {
    SHORT width = 0;
    SHORT height = 0;
};

Printable PrintableOf(const PAPERFORMAT& format)
{
    return {static_cast<SHORT>(format.dwWidth - format.wLeftMargin - format.wRightMargin),
            static_cast<SHORT>(format.dwHeight - format.wTopMargin - format.wBottomMargin)};
}

void SetBand(SHORT band[4], SHORT left, SHORT top, SHORT right, SHORT bottom)
{
    band[0] = left;
    band[1] = top;
    band[2] = right;
    band[3] = bottom;
}

void SetOrigin(DDIJobData& job, SHORT x, SHORT y)
{
    job.layoutOriginX = x;
    job.layoutOriginY = y;
}

// With no tile left, the band is empty and the layout origin and cell size of the previous pass
// stay in place. With kFixTinyBand the band is the whole printable page from 0, 0, while cxCell
// and cyCell keep the tile's size.
void LayoutTile(DeviceContext* dc, DDIJobData& job, const PUBLICPAGEDATA& pd, SHORT band[4])
{
    const WORD layout = LayoutWord(*dc);
    const WORD t = DDITileIndex(dc);
    if (!TileLeft(dc, t)) {
        SetBand(band, 0, 0, 0, 0);
        return;
    }
    const Printable page = PrintableOf(pd.pfPage);
    const TileExtent tile = TileExtentOf(dc, pd);
    const bool fix = (AppFix(*dc) & kFixTinyBand) != 0;
    if (layout == kLayoutPoster && fix) {
        // n cannot be 0 in the divisions below: TileLeft has already turned away the tiles of a
        // poster of size 0.
        const WORD n = PosterSize(*dc);
        const Printable second = PrintableOf(pd.pfSheet);
        SetOrigin(job, static_cast<SHORT>((t % n) * second.width), static_cast<SHORT>((t / n) * second.height));
    } else {
        const TileOrigin origin = TileOriginOf(dc, pd, t);
        SetOrigin(job, origin.x, origin.y);
    }
    SetBand(band, job.layoutOriginX, job.layoutOriginY, static_cast<SHORT>(job.layoutOriginX + tile.width),
            static_cast<SHORT>(job.layoutOriginY + tile.height));
    dc->cxCell = static_cast<WORD>(tile.width);
    dc->cyCell = static_cast<WORD>(tile.height);
    if (fix)
        SetBand(band, 0, 0, page.width, page.height);
}

// While passCounter is 0 the page is not yet in wPageCount, so p adds one for it. In 4-up, page 1
// gives r 1, the first cell, and page 4 gives r 0, the last.
void LayoutNupCell(DeviceContext* dc, const PUBLICPAGEDATA& pd, LayoutAnswers& answers)
{
    const BYTE code = NupCode(*dc);
    const NupGrid grid = DDINupGrid(code);
    answers.perSheet = grid.perSheet;
    const DDIJobData* job = JobDataOf(dc);
    const DWORD p = dc->wPageCount + (job != nullptr && job->passCounter == 0 ? 1 : 0);
    const DWORD r = p % grid.perSheet;
    answers.reportScan = r == 1 ? 1 : 0;
    answers.sheetEnd = r == 0 ? 1 : 0;
    dc->xCellOrigin = 0;
    dc->yCellOrigin = 0;
    const SHORT turn = pd.wOrientation == 1 ? pd.pfPage.sPortraitRotation : pd.pfPage.sLandscapeRotation;
    const bool turned = turn == 90 || turn == 270;
    const DWORD columns = turned ? grid.turnedColumns : grid.columns;
    const DWORD rows = turned ? grid.turnedRows : grid.rows;
    const DWORD cells = columns * rows;
    // p is 0 when no page is counted and passCounter is not 0; p - 1 would then wrap round.
    const DWORD i = p > 0 ? p - 1 : 0;
    // j counts the cells backwards, which mirrors the columns while the rows still follow i. In
    // 4-up the first page has i 0 and j 3, so order 2 puts it at column 3 % 2 = 1, row 0.
    const DWORD j = cells - 1 - (i % cells);
    DWORD column = 0;
    DWORD row = 0;
    switch (code >> 6) {
    case 0: column = i % columns; row = (i / columns) % rows; break;
    case 1: column = (i / rows) % columns; row = i % rows; break;
    case 2: column = j % columns; row = (i / columns) % rows; break;
    default: column = (j / rows) % columns; row = i % rows; break;
    }
    dc->xCellOrigin = static_cast<WORD>(dc->xCellOrigin + column * pd.pfPage.dwWidth);
    dc->yCellOrigin = static_cast<WORD>(dc->yCellOrigin + row * pd.pfPage.dwHeight);
}

} // namespace

// The low six bits choose the grid; the top two, the cell order, are ignored here. Codes without a
// case get the 2-up grid, so LayoutNupCell has no zero to divide by.
NupGrid DDINupGrid(BYTE nupCode)
{
    switch (nupCode & 0x3F) {
    case 2: return {4, 2, 2, 2, 2};
    case 3: return {8, 4, 2, 2, 4};
    case 4: return {6, 3, 2, 2, 3};
    case 5: return {9, 3, 3, 3, 3};
    case 6: return {16, 4, 4, 4, 4};
    default: return {2, 2, 1, 1, 2};
    }
}

WORD DDITileIndex(DeviceContext* dc)
{
    const DWORD left = dc->dwPrivateWord & kTileBits;
    WORD index = 0;
    if (left != 0) {
        index = static_cast<WORD>(std::countr_zero(left));
    } else {
        const WORD n = PosterSize(*dc);
        // One past the last tile, which TileLeft refuses.
        index = LayoutWord(*dc) == kLayoutPoster ? static_cast<WORD>(n * n) : 2;
    }
    dc->wCellIndex = index;
    return index;
}

DWORD DDINextTile(DeviceContext* dc)
{
    const DWORD left = dc->dwPrivateWord & kTileBits;
    if (left == 0)
        return kTileBits + 1;
    // The expression isolates the lowest set bit: 0x0C gives 0x04 and leaves 0x08. Bits above the
    // tiles stay in the word and in the result.
    dc->dwPrivateWord &= ~(left & (~left + 1));
    return dc->dwPrivateWord;
}

bool TileLeft(const DeviceContext* dc, WORD tile)
{
    if (LayoutWord(*dc) == kLayoutPoster) {
        const DWORD n = PosterSize(*dc);
        return tile < n * n;
    }
    return tile <= 1;
}

// Division drops the remainder: 2800 across three tiles gives 933 each and leaves one unit
// uncovered. A poster size of 0 counts as 1.
TileExtent TileExtentOf(const DeviceContext* dc, const PUBLICPAGEDATA& pd)
{
    const Printable page = PrintableOf(pd.pfPage);
    if (LayoutWord(*dc) == kLayoutPoster) {
        const WORD n = PosterSize(*dc) != 0 ? PosterSize(*dc) : 1;
        return {static_cast<SHORT>(page.width / n), static_cast<SHORT>(page.height / n)};
    }
    if (dc->wHalfPageAxis == 1)
        return {page.width, static_cast<SHORT>(page.height / 2)};
    return {static_cast<SHORT>(page.width / 2), page.height};
}

TileOrigin TileOriginOf(const DeviceContext* dc, const PUBLICPAGEDATA& pd, WORD tile)
{
    const TileExtent extent = TileExtentOf(dc, pd);
    if (LayoutWord(*dc) == kLayoutPoster) {
        const WORD n = PosterSize(*dc) != 0 ? PosterSize(*dc) : 1;
        return {static_cast<SHORT>((tile % n) * extent.width), static_cast<SHORT>((tile / n) * extent.height)};
    }
    if (dc->wHalfPageAxis == 1)
        return {0, static_cast<SHORT>(tile * extent.height)};
    return {static_cast<SHORT>(tile * extent.width), 0};
}

// Stores the tile number through DDITileIndex and does not ask TileLeft, so with an empty mask the
// frame starts past the last tile.
DrawingFrame DDIDrawingFrame(DeviceContext* dc, const PUBLICPAGEDATA& pd)
{
    if (!IsTiledLayout(LayoutWord(*dc))) {
        const Printable page = PrintableOf(pd.pfPage);
        return {0, 0, page.width, page.height};
    }
    const TileOrigin origin = TileOriginOf(dc, pd, DDITileIndex(dc));
    const TileExtent extent = TileExtentOf(dc, pd);
    return {origin.x, origin.y, extent.width, extent.height};
}

// Without job or page data, and for layouts neither tiled nor N-up, band and answers stay as the
// caller set them.
int32_t DDILayoutBand(DeviceContext* dc, SHORT band[4], LayoutAnswers& answers)
{
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr || dc->pPageData == nullptr)
        return 0;
    const WORD layout = LayoutWord(*dc);
    if (IsTiledLayout(layout))
        LayoutTile(dc, *job, *dc->pPageData, band);
    else if (layout == kLayoutPagesPerSheet)
        LayoutNupCell(dc, *dc->pPageData, answers);
    return 0;
}

WORD SheetPages(const DeviceContext* dc)
{
    if (LayoutWord(*dc) == kLayoutBooklet)
        return 2;
    switch (NupCode(*dc) & 0x3F) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    case 4: return 6;
    case 5: return 9;
    case 6: return 16;
    default: return 1;
    }
}

int32_t DDIAddBlankPage(DeviceContext* dc)
{
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr || job->currentPage == nullptr)
        return 0;
    LayoutAnswers answers;
    // The layout is asked before the count goes up; afterwards, with passCounter still 0,
    // LayoutNupCell would be one page ahead.
    if (LayoutWord(*dc) == kLayoutPagesPerSheet) {
        SHORT band[4] = {};
        DDILayoutBand(dc, band, answers);
    }
    ++dc->wPageCount;
    if (job->codecHook != nullptr)
        job->codecHook->useCount = 0;
    dc->dwFlags |= kDCPageBegun;
    job->scanPass = 0;
    job->paletteCollection = 1;
    if (answers.reportScan == 1) {
        job->currentPage->SetupBand(dc);
        VirtualPrinter* vp = nullptr;
        if (VPFindPointer(dc->pPrinter, &vp) == 0 && vp != nullptr)
            vp->PageScanComplete(dc, dc->pPageData);
    }
    ClearProfiler(dc->pPageData);
    job->passCounter = static_cast<BYTE>(job->passCounter + 2);
    if (answers.sheetEnd == 1)
        DDIEndPage(dc);
    else
        job->passCounter = 0;
    return 0;
}

// In a two-sided 4-up job of 5 pages, the end doubles perSheet to 8, blanks bring the count to 8,
// and 8 / 8 * 2 leaves wPageCount at 2 sides with kDCBackSidePass set. With 3 pages perSheet stays
// 4, one blank is added and the flag is cleared.
void DDIEndLayoutSheet(DeviceContext* dc, int atEnd)
{
    const WORD layout = LayoutWord(*dc);
    const bool twoSidedJob = dc->wDuplex != 1;
    bool twoSided = false;
    if ((layout & (kLayoutPagesPerSheet | kLayoutBooklet)) != 0) {
        WORD perSheet = SheetPages(dc);
        const bool booklet = layout == kLayoutBooklet;
        if (atEnd == 1 && twoSidedJob) {
            if (booklet || dc->wPageCount > perSheet) {
                perSheet = static_cast<WORD>(perSheet * 2);
                twoSided = booklet ? dc->wPageCount >= 2 : true;
            }
        }
        // DDIAddBlankPage returns without counting when there is no current page; the unchanged
        // count then ends the loop.
        while (perSheet != 0 && dc->wPageCount % perSheet != 0) {
            const WORD before = dc->wPageCount;
            DDIAddBlankPage(dc);
            if (dc->wPageCount == before)
                break;
        }
        if (layout == kLayoutPagesPerSheet && atEnd == 1) {
            dc->wPageCount = static_cast<WORD>(perSheet != 0 ? dc->wPageCount / perSheet : dc->wPageCount);
            if (twoSidedJob && twoSided) {
                dc->wPageCount = static_cast<WORD>(dc->wPageCount * 2);
            } else if (twoSidedJob) {
                dc->dwFlags &= ~kDCBackSidePass;
                return;
            }
        }
    } else {
        twoSided = twoSidedJob && dc->wPageCount > 1;
    }
    if (twoSided)
        dc->dwFlags |= kDCBackSidePass;
    else
        dc->dwFlags &= ~kDCBackSidePass;
}

} // namespace ddi

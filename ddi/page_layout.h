#pragma once
// Where the pages of N-up, poster, half-page and booklet layouts land on the sheets.
#include "ddi/ddi_job.h"

namespace ddi {

struct NupGrid {
    WORD perSheet = 2;
    WORD columns = 2;
    WORD rows = 1;
    WORD turnedColumns = 1;
    WORD turnedRows = 2;
};

NupGrid DDINupGrid(BYTE nupCode);

// The answers of one pass: whether the page scan is reported, whether the sheet ends here,
// and for N-up the pages per sheet.
struct LayoutAnswers {
    DWORD reportScan = 1;
    DWORD sheetEnd = 1;
    WORD perSheet = 1;
};

// band: left, top, right, bottom. 0.
int32_t DDILayoutBand(DeviceContext* dc, SHORT band[4], LayoutAnswers& answers);
// Completes the open N-up or booklet sheet with blank cells; atEnd is 1 at the end of the
// document.
void DDIEndLayoutSheet(DeviceContext* dc, int atEnd);
int32_t DDIAddBlankPage(DeviceContext* dc);

// The tiles left to print are the set bits 0 to 24 of the job's tile mask, lowest first.
// DDITileIndex: the lowest tile left, or the tile count when none is; also kept as the tile
// number. DDINextTile: marks that tile printed and returns the new mask (0x2000000, changing
// nothing, when no tile is left).
WORD DDITileIndex(DeviceContext* dc);
DWORD DDINextTile(DeviceContext* dc);
// True while the tiled layout has the tile `tile` left to draw.
bool TileLeft(const DeviceContext* dc, WORD tile);

// The printable extent of one tile (poster) or half (half-page) of the laid-out page: what
// one sheet of a tiled layout prints.
struct TileExtent {
    SHORT width = 0;
    SHORT height = 0;
};
TileExtent TileExtentOf(const DeviceContext* dc, const PUBLICPAGEDATA& pd);

// Where a tile starts in the laid-out page's printable area: the origin the engine takes off
// the page's drawing of that tile.
struct TileOrigin {
    SHORT x = 0;
    SHORT y = 0;
};
TileOrigin TileOriginOf(const DeviceContext* dc, const PUBLICPAGEDATA& pd, WORD tile);

// The part of the page's printable area the current pass draws, and whose origin is the
// render planes' origin: the current tile of a tiled layout, else the whole printable area.
struct DrawingFrame {
    LONG x = 0;
    LONG y = 0;
    LONG width = 0;
    LONG height = 0;
};
DrawingFrame DDIDrawingFrame(DeviceContext* dc, const PUBLICPAGEDATA& pd);

// Pages per sheet of an N-up or booklet layout as the sheet completion counts them.
WORD SheetPages(const DeviceContext* dc);

} // namespace ddi

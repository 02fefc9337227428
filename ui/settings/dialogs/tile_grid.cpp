/*
 * Splits the grid area into equal boxes, shrinks one side of the box to the paper's ratio, then
 * steps by row and column.
 */
#include "ui/settings/dialogs/tile_grid.h"

#include <algorithm>

namespace {

constexpr int32_t kAreaCells = 5;

} // namespace

TileCellPlace PlaceTileCell(const TileGrid& grid, int32_t left, int32_t top, int32_t firstWidth, int32_t firstHeight,
                            int row, int column)
{
    const int32_t areaWidth = kAreaCells * firstWidth;
    const int32_t areaHeight = kAreaCells * firstHeight;
    // The larger count divides both sides, so 1 x 2 cells come out as big as 2 x 2 ones.
    const int32_t n = std::max(grid.across, grid.down);
    int32_t width = areaWidth / n;
    int32_t height = areaHeight / n;
    const int32_t paperShaped = grid.paperWidth * height / grid.paperHeight;
    if (width > paperShaped)
        width = paperShaped;
    else
        height = grid.paperHeight * width / grid.paperWidth;
    // Two 53-wide cells in a 200-wide area leave 94, so the grid starts 47 in.
    const int32_t gridLeft = left + (areaWidth - grid.across * width) / 2;
    return {gridLeft + column * width, top + row * height, width, height};
}

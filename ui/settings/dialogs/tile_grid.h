#pragma once
// Where the cells of a poster's tile grid go: the cells keep the paper's shape, fill the grid
// area of 5 x 5 first-cell sizes, and stand centred across it from its top.
#include <cstdint>

inline constexpr int kMaxTiles = 25;

struct TileGrid {
    int across;
    int down;
    int paperWidth;
    int paperHeight;

    bool IsShowable() const
    {
        return across >= 1 && down >= 1 && across * down <= kMaxTiles && paperWidth > 0 && paperHeight > 0;
    }
    // Tiles are numbered by rows.
    int IndexOf(int row, int column) const { return row * across + column; }
};

struct TileCellPlace {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// The place of the cell in `row` and `column`, the first cell's own rectangle starting at
// (`left`, `top`) with the given size. The grid must be showable. Products are taken in 32 bits:
// a paper side times a cell side does not fit in 16.
TileCellPlace PlaceTileCell(const TileGrid& grid, int32_t left, int32_t top, int32_t firstWidth, int32_t firstHeight,
                            int row, int column);

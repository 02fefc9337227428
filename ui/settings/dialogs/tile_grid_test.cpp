// Where the tile cells of a poster go, and which grids can be shown at all.
#include <gtest/gtest.h>

#include "ui/settings/dialogs/tile_grid.h"

namespace {

// The first cell's rectangle of the tests: 40 x 30 at (100, 10), so a 200 x 150 grid area.
constexpr int32_t kLeft = 100;
constexpr int32_t kTop = 10;
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;

TileCellPlace Place(const TileGrid& grid, int row, int column)
{
    return PlaceTileCell(grid, kLeft, kTop, kWidth, kHeight, row, column);
}

TEST(TileGridTest, CellsKeepThePapersShapeAndStandCentredFromTheTop)
{
    struct Case {
        const char* name;
        TileGrid grid;
        int row;
        int column;
        TileCellPlace expected;
    };
    const Case cases[] = {
        // 2 x 2 on portrait paper: 100 x 75 cells narrowed to 2100 x 75 / 2970 = 53.
        {"2 x 2 first", {2, 2, 2100, 2970}, 0, 0, {147, 10, 53, 75}},
        {"2 x 2 last", {2, 2, 2100, 2970}, 1, 1, {200, 85, 53, 75}},
        {"1 x 2 puts the second tile below", {1, 2, 2970, 2100}, 1, 0, {150, 80, 100, 70}},
        {"2 x 1 puts the second tile to the right", {2, 1, 2970, 2100}, 0, 1, {200, 10, 100, 70}},
        // Landscape paper: the width stays, the height follows the ratio 2970 : 2100.
        {"5 x 5 landscape", {5, 5, 2970, 2100}, 4, 4, {260, 122, 40, 28}},
        {"5 x 5 portrait", {5, 5, 2100, 2970}, 2, 3, {210, 70, 21, 30}},
        // 60000 x 30 does not fit 16 bits: the product is taken in 32.
        {"a long paper side", {2, 2, 60000, 30000}, 0, 1, {200, 10, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TileCellPlace place = Place(c.grid, c.row, c.column);
        EXPECT_EQ(place.x, c.expected.x);
        EXPECT_EQ(place.y, c.expected.y);
        EXPECT_EQ(place.width, c.expected.width);
        EXPECT_EQ(place.height, c.expected.height);
    }
}

TEST(TileGridTest, OnlyGridsOfOneToTwentyFiveTilesOnARealPaperCanBeShown)
{
    struct Case {
        TileGrid grid;
        bool showable;
    };
    const Case cases[] = {
        {{2, 2, 2100, 2970}, true}, {{1, 2, 2100, 2970}, true},  {{5, 5, 2100, 2970}, true},
        {{0, 2, 2100, 2970}, false}, {{2, 0, 2100, 2970}, false}, {{6, 5, 2100, 2970}, false},
        {{2, 2, 0, 2970}, false},   {{2, 2, 2100, 0}, false},    {{-1, -1, 2100, 2970}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grid.across << " x " << c.grid.down << " on " << c.grid.paperWidth
                                        << " x " << c.grid.paperHeight);
        EXPECT_EQ(c.grid.IsShowable(), c.showable);
    }
}

TEST(TileGridTest, TilesAreNumberedByRows)
{
    const TileGrid square{3, 3, 2100, 2970};
    EXPECT_EQ(square.IndexOf(1, 0), 3);
    EXPECT_EQ(square.IndexOf(2, 2), 8);
    const TileGrid column{1, 2, 2100, 2970};
    EXPECT_EQ(column.IndexOf(1, 0), 1);
    const TileGrid row{2, 1, 2100, 2970};
    EXPECT_EQ(row.IndexOf(0, 1), 1);
    const TileGrid wide{4, 2, 2100, 2970};
    EXPECT_EQ(wide.IndexOf(1, 0), 4) << "one index per cell also on a grid the sheet never asks for";
}

} // namespace

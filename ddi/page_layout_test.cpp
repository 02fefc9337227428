// Where N-up cells, poster tiles and half pages land, and the blank cells that complete the
// last sheet.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "ddi/ddi_page.h"
#include "ddi/page_layout.h"

namespace ddi {
namespace {

// Wires a context, a job and a page of 1000 by 2000 without margins. Use chooses the layout, and
// CellOf or DDILayoutBand then runs one pass whose results the tests read back from the context,
// the job and answers_.
class Layout : public testing::Test {
protected:
    void SetUp() override
    {
        // DDILayoutBand returns at once unless both the job and the page data are set.
        dc_.pJobData = &job_;
        dc_.pPageData = &page_;
        // Orientation 1 makes LayoutNupCell read sPortraitRotation, the field the turned-page test
        // sets.
        page_.wOrientation = 1;
        page_.pfPage.dwWidth = 1000;
        page_.pfPage.dwHeight = 2000;
        dc_.wDuplex = 1;
    }

    // Writes all three fields, so the defaults also clear what an earlier call in the same test
    // left.
    void Use(WORD layout, BYTE nupCode = 0, WORD posterSize = 0)
    {
        SetDevmodeField(dc_, kLayoutWordAt, layout);
        SetDevmodeField(dc_, kNupCodeAt, nupCode);
        SetDevmodeField(dc_, kPosterSizeAt, posterSize);
    }

    // The cell of the page about to begin.
    std::pair<WORD, WORD> CellOf(WORD pageNumber)
    {
        // One page fewer is counted and passCounter is 0, so LayoutNupCell adds the one back and
        // lays out pageNumber itself.
        dc_.wPageCount = static_cast<WORD>(pageNumber - 1);
        job_.passCounter = 0;
        SHORT band[4] = {};
        DDILayoutBand(&dc_, band, answers_);
        // Dividing the origin by the paper size gives column and row; this holds while a test
        // keeps the page at 1000 by 2000.
        return {static_cast<WORD>(dc_.xCellOrigin / 1000), static_cast<WORD>(dc_.yCellOrigin / 2000)};
    }

    DeviceContext dc_{};
    DDIJobData job_;
    PUBLICPAGEDATA page_{};
    LayoutAnswers answers_;
};

// Order 0 runs along the rows, order 1 down the columns, and order 2 along the rows from the
// right. The fifth page wraps round to the first cell of the next sheet.
TEST_F(Layout, FourUpOrders)
{
    using Cells = std::vector<std::pair<WORD, WORD>>;
    const struct {
        BYTE order;
        Cells cells;
    } cases[] = {
        {0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}}},
        {1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0}}},
        {2, {{1, 0}, {0, 0}, {1, 1}, {0, 1}, {1, 0}}},
    };
    for (const auto& c : cases) {
        // The order goes into the top two bits above grid code 2, which is 4-up; order 2 makes
        // 0x82.
        Use(kLayoutPagesPerSheet, static_cast<BYTE>(2 | (c.order << 6)));
        Cells cells;
        for (WORD p = 1; p <= 5; ++p)
            cells.push_back(CellOf(p));
        EXPECT_EQ(cells, c.cells) << "order " << int{c.order};
    }
}

TEST_F(Layout, FourUpSheetAnswers)
{
    Use(kLayoutPagesPerSheet, 2);
    CellOf(1);
    EXPECT_EQ(answers_.reportScan, 1u);
    EXPECT_EQ(answers_.sheetEnd, 0u);
    EXPECT_EQ(answers_.perSheet, 4);
    CellOf(4);
    EXPECT_EQ(answers_.reportScan, 0u);
    EXPECT_EQ(answers_.sheetEnd, 1u);
}

// A rotation of 90 swaps the 4 by 2 grid. Page 8 has i 7, so its column is 7 % 2 = 1 and its row 7
// / 2 = 3.
TEST_F(Layout, EightUpWithTurnedPagesIsTwoColumnsByFourRows)
{
    Use(kLayoutPagesPerSheet, 3);
    page_.pfPage.sPortraitRotation = 90;
    EXPECT_EQ(CellOf(2), (std::pair<WORD, WORD>{1, 0}));
    EXPECT_EQ(CellOf(3), (std::pair<WORD, WORD>{0, 1}));
    EXPECT_EQ(CellOf(8), (std::pair<WORD, WORD>{1, 3}));
}

TEST_F(Layout, PosterTilesAndTheirEnd)
{
    page_.pfPage.dwWidth = 3000;
    page_.pfPage.dwHeight = 4000;
    Use(kLayoutPoster, 0, 3);
    // The lowest set bit is 4, the middle tile of a 3 by 3 poster. A tile is 4000 / 3 = 1333 high,
    // so the band ends at 2666.
    dc_.dwPrivateWord = 0xFFFFFFF0;
    SHORT band[4] = {};
    DDILayoutBand(&dc_, band, answers_);
    EXPECT_EQ(job_.layoutOriginX, 1000);
    EXPECT_EQ(job_.layoutOriginY, 1333);
    EXPECT_EQ(std::vector<SHORT>(band, band + 4), (std::vector<SHORT>{1000, 1333, 2000, 2666}));
    // Bits 25 and up are no tiles, so the index becomes 9, the tile count, and the band is
    // emptied.
    dc_.dwPrivateWord = 0xFE000000;
    DDILayoutBand(&dc_, band, answers_);
    EXPECT_EQ(std::vector<SHORT>(band, band + 4), (std::vector<SHORT>{0, 0, 0, 0})) << "no tile left";
}

// The tile number follows the job's tile mask, so tiles it leaves out are skipped as the
// driver entry skips them.
TEST_F(Layout, TilesFollowTheTileMask)
{
    // Each case gives the index for the mask, the word DDINextTile returns and the index after it.
    // With 0xFE000000 no tile is left, so the call returns 0x2000000 and the index stays 9.
    const struct {
        WORD layout, posterSize;
        DWORD mask;
        WORD index;
        DWORD afterNext;
        WORD nextIndex;
    } cases[] = {
        {kLayoutPoster, 2, 0x0C, 2, 0x08, 3},
        {kLayoutPoster, 2, 0x08, 3, 0x00, 4},
        {kLayoutPoster, 2, 0x0A, 1, 0x08, 3},
        {kLayoutPoster, 3, 0xFFFFFFFF, 0, 0xFFFFFFFE, 1},
        {kLayoutPoster, 3, 0xFE000000, 9, 0x2000000, 9},
        {kLayoutFirstHalf, 0, 0x02, 1, 0x00, 2},
        {kLayoutFirstHalf, 0, 0x01000000, 24, 0x00, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        Use(c.layout, 0, c.posterSize);
        dc_.dwPrivateWord = c.mask;
        EXPECT_EQ(DDITileIndex(&dc_), c.index);
        EXPECT_EQ(dc_.wCellIndex, c.index);
        EXPECT_EQ(DDINextTile(&dc_), c.afterNext);
        EXPECT_EQ(DDITileIndex(&dc_), c.nextIndex);
    }
}

// Mask 0x2 is tile 1, the lower half, which starts one half height of 2000 down.
TEST_F(Layout, HalfPageOneAboveTheOther)
{
    page_.pfPage.dwHeight = 4000;
    Use(kLayoutFirstHalf);
    dc_.wHalfPageAxis = 1;
    dc_.dwPrivateWord = 0x2;
    SHORT band[4] = {};
    DDILayoutBand(&dc_, band, answers_);
    EXPECT_EQ(job_.layoutOriginY, 2000);
    EXPECT_EQ(std::vector<SHORT>(band, band + 4), (std::vector<SHORT>{0, 2000, 1000, 4000}));
}

// What a pass draws into: the current tile of a poster or half-page layout, in the laid-out
// page's printable area, else the whole printable page (N-up cells move by their own shift).
TEST_F(Layout, TheDrawingFrameIsTheCurrentTile)
{
    page_.pfPage.dwWidth = 3000;
    page_.pfPage.dwHeight = 4000;
    page_.pfPage.wLeftMargin = page_.pfPage.wRightMargin = 100;
    page_.pfPage.wTopMargin = page_.pfPage.wBottomMargin = 200;
    // The margins leave 2800 by 3600 printable. Mask 0x180 has bit 7 lowest, which is column 1,
    // row 2 of a 3 by 3 poster: 933 across and 2 * 1200 = 2400 down.
    struct Case {
        const char* name;
        WORD layout, posterSize, halfAxis;
        DWORD mask;
        std::vector<LONG> frame; // x, y, width, height
    } cases[] = {
        {"poster 3, first tile", kLayoutPoster, 3, 0, 0x1FF, {0, 0, 933, 1200}},
        {"poster 3, the middle of the bottom row", kLayoutPoster, 3, 0, 0x180, {933, 2400, 933, 1200}},
        {"poster 5, the last tile", kLayoutPoster, 5, 0, 0x1000000, {2240, 2880, 560, 720}},
        {"lower half", kLayoutSecondHalf, 0, 1, 0x2, {0, 1800, 2800, 1800}},
        {"right half", kLayoutFirstHalf, 0, 0, 0x2, {1400, 0, 1400, 3600}},
        {"4-up", kLayoutPagesPerSheet, 0, 0, 0x2, {0, 0, 2800, 3600}},
        {"normal page", kLayoutNormal, 0, 0, 0x2, {0, 0, 2800, 3600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.layout, c.layout == kLayoutPagesPerSheet ? 2 : 0, c.posterSize);
        dc_.wHalfPageAxis = c.halfAxis;
        dc_.dwPrivateWord = c.mask;
        const DrawingFrame frame = DDIDrawingFrame(&dc_, page_);
        EXPECT_EQ((std::vector<LONG>{frame.x, frame.y, frame.width, frame.height}), c.frame);
        if (IsTiledLayout(c.layout)) {
            // The band the engine's drawing of the tile fills starts where the frame does.
            SHORT band[4] = {};
            DDILayoutBand(&dc_, band, answers_);
            // Right and bottom become width and height for the comparison. The match needs
            // kFixTinyBand off, since with it the band starts at 0, 0.
            EXPECT_EQ((std::vector<LONG>{band[0], band[1], band[2] - band[0], band[3] - band[1]}), c.frame);
        }
    }
}

TEST_F(Layout, OptionByteFollowsThePlanesAndThePageScanMode)
{
    DDIPage page(&dc_, 0, nullptr, nullptr);
    job_.currentPage = &page;
    EXPECT_EQ(DDIOptionByte(&dc_), kOptionNoClassification);
    page.colour.kind = 2;
    page.colour.format = 10;
    dc_.dwPageScanMode = kScanBandsFromPrintMode | kScanClassifyWhileMarking;
    EXPECT_EQ(DDIOptionByte(&dc_), kOptionIndexedColours | kOptionClassifyWhileMarking);
    // A single-pass page classifies while it marks: its second set-up reads the map.
    dc_.dwPageScanMode = kScanClassifyWhileMarking;
    EXPECT_EQ(DDIOptionByte(&dc_), kOptionIndexedColours | kOptionClassifyWhileMarking);
    dc_.dwPageScanMode = kScanSinglePass;
    EXPECT_EQ(DDIOptionByte(&dc_), kOptionIndexedColours | kOptionNoClassification);
    // The page is a local of this test, so the job must let go of it before it is destroyed.
    job_.currentPage = nullptr;
}

TEST(NupGrid, TableAndUnknownCodes)
{
    EXPECT_EQ(DDINupGrid(4).perSheet, 6);
    EXPECT_EQ(DDINupGrid(4).turnedColumns, 2);
    EXPECT_EQ(DDINupGrid(4).turnedRows, 3);
    EXPECT_EQ(DDINupGrid(6).perSheet, 16);
    // All six selector bits set match no case and fall back to 2-up.
    EXPECT_EQ(DDINupGrid(0x3F).perSheet, 2);
}

} // namespace
} // namespace ddi

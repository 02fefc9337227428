// Page-scan analysis over small hand-made maps.
#include <gtest/gtest.h>

#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/page_scan.h"

namespace {

// A page whose printable area is width x height pixels at 300 dpi, portrait.
PUBLICPAGEDATA Page(DWORD width, DWORD height)
{
    PUBLICPAGEDATA page{};
    page.pfSheet = PAPERFORMAT{width, height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 90};
    page.wOrientation = 1;
    page.xGdiRes = page.yGdiRes = 300;
    return page;
}

class PageScanTest : public testing::Test {
protected:
    void Make(DWORD width, DWORD height)
    {
        page_ = Page(width, height);
        ASSERT_EQ(PSICreate(&dc_, &page_, &psi_), 0);
    }
    void TearDown() override { PSIDestroy(&dc_, psi_); }

    // Marks cell rows [first, last] (8 pixels each) across the whole width with one class.
    void MarkRows(int first, int last, int cls)
    {
        PSIAREA area{0, static_cast<SHORT>(first * 8), 63, static_cast<SHORT>(last * 8 + 7), {}};
        area.dwClass[cls] = 1;
        ASSERT_EQ(PSIRegisterObject(psi_, &area, &dc_, &page_), 0);
    }

    std::pair<WORD, WORD> NextK(WORD start, WORD resolution = 300)
    {
        WORD first = 0, last = 0;
        EXPECT_EQ(PSIGetNextKArea(psi_, &page_, start, &first, &last, resolution), 0);
        return {first, last};
    }

    DeviceContext dc_{};
    PUBLICPAGEDATA page_{};
    PageScanInfo* psi_ = nullptr;
};

TEST_F(PageScanTest, BlackOnlyStretchesAlongTheFeed)
{
    // Cell rows of a 64 x 160 page (20 rows of 8 pixels):
    //   0-1 empty | 2-3 black | 4 empty | 5 black | 6 colour | 7-8 empty | 9 black | 10 colour |
    //   11 empty | 12-13 black | 14-19 empty
    Make(64, 160);
    MarkRows(2, 3, 0);
    MarkRows(5, 5, 0);
    MarkRows(6, 6, 1);
    MarkRows(9, 9, 0);
    MarkRows(10, 10, 1);
    MarkRows(12, 13, 0);

    // From the top: black at row 2, last empty row 4 before the colour of row 6.
    EXPECT_EQ(NextK(0), std::make_pair(WORD{16}, WORD{32}));
    // From row 5: row 9 runs straight into colour and is dropped; row 12 runs to the end.
    EXPECT_EQ(NextK(40), std::make_pair(WORD{96}, WORD{160}));
    // From inside the last stretch nothing black follows.
    EXPECT_EQ(NextK(100), std::make_pair(kPSINone, kPSINone));
    // Asked at twice the map's resolution: start halved, bounds doubled.
    EXPECT_EQ(NextK(0, 600), std::make_pair(WORD{32}, WORD{64}));
    // A coarser resolution than the map's is taken as the map's own.
    EXPECT_EQ(NextK(0, 150), std::make_pair(WORD{16}, WORD{32}));
}

TEST_F(PageScanTest, AnEmptyPageHasNoBlackStretch)
{
    Make(64, 160);
    EXPECT_EQ(NextK(0), std::make_pair(kPSINone, kPSINone));
    EXPECT_EQ(PSIIsMonochromePage(psi_), 1u);
    EXPECT_EQ(PSIIsColorOnPage(psi_), 0u);
}

TEST_F(PageScanTest, GreyIsNotMonochromeYetNotColour)
{
    Make(64, 160);
    MarkRows(1, 1, 2);
    EXPECT_EQ(PSIIsMonochromePage(psi_), 0u);
    EXPECT_EQ(PSIIsColorOnPage(psi_), 0u);
}

TEST_F(PageScanTest, AreasAreClampedAndTheCallerSeesIt)
{
    Make(64, 160);
    PSIAREA area{-5, 150, 400, 900, {0, 0, 0, 0, 0, 1}};
    area.dwClass[0] = 1;
    ASSERT_EQ(PSIRegisterObject(psi_, &area, &dc_, &page_), 0);
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.right, 63);
    EXPECT_EQ(area.bottom, 159);

    // Black with class 5 goes into map 1.
    PSIAREA probe{0, 152, 63, 159, {}};
    ASSERT_EQ(PSIGetAreaInfo(psi_, &probe, &dc_, &page_), 0);
    EXPECT_EQ(probe.dwClass[0], 0u);
    EXPECT_EQ(probe.dwClass[1], 1u);
    EXPECT_EQ(probe.dwClass[5], 1u);

    PSIAREA above{0, 0, 63, 143, {}};
    PSIGetAreaInfo(psi_, &above, &dc_, &page_);
    EXPECT_EQ(above.dwClass[1], 0u);
}

TEST_F(PageScanTest, LargePagesGetCoarserCells)
{
    // 30000 x 30000 pixels: 8 to 32-pixel cells make maps of 0x8000 bytes or more; 64 fit.
    Make(30000, 30000);
    PSIAREA dot{0, 0, 0, 0, {1, 0, 0, 0, 0, 0}};
    PSIRegisterObject(psi_, &dot, &dc_, &page_);
    PSIAREA sameCell{63, 63, 63, 63, {}};
    PSIAREA nextCell{64, 64, 64, 64, {}};
    PSIGetAreaInfo(psi_, &sameCell, &dc_, &page_);
    PSIGetAreaInfo(psi_, &nextCell, &dc_, &page_);
    EXPECT_EQ(sameCell.dwClass[0], 1u);
    EXPECT_EQ(nextCell.dwClass[0], 0u);
}

TEST_F(PageScanTest, NullArgumentsAndPagesWithoutRoom)
{
    Make(64, 160);
    PSIAREA area{};
    EXPECT_EQ(PSIRegisterObject(nullptr, &area, &dc_, &page_), -4);
    EXPECT_EQ(PSIGetAreaInfo(psi_, nullptr, &dc_, &page_), -4);
    WORD first = 0;
    EXPECT_EQ(PSIGetNextKArea(psi_, &page_, 0, &first, nullptr, 300), -4);
    PageScanInfo* none = psi_;
    EXPECT_EQ(PSICreate(nullptr, &page_, &none), -4);
    EXPECT_EQ(none, nullptr);

    // Margins larger than the sheet: no maps, but every call stays safe.
    PSIDestroy(&dc_, psi_);
    PUBLICPAGEDATA empty = Page(10, 10);
    empty.pfSheet.wLeftMargin = 20;
    EXPECT_EQ(PSICreate(&dc_, &empty, &psi_), kPSIMapsUnavailable);
    ASSERT_NE(psi_, nullptr);
    PSIAREA any{0, 0, 5, 5, {1, 1, 0, 0, 0, 0}};
    EXPECT_EQ(PSIRegisterObject(psi_, &any, &dc_, &empty), 0);
    EXPECT_EQ(PSIIsColorOnPage(psi_), 1u);
    WORD last = 0;
    EXPECT_EQ(PSIGetNextKArea(psi_, &empty, 0, &first, &last, 300), 0);
    EXPECT_EQ(first, kPSINone);
}

} // namespace

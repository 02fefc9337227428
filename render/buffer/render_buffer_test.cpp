// The page API: opening with and without a handle, page geometry, the op budget, spool
// mode with nothing drawn, batches, page serials and brush records per page.
#include <gtest/gtest.h>

#include "render/band/list_band.h"
#include "render/rb_exports.h"
#include "render/rb_status.h"
#include "render/test/rb_test_support.h"

namespace qx::render::test {
namespace {

// Exercises the page calls from outside, mostly by opening a page on a fresh job, drawing little
// or nothing and comparing statuses, ids and recorded op codes. The cases cover the size query,
// geometry and mode checks, an empty spool page, batch wrap, brush records across two pages,
// serials and rounding. RecordedPage gives access to the buffer behind the handle where a case
// must call it directly.
TEST(RBPage, OpenWithoutAHandleGivesItsSize)
{
    EXPECT_EQ(RBOpenPage(nullptr, nullptr, 0, nullptr, nullptr), static_cast<LONG>(sizeof(RBDEVICE)));
    EXPECT_EQ(RLOpenPage(nullptr, nullptr, 0, nullptr, nullptr), static_cast<int32_t>(sizeof(RenderPrimitiveList)));
}

TEST(RBPage, GeometryMustAddUp)
{
    struct Case {
        WORD rows;
        LONG status;
    };
    // Two full bands of 100 and a last one of 40 make 240 rows; 241 leaves one row in no band.
    // Closing reports the same status as the failed open.
    for (const Case c : {Case{240, 0}, Case{241, kRBBadPage}}) {
        RenderJob job;
        PAGESTUFFtag page = Page(3, 100, 40);
        page.wRows = c.rows;
        RBDEVICE handle{};
        EXPECT_EQ(RBOpenPage(&handle, &page, 0, nullptr, &job.dc), c.status) << c.rows;
        EXPECT_EQ(RBClosePage(&handle, &job.dc), c.status);
    }
}

TEST(RBPage, UnsupportedModesFail)
{
    // These lie in the gaps between the accepted modes; 17 is the boundary, as everything above it
    // is accepted.
    for (DWORD mode : {2u, 3u, 9u, 13u, 17u}) {
        RenderJob job;
        PAGESTUFFtag page = Page(3, 100, 40);
        RBDEVICE handle{};
        EXPECT_EQ(RBOpenPage(&handle, &page, mode, nullptr, &job.dc), kRBBadMode) << mode;
        RBClosePage(&handle, &job.dc);
    }
}

// The external renderer's plane comes as its 32-bit format, above every band format.
TEST(RBPage, TheExternalRenderersFormatIsAccepted)
{
    RenderJob job;
    PAGESTUFFtag page = Page(3, 100, 40);
    RBDEVICE handle{};
    EXPECT_EQ(RBOpenPage(&handle, &page, 0xFFFF0001u, nullptr, &job.dc), 0);
    EXPECT_EQ(RBClosePage(&handle, &job.dc), 0);
}

TEST(RBPage, SpoolPageWithNothingDrawnWritesNothing)
{
    RenderJob job(1000000, true);
    RecordedPage page(job, Page(3, 100, 40, 2400, kRPLFlagSpool));
    // The size depends on the band count alone, so it is known at opening: 28 bytes for three
    // bands. Without a record no index block is made, and closing leaves the position at 0.
    EXPECT_EQ(+page.page.wTrailerSize, 10 + 6 * 3);
    EXPECT_EQ(page.Close(), 0);
    EXPECT_EQ(+page.page.wTrailerSize, 10 + 6 * 3);
    EXPECT_EQ(+page.page.dwTrailerPosition, 0u);
    EXPECT_EQ(+job.page.spooled, 0u);
}

TEST(RBPage, BatchNumberWrapsToOneAndBandsForgetTheirBatch)
{
    RenderJob job;
    RecordedPage page(job, Page(3, 100, 40));
    RenderBuffer& buffer = page.Buffer();
    auto* band = static_cast<RBListBand*>(buffer.GetBand(0));
    // The batch number starts at 1, so 65534 steps bring it to 65535, the last value before the
    // wrap.
    for (int i = 1; i < 0xFFFF; ++i)
        buffer.NextBatch();
    band->ScanLine(1, 2, 3);
    buffer.NextBatch(); // wraps: the band forgets the open batch even though the number repeats
    EXPECT_EQ(buffer.BatchNumber(), 1);
    // Another 65534 steps reach 65535 again, the number under which the first scan line was
    // recorded. Two separate ops of code 50 show that the second line did not join the first one's
    // batch.
    for (int i = 1; i < 0xFFFF; ++i)
        buffer.NextBatch();
    band->ScanLine(4, 5, 6);
    page.Close();
    EXPECT_EQ(OpCodes(BandOps(page.list, 0)), (Bytes{50, 50, 20}));
}

TEST(RBPage, SolidBrushesAreColoursOtherBrushesOneRecordPerPage)
{
    RenderJob job;
    // Both brushes outlive the pages. The second page has another serial, so the hatched brush is
    // written again there and gets that page's first id, 1.
    RBPhysBrush red{}, hatched{};
    for (int pageNumber = 0; pageNumber < 2; ++pageNumber) {
        RecordedPage page(job, Page(3, 100, 40));
        RPLLogBrush solid{kBrushSolid, 0x0000FF, 0, {}};
        RPLLogBrush hatch{kBrushHatched, 0x00FF00, 9, {}};
        if (pageNumber == 0) {
            ASSERT_EQ(RBRealizeObject(&page.handle, &job.dc, 2, &solid, &red, nullptr), sizeof(RBPhysBrush));
            ASSERT_EQ(RBRealizeObject(&page.handle, &job.dc, 2, &hatch, &hatched, nullptr), sizeof(RBPhysBrush));
            EXPECT_EQ(+hatched.record.brush.wHatch, 4);
        }
        EXPECT_EQ(page.Buffer().PutBrush(red), 0xFF0000FFu);
        RBPhysBrush paletteIndex = red;
        paletteIndex.record.brush.dwColour = 0x11000002;
        EXPECT_EQ(page.Buffer().PutBrush(paletteIndex), 0xFF000002u) << "a palette index stays a plain colour";
        const RBRef id = page.Buffer().PutBrush(hatched);
        EXPECT_EQ(page.Buffer().PutBrush(hatched), id) << "written once per page";
        EXPECT_EQ(id, 1u) << "page-local ids";
        // The solid brushes put no record on the page, so the hatched one is the only object.
        EXPECT_EQ(+page.list.objectCount, 1u);
    }
}

TEST(RBPage, PageSerialsAreNeverZeroAndGrow)
{
    // The difference of exactly 1 holds as long as nothing else takes a serial between the two
    // calls.
    const DWORD a = RBNextPageSerial();
    const DWORD b = RBNextPageSerial();
    EXPECT_NE(a, 0u);
    EXPECT_EQ(b, a + 1);
}

TEST(RBPage, MulDivRoundsHalfAwayFromZero)
{
    EXPECT_EQ(RBMulDivRound(3, 5, 2), 8);
    EXPECT_EQ(RBMulDivRound(-3, 5, 2), -8);
    EXPECT_EQ(RBMulDivRound(7, 1, 0), 32767);
    EXPECT_EQ(RBMulDivRound(-7, 1, 0), -32767);
}

} // namespace
} // namespace qx::render::test

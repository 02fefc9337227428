// The black-area filter in the render pipeline, end to end: a QX7 page through the virtual
// printer, the halftoning library and the encapsulator, decoded back per plane. Solid black
// areas get a cyan and magenta underprint depending on the page's filter mode, and every
// row the filter holds back still reaches the page, before a blank band and at the page end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

#include "common/c32/percis.h"
#include "engine/engine_test_support.h"
#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/virtual_printer.h"
#include "tests/e2e/e2e_job.h"
#include "tests/support/pcl_job_decoder.h"

namespace {

using namespace qx::engine::test;

// Areas of 32 colour dots side by side: black in the black band over white colour, pure
// black (0, 0, 0) in the colour band, near black (1, 1, 1) in the colour band, white, and
// one whose rows differ: a black bar a few black-band rows tall, and below it a cyan stripe
// two colour rows tall.
enum Area { kBandBlack, kColourBlack, kNearBlack, kWhite, kBars, kAreaCount };
constexpr WORD kAreaDots = 32;
constexpr WORD kColourWidth = kAreaDots * kAreaCount;
constexpr WORD kColourRows = 8;
constexpr std::array<BYTE, kAreaCount> kAreaGrey{255, 0, 1, 255, 255};
constexpr WORD kBlackBarFirst = 3; // black-band rows 3 to 6
constexpr WORD kBlackBarLast = 6;
constexpr WORD kCyanStripeFirst = 4; // colour rows 4 and 5
constexpr WORD kCyanStripeLast = 5;

// The QX7 at best quality: black 1 bit at 600 dpi, two bit rows per output row, over C, M
// and Y of 2 bits at 300 dpi.
constexpr WORD kBlackRes = 600;
constexpr WORD kColourRes = 300;
constexpr size_t kFactor = kBlackRes / kColourRes;
constexpr size_t kBlackBitRows = 2;
constexpr size_t kBitsPerColourDot = 2;
constexpr size_t kCyanRow = kBlackBitRows;
constexpr size_t kMagentaRow = kCyanRow + kBitsPerColourDot;
constexpr size_t kKcmyWidths[] = {kColourWidth * kFactor / 8, kColourWidth * kFactor / 8, kColourWidth / 8};

class BlackFilter : public ::testing::Test, protected qx::e2e::PageJob {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UsePrinter(u"E2E QX7", kQx7Model));
    }

    void TearDown() override { CloseJob(); }

    // Media 0x0C00 carries page flag 0x08, 0x0400 does not.
    void OpenJob(WORD media)
    {
        ASSERT_NO_FATAL_FAILURE(OpenPageJob(qx::e2e::NeutralJob(0, media), u"filter"));
        ASSERT_EQ(page_.printMode.wPlaneCount, 4);
        ASSERT_EQ(page_.printMode.wBlackXRes, kBlackRes);
        ASSERT_EQ(page_.printMode.wColourXRes, kColourRes);
        const DWORD filterMode = page_.printMode.dwBlackFilterMode; // a packed field
        ASSERT_EQ(filterMode, 0u);
        ASSERT_NO_FATAL_FAILURE(CreateBands(kColourWidth, kColourRows, kFactor));
    }

    // Black only: one black plane of format 1 (band polarity, sent as it is) at the black
    // resolution, the black band setting the page position, and no colour band.
    void UseBlackOnlyMode()
    {
        PrintMode& mode = page_.printMode;
        mode.wPlaneCount = 1;
        mode.planes[0] = {0, kBlackRes, kBlackRes, 1};
        // The other slots unused, as the capability data leaves them.
        std::fill(std::begin(mode.planes) + 1, std::end(mode.planes), PRINTMODEPLANE{8, 0, 0, 0});
        mode.wBlackPrimary = 1;
        mode.wBandFormat = 0;
        colourBand_ = nullptr;
    }

    // Black separation takes the colour band's black out, so the areas are painted per band.
    void PaintBands()
    {
        for (WORD r = 0; r < kColourRows; ++r) {
            colour_.SelectRow(r);
            for (WORD x = 0; x < kColourWidth; ++x)
                for (BYTE c = 0; c < 3; ++c)
                    colour_.GetRow(c)[x] = kAreaGrey[x / kAreaDots];
            if (r >= kCyanStripeFirst && r <= kCyanStripeLast)
                std::fill_n(colour_.GetRow(0) + kBars * kAreaDots, kAreaDots, BYTE{0});
        }
        const size_t areaBytes = kAreaDots * kFactor / 8;
        for (WORD r = 0; r < kColourRows * kFactor; ++r) {
            black_.SelectRow(r);
            std::fill_n(black_.GetRow(0), black_.pDesc->bmWidthBytes, BYTE{0xFF});
            std::fill_n(black_.GetRow(0) + kBandBlack * areaBytes, areaBytes, BYTE{0});
            if (r >= kBlackBarFirst && r <= kBlackBarLast)
                std::fill_n(black_.GetRow(0) + kBars * areaBytes, areaBytes, BYTE{0});
        }
    }

    int32_t SendBand()
    {
        PaintBands();
        SHORT next = 0;
        SHORT next2 = 0;
        return dc_.pVirtualPrinter->ReceiveBitmaps(&dc_, &page_, 0, 0, colourBand_, kColourRes, kColourRes, nullptr,
                                                   0, 0, blackBand_, kBlackRes, kBlackRes, &next, &next2);
    }

    // One page of `bands` bands with a blank band of `blankHeight` (1/2400 inch) after each but
    // the last; the page's status.
    int32_t PrintPage(int bands = 1, LONG blankHeight = 0)
    {
        VirtualPrinter* vp = dc_.pVirtualPrinter;
        DWORD token = 0;
        EXPECT_EQ(vp->StartJob(&dc_, &token), 0);
        dc_.pColourBand = colourBand_;
        dc_.pBlackBand = blackBand_;
        int32_t status = vp->StartPage(&dc_, &page_, kBlackRes, kBlackRes, kBlackRes);
        if (status >= 0)
            status = vp->TopOfPage(&dc_, &page_);
        if (status >= 0)
            status = vp->SetGraphicsMode(&dc_, &page_, colourBand_, kColourRes, kColourRes, blackBand_, kBlackRes,
                                         kBlackRes);
        for (int band = 0; band < bands && status >= 0; ++band) {
            status = SendBand();
            if (status >= 0 && band + 1 < bands)
                status = vp->ReceiveBlankBand(&dc_, blankHeight);
        }
        const int32_t ended = vp->EndPage(&dc_);
        EXPECT_EQ(vp->EndJob(&dc_, token), 0);
        job_ = spool_.Finish();
        return status < 0 ? status : ended;
    }

    qx::test::DecodedPage Decoded() const { return qx::e2e::FirstPage(job_, kKcmyWidths); }

    std::vector<uint8_t> job_;
    BITMAP_OBJ* colourBand_ = &colour_;
    BITMAP_OBJ* blackBand_ = &black_;
};

BYTE PlaneByte(const qx::test::DecodedPage& page, size_t plane, size_t row, size_t byte)
{
    if (plane >= page.planes.size() || row >= page.planes[plane].rows.size() ||
        byte >= page.planes[plane].rows[row].size())
        return 0;
    return page.planes[plane].rows[row][byte];
}

// Dots of an area in the rows given, a dot counted once over the bit rows [first, first +
// count) that carry it.
size_t DotsIn(const qx::test::DecodedPage& page, size_t first, size_t count, Area area, size_t areaBytes,
              size_t fromRow, size_t toRow)
{
    size_t dots = 0;
    for (size_t row = fromRow; row < toRow; ++row)
        for (size_t byte = area * areaBytes; byte < (area + 1) * areaBytes; ++byte) {
            BYTE bits = 0;
            for (size_t plane = first; plane < first + count; ++plane)
                bits = static_cast<BYTE>(bits | PlaneByte(page, plane, row, byte));
            dots += static_cast<size_t>(std::popcount(bits));
        }
    return dots;
}

constexpr size_t kBlackAreaBytes = kAreaDots * kFactor / 8;
constexpr size_t kColourAreaBytes = kAreaDots / 8;

size_t BlackDots(const qx::test::DecodedPage& page, Area area, size_t fromRow, size_t toRow)
{
    size_t dots = 0;
    for (size_t row = 0; row < kBlackBitRows; ++row)
        dots += DotsIn(page, row, 1, area, kBlackAreaBytes, fromRow, toRow);
    return dots;
}

size_t UnderprintDots(const qx::test::DecodedPage& page, Area area)
{
    return DotsIn(page, kCyanRow, kBitsPerColourDot, area, kColourAreaBytes, 0, page.rowCount) +
           DotsIn(page, kMagentaRow, kBitsPerColourDot, area, kColourAreaBytes, 0, page.rowCount);
}

constexpr size_t kSolidBlackRowDots = kBlackAreaBytes * 8 * kBlackBitRows;

// The black dots of an area per black-plane row (the bit rows of each output row in turn,
// `bitRows` of them), expected solid in the rows listed and empty elsewhere.
void ExpectBlackRows(const qx::test::DecodedPage& page, Area area, std::initializer_list<size_t> inkRows,
                     size_t bitRows = kBlackBitRows)
{
    std::vector<size_t> expected(page.rowCount * bitRows, 0);
    for (size_t row : inkRows)
        if (row < expected.size())
            expected[row] = kBlackAreaBytes * 8;
    std::vector<size_t> dots;
    for (size_t row = 0; row < page.rowCount; ++row)
        for (size_t bit = 0; bit < bitRows; ++bit)
            dots.push_back(DotsIn(page, bit, 1, area, kBlackAreaBytes, row, row + 1));
    EXPECT_EQ(dots, expected) << "area " << area;
}

bool HasCyan(const qx::test::DecodedPage& page, Area area, size_t row)
{
    return DotsIn(page, kCyanRow, kBitsPerColourDot, area, kColourAreaBytes, row, row + 1) != 0;
}

void ExpectSolidBlack(const qx::test::DecodedPage& page, Area area, size_t fromRow, size_t toRow)
{
    EXPECT_EQ(BlackDots(page, area, fromRow, toRow), kSolidBlackRowDots * (toRow - fromRow)) << "area " << area;
}

struct ModeCase {
    DWORD filterMode;
    bool bandBlack, colourBlack; // gets an underprint
    std::optional<bool> nearBlack;
};

class BlackFilterModes : public BlackFilter, public ::testing::WithParamInterface<ModeCase> {};

// Under merge-before-filter every black is seen by the filter. Otherwise the black band goes
// in after it (no underprint for black text); the mask from the colour band before it, and
// under mode 4 pure black moves to the second mask, merged after the filter too. Near black
// is halftoned as colour without the filter, so mode 0 says nothing about it.
TEST_P(BlackFilterModes, UnderprintFollowsTheMergeModeAndEveryRowPrints)
{
    const ModeCase& c = GetParam();
    OpenJob(0x0400);
    page_.printMode.dwBlackFilterMode = c.filterMode;
    ASSERT_EQ(PrintPage(), 0);
    const qx::test::DecodedPage page = Decoded();
    ASSERT_EQ(page.rowCount, kColourRows);
    for (Area area : {kBandBlack, kColourBlack})
        ExpectSolidBlack(page, area, 0, kColourRows);
    ExpectBlackRows(page, kBars, {3, 4, 5, 6});
    EXPECT_EQ(BlackDots(page, kWhite, 0, kColourRows), 0u);
    EXPECT_EQ(UnderprintDots(page, kWhite), 0u);
    EXPECT_EQ(UnderprintDots(page, kBandBlack) != 0, c.bandBlack);
    EXPECT_EQ(UnderprintDots(page, kColourBlack) != 0, c.colourBlack);
    if (c.nearBlack) {
        EXPECT_EQ(UnderprintDots(page, kNearBlack) != 0, *c.nearBlack);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BlackFilterModes,
                         ::testing::Values(ModeCase{0, false, false, std::nullopt}, ModeCase{1, false, true, true},
                                           ModeCase{2, true, true, true}, ModeCase{3, false, true, true},
                                           ModeCase{4, false, false, true}));

// The interior of a solid black area, and only it, gets the underprint: cyan and magenta on
// alternate rows through the checkerboard masks of print mode 20.
TEST_F(BlackFilter, UnderprintLiesInsideTheBlackArea)
{
    OpenJob(0x0400);
    page_.printMode.dwBlackFilterMode = 2;
    ASSERT_EQ(PrintPage(), 0);
    const qx::test::DecodedPage page = Decoded();
    const size_t first = kBandBlack * kColourAreaBytes;
    for (size_t row = 0; row < page.rowCount; ++row) {
        const bool inner = row > 0 && row + 1 < kColourRows;
        BYTE cyan = 0;
        BYTE magenta = 0;
        for (size_t k = 0; k < kBitsPerColourDot; ++k) {
            cyan |= PlaneByte(page, kCyanRow + k, row, first);
            magenta |= PlaneByte(page, kMagentaRow + k, row, first);
        }
        SCOPED_TRACE(testing::Message() << "row " << row);
        // The area's first dot is its edge: its first byte is 0x7F inside. The first row
        // finished takes cyan, the next magenta, and so on.
        const bool magentaRow = row % 2 == 1;
        EXPECT_EQ(cyan, inner && !magentaRow ? 0x55 : 0);
        EXPECT_EQ(magenta, inner && magentaRow ? 0x2A : 0);
    }
}

// "OptimizedKF" absent is stored as 1 and leaves the print mode's filter off; 0 turns the
// filter on (merge-before-filter) on media with page flag 0x08 only.
TEST_F(BlackFilter, OptimizedKFSwitchesTheFilterOnForTintMedia)
{
    struct Case {
        std::optional<DWORD> optimized;
        WORD media;
        bool underprint;
    };
    const Case cases[] = {{std::nullopt, 0x0C00, false}, {0, 0x0C00, true}, {0, 0x0400, false}, {1, 0x0C00, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "media " << c.media << " optimized " << c.optimized.value_or(99));
        PerPrinterErr error = PerPrinterOK;
        PerMachine machine(error);
        ASSERT_EQ(error, PerPrinterOK);
        if (c.optimized)
            ASSERT_EQ(machine.StoreDWord(u"OptimizedKF", *c.optimized), PerPrinterOK);
        else
            machine.Delete(u"OptimizedKF");
        OpenJob(c.media);
        ASSERT_EQ(PrintPage(), 0);
        const qx::test::DecodedPage page = Decoded();
        ASSERT_EQ(page.rowCount, kColourRows);
        ExpectSolidBlack(page, kBandBlack, 0, kColourRows);
        EXPECT_EQ(UnderprintDots(page, kBandBlack) != 0, c.underprint);
        if (!c.optimized) {
            EXPECT_EQ(machine.RetrieveDWord(u"OptimizedKF"), 1u);
        }
        CloseJob();
    }
}

// The row the filter holds at a blank band goes out before the vertical move, in its place;
// the one it holds at the page end goes out too.
TEST_F(BlackFilter, HeldRowsPrintBeforeTheBlankBandAndAtThePageEnd)
{
    constexpr LONG kBlankHeight = 4 * 2400 / kColourRes;
    for (DWORD mode : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "filter mode " << mode);
        OpenJob(0x0400);
        page_.printMode.dwBlackFilterMode = mode;
        ASSERT_EQ(PrintPage(2, kBlankHeight), 0);
        const qx::test::DecodedPage page = Decoded();
        ASSERT_GT(page.rowCount, 2 * kColourRows);
        const size_t kBlankRows = page.rowCount - 2 * kColourRows;
        ExpectSolidBlack(page, kBandBlack, 0, kColourRows);
        EXPECT_EQ(BlackDots(page, kBandBlack, kColourRows, kColourRows + kBlankRows), 0u);
        ExpectSolidBlack(page, kBandBlack, kColourRows + kBlankRows, page.rowCount);
        ExpectSolidBlack(page, kColourBlack, kColourRows + kBlankRows, page.rowCount);
        CloseJob();
    }
}

// A half-height print mode prints each pair of band rows as one row: the black of the black
// band and of the colour band reaches every row through the half-height mask, with or
// without the filter. The bar's rows 3 to 6 give mask rows 1 (rows 2, 3) and 2 (rows 4, 5);
// mask row 3 (rows 6, 7) stays clear, its first row being the lower edge that row 2 took
// with row 5. Colour rows 4 and 5 become output row 2.
TEST_F(BlackFilter, HalfHeightRowsKeepTheBlackOfBothBands)
{
    for (DWORD mode : {0u, 1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "filter mode " << mode);
        OpenJob(0x0400);
        page_.printMode.dwFlags |= 0x40;
        page_.printMode.dwBlackFilterMode = mode;
        ASSERT_EQ(PrintPage(), 0);
        const qx::test::DecodedPage page = Decoded();
        ASSERT_EQ(page.rowCount, kColourRows / 2);
        ExpectSolidBlack(page, kBandBlack, 0, page.rowCount);
        ExpectSolidBlack(page, kColourBlack, 0, page.rowCount);
        ExpectBlackRows(page, kBars, {1, 2});
        EXPECT_EQ(BlackDots(page, kWhite, 0, page.rowCount), 0u);
        for (size_t row = 0; row < page.rowCount; ++row)
            EXPECT_EQ(HasCyan(page, kBars, row), row == 2) << "row " << row;
        CloseJob();
    }
}

// A black-only half-height page still gets its half-height mask, although its black band
// sets the page position; the mask's rows go out as they are, 1 for ink, one per row pair.
TEST_F(BlackFilter, HalfHeightBlackOnlyPagePrintsThroughTheHalfHeightMask)
{
    OpenJob(0x0400);
    page_.printMode.dwFlags |= 0x40;
    UseBlackOnlyMode();
    ASSERT_EQ(PrintPage(), 0);
    const qx::test::DecodedPage page = qx::e2e::FirstPage(job_, kKcmyWidths);
    ASSERT_EQ(page.rowCount, kColourRows * kFactor / 2);
    EXPECT_EQ(DotsIn(page, 0, 1, kBandBlack, kBlackAreaBytes, 0, page.rowCount), kBlackAreaBytes * 8 * page.rowCount);
    ExpectBlackRows(page, kBars, {1, 2}, 1);
    for (Area area : {kColourBlack, kNearBlack, kWhite})
        EXPECT_EQ(DotsIn(page, 0, 1, area, kBlackAreaBytes, 0, page.rowCount), 0u) << "area " << area;
}

} // namespace

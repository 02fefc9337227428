// One colour band of pure areas at the QX7's default print mode, through the virtual printer,
// the render pipeline, the halftoning library and the encapsulator, decoded back per plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "tests/e2e/e2e_job.h"
#include "tests/support/pcl_job_decoder.h"

namespace {

using namespace qx::engine::test;
using qx::e2e::BitsPerDot;

// Five areas of 16 colour pixels side by side: white, black in the colour band, red, cyan,
// and white in the colour band under a bar of the black band.
enum Area { kWhite, kColourBlack, kRed, kCyan, kBandBlack, kAreaCount };
constexpr WORD kAreaWidth = 16;
constexpr WORD kColourWidth = kAreaWidth * kAreaCount;
constexpr WORD kColourRows = 8;
constexpr std::array<std::array<BYTE, 3>, kAreaCount> kAreaRgb{
    {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 255}, {255, 255, 255}}};

// Where each ink lands in a decoded row: the black plane's bit rows (its bits per dot, times
// the black rows per colour row), then the bit rows of C, M and Y.
struct PlaneRows {
    std::vector<size_t> black, cyan, magenta, yellow;
    std::vector<size_t> widths;
};

PlaneRows RowsOf(const PrintMode& mode, size_t blackFactor)
{
    PlaneRows rows;
    size_t next = 0;
    for (size_t i = 0; i < BitsPerDot(mode.planes[0].wFormat) * blackFactor; ++i) {
        rows.black.push_back(next++);
        rows.widths.push_back(kColourWidth * blackFactor / 8);
    }
    for (auto* ink : {&rows.cyan, &rows.magenta, &rows.yellow})
        for (size_t i = 0; i < BitsPerDot(mode.planes[1].wFormat); ++i) {
            ink->push_back(next++);
            rows.widths.push_back(kColourWidth / 8);
        }
    return rows;
}

// Quality 0, 1 and 2 on plain paper: black at 600 dpi over 2-bit colour at 300, all at 300
// with 2-bit black, all 1-bit at 300.
class PlaneOutput : public ::testing::TestWithParam<WORD>, protected qx::e2e::PageJob {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UsePrinter(u"E2E QX7", kQx7Model));
        // Plain paper without page flag 0x08, which would ask the halftoning for a tint.
        ASSERT_NO_FATAL_FAILURE(OpenPageJob(qx::e2e::NeutralJob(GetParam(), 0x0400), u"planes"));
        const PrintMode& mode = page_.printMode;
        ASSERT_EQ(mode.wPlaneCount, 4);
        ASSERT_EQ(mode.wBandFormat, 64);
        blackRes_ = mode.wBlackXRes;
        colourRes_ = mode.wColourXRes;
        factor_ = blackRes_ / colourRes_;
        ASSERT_GE(factor_, 1u);
        ASSERT_NO_FATAL_FAILURE(CreateBands(kColourWidth, kColourRows, factor_));
        PaintAreas();
    }

    void TearDown() override { CloseJob(); }

    void PaintAreas()
    {
        for (WORD r = 0; r < kColourRows; ++r) {
            colour_.SelectRow(r);
            for (WORD x = 0; x < kColourWidth; ++x)
                for (BYTE c = 0; c < 3; ++c)
                    colour_.GetRow(c)[x] = kAreaRgb[x / kAreaWidth][c];
        }
        const size_t areaBytes = kAreaWidth * factor_ / 8;
        for (WORD r = 0; r < kColourRows * factor_; ++r) {
            black_.SelectRow(r);
            std::fill_n(black_.GetRow(0) + kBandBlack * areaBytes, areaBytes, BYTE{0});
        }
    }

    qx::test::DecodedPage PrintAndDecode(const PlaneRows& rows)
    {
        return qx::e2e::FirstPage(PrintBandsAsPage(colourRes_, blackRes_), rows.widths);
    }

    WORD blackRes_ = 0;
    WORD colourRes_ = 0;
    size_t factor_ = 1;
};

// Inked dots of an area (areaBytes wide) over all rows: a dot of a multi-bit plane is inked
// when any of its bit rows (groups of bitsPerDot consecutive plane row indices) has its bit.
size_t InkIn(const qx::test::DecodedPage& page, std::span<const size_t> planes, size_t bitsPerDot, Area area,
             size_t areaBytes)
{
    size_t dots = 0;
    for (size_t group = 0; group + bitsPerDot <= planes.size(); group += bitsPerDot) {
        for (size_t r = 0; r < page.rowCount; ++r)
            for (size_t i = area * areaBytes; i < (area + 1) * areaBytes; ++i) {
                BYTE bits = 0;
                for (size_t k = 0; k < bitsPerDot; ++k) {
                    const size_t p = planes[group + k];
                    if (p < page.planes.size() && r < page.planes[p].rows.size() && i < page.planes[p].rows[r].size())
                        bits = static_cast<BYTE>(bits | page.planes[p].rows[r][i]);
                }
                dots += static_cast<size_t>(std::popcount(bits));
            }
    }
    return dots;
}

TEST_P(PlaneOutput, EachAreaInksOnlyItsOwnPlanes)
{
    const PlaneRows rows = RowsOf(page_.printMode, factor_);
    const qx::test::DecodedPage page = PrintAndDecode(rows);
    ASSERT_EQ(page.planes.size(), rows.widths.size());
    const size_t blackBytes = kAreaWidth * factor_ / 8;
    constexpr size_t kColourBytes = kAreaWidth / 8;
    const size_t blackBits = BitsPerDot(page_.printMode.planes[0].wFormat);
    const size_t colourBits = BitsPerDot(page_.printMode.planes[1].wFormat);
    struct Expectation {
        Area area;
        bool black, cyan, magenta, yellow;
    };
    const Expectation expectations[] = {
        {kWhite, false, false, false, false},      {kColourBlack, true, false, false, false},
        {kRed, false, false, true, true},          {kCyan, false, true, false, false},
        {kBandBlack, true, false, false, false},
    };
    for (const Expectation& e : expectations) {
        SCOPED_TRACE(testing::Message() << "area " << e.area);
        EXPECT_EQ(InkIn(page, rows.black, blackBits, e.area, blackBytes) != 0, e.black);
        EXPECT_EQ(InkIn(page, rows.cyan, colourBits, e.area, kColourBytes) != 0, e.cyan);
        EXPECT_EQ(InkIn(page, rows.magenta, colourBits, e.area, kColourBytes) != 0, e.magenta);
        EXPECT_EQ(InkIn(page, rows.yellow, colourBits, e.area, kColourBytes) != 0, e.yellow);
    }
    // A solid black area has ink at every dot of the black plane, at every black row.
    const size_t solid = rows.black.size() / blackBits * kColourRows * blackBytes * 8;
    EXPECT_EQ(InkIn(page, rows.black, blackBits, kBandBlack, blackBytes), solid);
    EXPECT_EQ(InkIn(page, rows.black, blackBits, kColourBlack, blackBytes), solid);
}

INSTANTIATE_TEST_SUITE_P(Qualities, PlaneOutput, ::testing::Values(WORD{0}, WORD{1}, WORD{2}));

} // namespace

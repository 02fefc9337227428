// A page whose width ends part-way through a byte of dots, through the virtual printer, the
// render pipeline, the halftoning library and the encapsulator, decoded back per plane row:
// the dots of a row stay in that row.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/vp_cap.h"
#include "tests/e2e/e2e_job.h"
#include "tests/support/pcl_job_decoder.h"

namespace {

using namespace qx::engine::test;
using qx::e2e::BitsPerDot;

// 20 colour pixels: rows of two whole bytes at the colour resolution, an even length, and
// four pixels over. The mark covers the second byte and the four pixels over it.
constexpr WORD kColourWidth = 20;
constexpr WORD kColourRows = 8;
constexpr WORD kMarkFrom = 8;
constexpr WORD kPlainPaper = 0x0400;
constexpr WORD kGrey = 1;
constexpr WORD kColour = 2;
constexpr WORD kPlainPageKind = 10;
constexpr WORD kBlackOnlySelector = 21;
// The filter mode a media of page flag 0x08 takes when "OptimizedKF" is 0.
constexpr DWORD kMergeBeforeFilter = 2;

struct RowEndCase {
    std::string name;
    WORD quality;
    WORD colour;
    std::array<BYTE, 3> mark;
    WORD planes;
    DWORD filterMode = 0;
};

void PrintTo(const RowEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class RowEnd : public ::testing::TestWithParam<RowEndCase>, protected qx::e2e::PageJob {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UsePrinter(u"E2E QX7", kQx7Model));
        JobRecord job = qx::e2e::NeutralJob(GetParam().quality, kPlainPaper);
        job.fields.wColor = GetParam().colour;
        ASSERT_NO_FATAL_FAILURE(OpenPageJob(job, u"row end"));
        if (GetParam().colour == kGrey) {
            // A grey page without colour takes the print mode of black alone, as page set-up
            // chooses it.
            VPCapabilities* caps = nullptr;
            ASSERT_GE(VPCapabilities::VPCapGetPointer(caps, *printer_), 0);
            ASSERT_GE(caps->GetPrintMode(&page_.printMode, page_.abPrivate.wMediaId, kPlainPageKind,
                                         page_.abPrivate.wQuality, kBlackOnlySelector, 0),
                      0);
        }
        const PrintMode& mode = page_.printMode;
        ASSERT_EQ(mode.wPlaneCount, GetParam().planes);
        ASSERT_EQ(mode.wBandFormat, 64);
        page_.printMode.dwBlackFilterMode = GetParam().filterMode;
        blackRes_ = mode.wBlackXRes;
        colourRes_ = mode.wColourXRes;
        factor_ = blackRes_ / colourRes_;
        ASSERT_GE(factor_, 1u);
        ASSERT_NO_FATAL_FAILURE(CreateBands(kColourWidth, kColourRows, factor_));
        for (WORD r = 0; r < kColourRows; ++r) {
            colour_.SelectRow(r);
            for (WORD x = 0; x < kColourWidth; ++x)
                for (BYTE c = 0; c < 3; ++c)
                    colour_.GetRow(c)[x] = x >= kMarkFrom ? GetParam().mark[c] : BYTE{255};
        }
    }

    void TearDown() override { CloseJob(); }

    qx::test::DecodedJob PrintAndDecode(const std::vector<size_t>& widths)
    {
        return qx::test::DecodeJob(PrintBandsAsPage(colourRes_, blackRes_), widths);
    }

    WORD blackRes_ = 0;
    WORD colourRes_ = 0;
    size_t factor_ = 1;
};

TEST_P(RowEnd, TheDotsPastTheLastWholeByteLeaveTheOtherRowsBlank)
{
    // Every plane row holds the page's whole bytes of dots at its resolution, the black
    // plane's bit rows first; the decoder refuses a row that would run past them.
    const PrintMode& mode = page_.printMode;
    const size_t blackRows = BitsPerDot(mode.planes[0].wFormat) * factor_;
    std::vector<size_t> widths(blackRows, kColourWidth * factor_ / 8);
    widths.push_back(kColourWidth / 8);
    const qx::test::DecodedJob job = PrintAndDecode(widths);
    ASSERT_EQ(job.pages.size(), 1u);
    const qx::test::DecodedPage& page = job.pages[0];
    ASSERT_GT(page.rowCount, 0u);
    size_t marked = 0;
    for (size_t p = 0; p < page.planes.size(); ++p)
        for (size_t r = 0; r < page.planes[p].rows.size(); ++r) {
            const std::vector<uint8_t>& row = page.planes[p].rows[r];
            const size_t markByte = kMarkFrom * (p < blackRows ? factor_ : 1) / 8;
            for (size_t i = 0; i < row.size(); ++i) {
                if (i < markByte)
                    EXPECT_EQ(row[i], 0) << "plane row " << p << ", row " << r << ", byte " << i;
                else
                    marked += static_cast<size_t>(std::popcount(row[i]));
            }
        }
    EXPECT_GT(marked, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, RowEnd,
    ::testing::Values(RowEndCase{"GreyInOnePlaneOfTwoBitRows", 1, kGrey, {64, 64, 64}, 1},
                      RowEndCase{"ColourOfTwoBitRowsUnderFineBlack", 0, kColour, {0, 255, 255}, 4},
                      RowEndCase{"ColourThroughTheBlackFilter", 0, kColour, {0, 255, 255}, 4, kMergeBeforeFilter}),
    [](const auto& info) { return info.param.name; });

} // namespace

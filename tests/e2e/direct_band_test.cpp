// Bands already in the printer's form take the direct path: no halftoning, each row block
// sent as the band holds it. The print mode of the page is set to each direct layout (the
// shipped data reach none of them); the job's raster rows are read back and compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "inc/virtual_printer.h"
#include "tests/e2e/e2e_job.h"

namespace {

using namespace qx::engine::test;

constexpr WORD kWidth = 64;
constexpr WORD kRows = 4;
constexpr size_t kColourBytes = kWidth / 8;

class DirectBand : public ::testing::Test, protected qx::e2e::PageJob {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UsePrinter(u"E2E QX7", kQx7Model));
        ASSERT_NO_FATAL_FAILURE(OpenPageJob(PlainJob(), u"direct"));
    }
    void TearDown() override
    {
        band_.Free();
        CloseJob();
    }

    // A print mode with the black plane (format `black`, 0: none) and `colourPlanes` colour
    // planes of format `colour` at the band's own resolution, so the band needs no halftoning.
    void UseMode(WORD black, WORD colour, WORD blackYRes, WORD colourPlanes = 1)
    {
        PrintMode& mode = page_.printMode;
        WORD p = 0;
        if (black != 0)
            mode.planes[p++] = {0, 300, blackYRes, black};
        for (WORD c = 0; c < colourPlanes; ++c)
            mode.planes[p++] = {static_cast<DWORD>(2 + 2 * c), 300, 300, colour};
        mode.wPlaneCount = p;
        mode.wBandFormat = colour;
        mode.wBlackPrimary = 0;
        mode.wColourXRes = mode.wColourYRes = 300;
        mode.wBlackXRes = 300;
        mode.wBlackYRes = blackYRes;
        mode.dwFlags = 0;
        mode.dwBlackFilterMode = 0;
    }

    void MakeBands(BYTE planes, WORD blackRows)
    {
        int32_t status = 0;
        band_.Create(&dc_, kWidth * 8 / 8, kRows, planes, 1, 0, &status, 0xFF, 1);
        ASSERT_EQ(status, 0);
        black_.Create(&dc_, kWidth, blackRows, 1, 1, 0, &status, 0xFF, 1);
        ASSERT_EQ(status, 0);
    }

    // Prints the page of the two bands; the decoded rows of the page for these row widths.
    qx::test::DecodedPage Print(BITMAP_OBJ* black, const std::vector<size_t>& widths, int32_t expected = 0)
    {
        VirtualPrinter* vp = dc_.pVirtualPrinter;
        DWORD token = 0;
        EXPECT_EQ(vp->StartJob(&dc_, &token), 0);
        dc_.pColourBand = &band_;
        dc_.pBlackBand = black;
        SHORT next = 0;
        SHORT next2 = 0;
        const WORD blackY = page_.printMode.wBlackYRes;
        EXPECT_GE(vp->StartPage(&dc_, &page_, blackY, blackY, blackY), 0);
        EXPECT_GE(vp->TopOfPage(&dc_, &page_), 0);
        EXPECT_GE(vp->SetGraphicsMode(&dc_, &page_, &band_, 300, 300, black, 300, blackY), 0);
        EXPECT_EQ(vp->ReceiveBitmaps(&dc_, &page_, 0, 0, &band_, 300, 300, nullptr, 0, 0, black, 300, blackY, &next,
                                     &next2),
                  expected);
        EXPECT_EQ(next, kRows);
        EXPECT_GE(vp->EndPage(&dc_), 0);
        EXPECT_EQ(vp->EndJob(&dc_, token), 0);
        return qx::e2e::FirstPage(spool_.Finish(), widths);
    }

    static std::vector<BYTE> Row(const qx::test::DecodedPage& page, size_t plane, size_t row)
    {
        if (plane >= page.planes.size() || row >= page.planes[plane].rows.size())
            return {};
        std::vector<BYTE> bytes = page.planes[plane].rows[row];
        return bytes;
    }

    BITMAP_OBJ band_;
};

// Black format 1 over colour format 2: per colour row the two black rows (1 for ink, sent as
// they are) and the colour row, in one block of three.
TEST_F(DirectBand, BlackOverTwoBitColourGoesAsBlocksOfThreeRows)
{
    UseMode(1, 2, 600);
    ASSERT_NO_FATAL_FAILURE(MakeBands(1, 2 * kRows));
    band_.Fill(0xFF);
    black_.Fill(0);
    black_.SelectRow(2);
    black_.GetRow(0)[1] = 0xF0; // colour row 1, first black row
    band_.SelectRow(1);
    band_.GetRow(0)[3] = 0x0F;
    const auto page = Print(&black_, {kColourBytes, kColourBytes, kColourBytes});
    ASSERT_EQ(page.planes.size(), 3u);
    EXPECT_EQ(Row(page, 0, 1), (std::vector<BYTE>{0, 0xF0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Row(page, 1, 1), std::vector<BYTE>(kColourBytes, 0));
    EXPECT_EQ(Row(page, 2, 1), (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// Colour format 1 (three 1-bit planes, 0 for ink) without black (no black plane, and no
// separation, so no masks): C, M and Y inverted into ink.
TEST_F(DirectBand, PlanarColourWithoutBlackGoesAsCyanMagentaYellow)
{
    UseMode(0, 1, 300, 3);
    page_.printMode.dwFlags = 0x20000;
    ASSERT_NO_FATAL_FAILURE(MakeBands(3, kRows));
    band_.Fill(0xFF);
    band_.SelectRow(2);
    band_.GetRow(0)[0] = 0x7F;
    band_.GetRow(2)[7] = 0xFE;
    const auto page = Print(nullptr, {kColourBytes, kColourBytes, kColourBytes});
    ASSERT_EQ(page.planes.size(), 3u);
    EXPECT_EQ(Row(page, 0, 2), (std::vector<BYTE>{0x80, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Row(page, 1, 2), std::vector<BYTE>(kColourBytes, 0));
    EXPECT_EQ(Row(page, 2, 2), (std::vector<BYTE>{0, 0, 0, 0, 0, 0, 0, 0x01}));
}

// Colour format 1 with black format 1: K (from the black band, inverted, and the black the
// colour planes held: dots inked in all three move to K) then C, M and Y.
TEST_F(DirectBand, PlanarColourWithBlackPutsTheBlackRowFirst)
{
    UseMode(1, 1, 300, 3);
    ASSERT_NO_FATAL_FAILURE(MakeBands(3, kRows));
    band_.Fill(0xFF);
    black_.Fill(0xFF);
    black_.SelectRow(1);
    black_.GetRow(0)[4] = 0x00;
    band_.SelectRow(1);
    band_.GetRow(1)[5] = 0xF0;
    for (BYTE p = 0; p < 3; ++p)
        band_.GetRow(p)[6] = 0x3C;
    const auto page = Print(&black_, {kColourBytes, kColourBytes, kColourBytes, kColourBytes});
    ASSERT_EQ(page.planes.size(), 4u);
    EXPECT_EQ(Row(page, 0, 1), (std::vector<BYTE>{0, 0, 0, 0, 0xFF, 0, 0xC3, 0}));
    EXPECT_EQ(Row(page, 1, 1), std::vector<BYTE>(kColourBytes, 0));
    EXPECT_EQ(Row(page, 2, 1), (std::vector<BYTE>{0, 0, 0, 0, 0, 0x0F, 0, 0}));
    EXPECT_EQ(Row(page, 3, 1), std::vector<BYTE>(kColourBytes, 0));
}

// Colour format 2 alone: each row as the band holds it.
TEST_F(DirectBand, TwoBitColourAloneGoesRowByRowAsItIs)
{
    UseMode(0, 2, 300);
    ASSERT_NO_FATAL_FAILURE(MakeBands(1, kRows));
    band_.Fill(0xFF);
    band_.SelectRow(3);
    band_.GetRow(0)[2] = 0x3C;
    const auto page = Print(nullptr, {kColourBytes});
    ASSERT_EQ(page.planes.size(), 1u);
    EXPECT_EQ(Row(page, 0, 3), (std::vector<BYTE>{0xFF, 0xFF, 0x3C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// Formats the direct path has no form for fail the band.
TEST_F(DirectBand, FormatsWithoutADirectFormFail)
{
    UseMode(1, 3, 300);
    ASSERT_NO_FATAL_FAILURE(MakeBands(1, kRows));
    Print(&black_, {kColourBytes}, -1500);
}

} // namespace

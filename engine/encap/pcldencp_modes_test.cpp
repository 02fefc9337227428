/*
 * Checks the exact bytes of the raster part of a page: black-only areas, compression changes,
 * method 9 rows and the quality escape. The fixture runs a job up to BeginRaster and puts a marker
 * into the output just before it; each test sends its rows, and EndPageAndJob returns what came
 * after the marker. The tests compare only the beginning of that text, since the end of the job
 * follows it. Tests with several cases call NextJob before they start another.
 */
#include <gtest/gtest.h>

#include "engine/encap/encap_test_fixture.h"

namespace {

using namespace qx::encap::test;

// Configure Raster Data of one 300 x 300 dpi one-bit plane, component by component: x and y
// big-endian, 00, level code 2.
const std::string kPlane300 = "\x01\x2C\x01\x2C\x00\x02"s;
// The length before W counts the two leading bytes and six for each plane: 2 + 4 * 6 = 26 here, 2
// + 6 = 8 for black alone.
const std::string kFourPlaneCrd = "\033*g26W\x02\x04"s + kPlane300 + kPlane300 + kPlane300 + kPlane300;
const std::string kBlackPlaneCrd = "\033*g8W\x02\x01"s + kPlane300;
const std::string kRasterStart = "\033*r1A\033*b9M";
const std::string kRasterEnd = "\033*rC";

class RasterModes : public EncapsulatorJob {
protected:
    void SetUp() override
    {
        EncapsulatorJob::SetUp();
        AddDeviceFlags(0);
    }

    void BeginPage(PUBLICPAGEDATA& page)
    {
        dc_.pPageData = &page;
        ASSERT_EQ(encap_->StartJob(&dc_), 0);
        ASSERT_EQ(encap_->StartPageLog(&dc_, &page), 0);
        ASSERT_EQ(encap_->StartPage(&dc_, &page, 0, 0, 300), 0);
        ASSERT_EQ(encap_->TopOfPage(&dc_, &page), 0);
        // Four planes are always described, but the count comes from the page, so a one-plane page
        // uses only the first.
        RASTERMODE mode{page.printMode.wPlaneCount, {{300, 300, 1}, {300, 300, 1}, {300, 300, 1}, {300, 300, 1}}};
        flagged_->Mark(&dc_, "[[raster]]");
        ASSERT_EQ(encap_->BeginRaster(&dc_, &page, &mode, 0), 0);
    }

    std::string EndPageAndJob()
    {
        EXPECT_EQ(encap_->EndPage(&dc_), 0);
        EXPECT_EQ(encap_->EndJob(&dc_, 0), 0);
        const std::string job = FinishJob();
        const size_t from = job.find("[[raster]]");
        // The marker is ten characters long. Without it the result is empty, so the comparison
        // fails instead of substr throwing.
        return from == std::string::npos ? std::string{} : job.substr(from + 10);
    }
};

TEST_P(RasterModes, ABlackOnlyAreaRestartsTheRasterWithTheBlackPlaneAloneAndBack)
{
    struct Case {
        DWORD blackFilterMode;
        bool followed;
    };
    // With filter mode 0 the black area restarts the raster; with mode 2 the same area is ignored
    // and all rows keep four planes.
    for (const Case c : {Case{0, true}, Case{2, false}}) {
        SCOPED_TRACE(c.blackFilterMode);
        AddDeviceFlags(0x40);
        PUBLICPAGEDATA page = A4Page(1, 4);
        page.printMode.dwBlackFilterMode = c.blackFilterMode;
        BeginPage(page);
        // The end is exclusive: 3 to 5 covers rows 3 and 4, with rows counted from 1.
        flagged_->SetKArea(3, 5);
        for (BYTE r = 1; r <= 6; ++r) {
            // The row number is also the ink byte, so each row differs from its seed and shows in
            // the output which row it is.
            SendRasterRow({r, 0, 0, 0}, kRowBytes300);
        }
        const std::string raster = EndPageAndJob();
        // Each row: plane 0 a one-byte literal at offset 0, the colour planes empty. Inside
        // the area (rows 3 and 4) the colour planes are dropped and plane 0 ends the row.
        const auto row = [](BYTE r) { return "2v\x00"s + static_cast<char>(r) + "0v0v0w"; };
        const auto blackRow = [](BYTE r) { return "2w\x00"s + static_cast<char>(r); };
        const std::string full = kFourPlaneCrd + kRasterStart;
        std::string expected = full + "\033*b" + row(1) + row(2);
        if (c.followed) {
            // Each change closes the group with 0Y, ends the raster, configures the new planes and
            // starts again: once before row 3, once before row 5.
            expected += "0Y" + kRasterEnd + kBlackPlaneCrd + kRasterStart + "\033*b" + blackRow(3) + blackRow(4) +
                        "0Y" + kRasterEnd + full + "\033*b";
        } else {
            expected += row(3) + row(4);
        }
        expected += row(5) + row(6) + "0Y" + kRasterEnd + "\x0C";
        EXPECT_EQ(raster.substr(0, expected.size()), expected);
        NextJob();
    }
}

// Four equal rows are sent, so whether a row comes out whole or empty tells whether its seed was
// cleared just before.
TEST_P(RasterModes, EnteringABlackAreaByHandClearsTheSeedRowsOnBothSides)
{
    PUBLICPAGEDATA page = A4Page(1, 1);
    BeginPage(page);
    ASSERT_EQ(flagged_->SetBlackAreaMode(&dc_, 0), 0);
    SendRasterRow({0xAA}, kRowBytes300);
    SendRasterRow({0xAA}, kRowBytes300);
    ASSERT_EQ(flagged_->SetBlackAreaMode(&dc_, 0), 0);
    SendRasterRow({0xAA}, kRowBytes300);
    ASSERT_EQ(flagged_->SetBlackAreaMode(&dc_, 1), 0);
    SendRasterRow({0xAA}, kRowBytes300);
    // The same row again is empty against its seed, and whole again after the seeds are cleared.
    const std::string expected = "\033*g8W\x02\x01"s + kPlane300 + kRasterStart +
                                 "\033*b0Y" + "\033*b" + "2w\x00\xAA"s + "0w" + "0y" + "2w\x00\xAA"s + "0w" + "0Y";
    // The third row is whole again after the 0y of the second switch to 0. The switch to 1 sends
    // nothing, and the fourth row stays empty against its seed.
    EXPECT_EQ(EndPageAndJob().substr(0, expected.size()), expected);
}

TEST_P(RasterModes, CompressionModeAndMethod9RowsInsideAndOutsideTheGroup)
{
    PUBLICPAGEDATA page = A4Page(1, 1);
    BeginPage(page);
    std::vector<BYTE> row(kRowBytes300);
    row[0] = 0x5A;
    ASSERT_EQ(encap_->SetCompressionMode(&dc_, 3), 0);
    SendRasterRow({0x11}, kRowBytes300);
    ASSERT_EQ(encap_->SetCompressionMode(&dc_, 9), 0);
    // The last argument says whether the plane ends the row: 0 gives a v, 1 a w. The second call
    // repeats the same bytes, so it is empty against its seed.
    ASSERT_EQ(encap_->SendMode9Row(&dc_, row.data(), static_cast<int>(row.size()), 0, 0), 0);
    ASSERT_EQ(encap_->SendMode9Row(&dc_, row.data(), static_cast<int>(row.size()), 0, 1), 0);
    // One byte more than the row holds is refused with -4, and nothing of it may appear in the
    // expected text.
    EXPECT_EQ(encap_->SendMode9Row(&dc_, row.data(), static_cast<int>(kRowBytes300 + 1), 0, 1), -4);
    // Outside the group the mode change is a sequence of its own, closed by a capital M; inside it
    // is a bare 9m, as a small letter keeps the sequence open.
    const std::string expected = "\033*g8W\x02\x01"s + kPlane300 + kRasterStart + "\033*b3M" + "\033*b2w\x00\x11"s +
                                 "9m" + "2v\x00\x5A"s + "0w" + "0Y";
    EXPECT_EQ(EndPageAndJob().substr(0, expected.size()), expected);
}

TEST_P(RasterModes, ThePrintModesQualityEscapeSelectorPicksARowBeforeTheRasterStarts)
{
    struct Case {
        DWORD selector;
        std::string row;
    };
    // Selectors 1 to 4 pick rows 70 to 73, 0 sends no row, and 9, outside that range, falls back
    // to row 70.
    const Case cases[] = {{0, ""}, {1, "<70>"}, {2, "<71>"}, {3, "<72>"}, {4, "<73>"}, {9, "<70>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        for (WORD row = 70; row <= 73; ++row) {
            // Each row is replaced by its own number in brackets, so the output names the row that
            // was picked.
            flagged_->SetEscapeRow(row, "<" + std::to_string(row) + ">");
        }
        PUBLICPAGEDATA page = A4Page(1, 1);
        page.printMode.dwQualityEscape = c.selector;
        BeginPage(page);
        const std::string expected = "\033*g8W\x02\x01"s + kPlane300 + c.row + kRasterStart;
        EXPECT_EQ(EndPageAndJob().substr(0, expected.size()), expected);
        NextJob();
    }
}

INSTANTIATE_TEST_SUITE_P(Models, RasterModes, ::testing::Values(kQx7Model, kQx5Model));

} // namespace

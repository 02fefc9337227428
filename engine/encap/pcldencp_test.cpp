/*
 * Drives an encapsulator through whole print jobs and checks the byte stream it leaves behind. A
 * page goes through StartJob, StartPageLog, StartPage and BeginRaster before its rows, then
 * EndPage, and EndJob comes before FinishJob hands over the bytes. Some expectations look for
 * exact command sequences, which pins down the row compression and the vertical moves, while
 * others decode the bytes back to pages and planes. Both suites run for two models.
 */
#include "engine/encap/encap_test_fixture.h"

namespace {

using namespace qx::encap::test;

TEST_P(EncapsulatorJob, AnEmptyJobIsTheHeaderAndTheTrailerWithASafeJobName)
{
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    EXPECT_EQ(FinishJob(), JobHeader() + JobTrailer());
}

TEST_P(EncapsulatorJob, BlankRowsUnderMethod9BecomeOneEmptyRowAndAMove)
{
    PUBLICPAGEDATA page{};
    page.abPrivate.wQuality = 1;
    page.abPrivate.wMediaId = 0x0C00;
    page.wPaperSize = 9;
    page.wSource = 7;
    page.printMode.wPlaneCount = 1;
    page.printMode.planes[0] = {2, 300, 300, 1};
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    ASSERT_EQ(encap_->StartPageLog(&dc_, &page), 0);
    ASSERT_EQ(encap_->StartPage(&dc_, &page, 0, 0, 300), 0);
    RASTERMODE mode{1, {{300, 300, 1}}};
    ASSERT_EQ(encap_->BeginRaster(&dc_, &page, &mode, 0), 0);

    BYTE row[488]{};
    const auto sendRow = [&](bool blank) {
        // StartRowBlock gets the address of last and the loop below reads it back, so the planes
        // sent follow what the call left there. If it is still -1, no plane is sent for the row.
        SHORT last = blank ? -1 : 0;
        ASSERT_EQ(encap_->StartRowBlock(&dc_, 1, 1, &last, 0), 0);
        for (SHORT p = 0; p <= last; ++p) {
            // The buffer is shared by all rows, so it is refilled before each send and nothing
            // from an earlier row can reach the next one.
            std::memset(row, 0, sizeof row);
            if (!blank) {
                row[0] = 0xAA;
            }
            ASSERT_EQ(encap_->SendPlaneRow(&dc_, row, sizeof row, blank ? 0 : 1, static_cast<WORD>(p)), 0);
        }
    };
    sendRow(false);
    for (int i = 0; i < 5; ++i) {
        sendRow(true);
    }
    sendRow(false);
    ASSERT_EQ(encap_->EndPage(&dc_), 0);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);

    const std::string job = FinishJob();
    // Data row: a literal of one byte at offset 0. First blank row, against the data row as
    // seed: a repeat of 488 zero bytes at offset 0 (count 31 plus the extension 455 = 255 + 200).
    // The four other blank rows are one move, after which the seeds are zero again.
    const std::string blankRow = "4w\x9F\xFF\xC8\x00"s;
    // The strings with a zero byte need the s suffix, since a plain literal would end at that
    // byte. Lower-case w and y keep the one escape sequence open and the final upper-case Y closes
    // it. In the blank row 31 + 255 + 200 = 486 is two less than the 488 bytes repeated.
    const std::string rows = "\033*b9M\033*b"s + "2w\x00\xAA"s + blankRow + "4y" + "2w\x00\xAA"s + "0Y\033*rC\x0C";
    EXPECT_NE(job.find(rows), std::string::npos) << ::testing::PrintToString(job.substr(1200));
    EXPECT_EQ(job.substr(job.size() - JobTrailer().size()), JobTrailer());
}

TEST_P(EncapsulatorJob, AnAbortedJobEndsWithZerosResetAndUniversalExit)
{
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    ASSERT_EQ(encap_->EndJob(&dc_, 1), 0);
    // The whole stream is compared, so an end-of-job line after the exit would fail here as well.
    EXPECT_EQ(FinishJob(), JobHeader() + std::string(1200, '\0') + "\033E\033%-12345X");
}

TEST_P(EncapsulatorJob, PageSetUpForEachQualityIsTheOrientationTheQualityRowAndTheUnit)
{
    struct Case {
        WORD quality;
        WORD qualityRow;
        std::string modeCommand;
    };
    // The expected quality row falls as the quality rises: 76, 75, 74. Only quality 1 has a mode
    // command, whose 5W announces the five bytes after it.
    const Case cases[] = {
        {0, 76, ""},
        {1, 75, "\033*o5W\x07\x08\x00\x00\x02"s},
        {2, 74, ""},
    };
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    for (const Case& c : cases) {
        PUBLICPAGEDATA page = A4Page(c.quality, 1);
        PrintPage(page, {{0x80}}, kRowBytes300);
    }
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    const std::string job = FinishJob();
    const std::string raster = EscapeRow(77) + "\033*b9M";
    // The literal is split before "0Y" because a hex escape takes every hex digit that follows, so
    // \x80 and 0 would run together.
    const std::string rowAndPageEnd = "\033*b2w\x00\x80"s + "0Y" + EscapeRow(78) + EscapeRow(6);
    size_t from = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        // The parts are searched as one unbroken string, so a mode command sent for quality 0 or 2
        // would break the match.
        const std::string setUp = EscapeRow(79) + c.modeCommand + EscapeRow(c.qualityRow) + "\033&u300D";
        const size_t at = job.find(setUp, from);
        ASSERT_NE(at, std::string::npos) << ::testing::PrintToString(job.substr(from));
        const size_t rasterAt = job.find(raster + rowAndPageEnd, at);
        ASSERT_NE(rasterAt, std::string::npos) << ::testing::PrintToString(job.substr(at));
        // The next search starts at this page's raster, past its set-up, so the three pages must
        // appear in the order they were printed.
        from = rasterAt;
    }
}

// Adds a round trip to the job fixture: pages with four planes are printed, decoded and compared
// plane by plane.
class EncapsulatorPages : public EncapsulatorJob {
protected:
    void PrintAndDecode(int pages)
    {
        ASSERT_EQ(encap_->StartJob(&dc_), 0);
        for (int i = 0; i < pages; ++i) {
            PUBLICPAGEDATA page = A4Page(1, 4);
            // Each inner list is one row with a byte per plane. The two blank rows in the middle
            // make the page cross a blank run before ink returns in other planes.
            PrintPage(page, {{0x11, 0, 0, 0x44}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0x22, 0x33, 0}}, kRowBytes300);
        }
        ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
        const std::string bytes = FinishJob();
        EXPECT_EQ(bytes.substr(0, JobHeader().size()), JobHeader());
        EXPECT_EQ(bytes.substr(bytes.size() - JobTrailer().size()), JobTrailer());

        const auto job = Decode(bytes, kRowBytes300);
        // The "@PJL SET X1" text must stay inside the quoted name. As a line of its own it would
        // make a fourth entry and fail the comparison.
        EXPECT_EQ(job.pjlLines, (std::vector<std::string>{"@PJL JOB NAME=\"Report Q3@PJL SET X1\"",
                                                          "@PJL ENTER LANGUAGE=PCL3GUI", "@PJL EOJ"}));
        ASSERT_EQ(job.pages.size(), static_cast<size_t>(pages));
        // The same ink as the printed rows, but indexed by plane and then row: 0x44 is the fourth
        // byte of row 0, so it stands at ink[3][0].
        const BYTE ink[4][4] = {{0x11, 0, 0, 0}, {0, 0, 0, 0x22}, {0, 0, 0, 0x33}, {0x44, 0, 0, 0}};
        for (const auto& page : job.pages) {
            // The counts are fatal assertions because the loops below index planes and rows
            // without checking. All four rows must be there, the blank ones included.
            ASSERT_EQ(page.rowCount, 4u);
            ASSERT_EQ(page.planes.size(), 4u);
            for (size_t p = 0; p < 4; ++p) {
                for (size_t r = 0; r < 4; ++r) {
                    // The full row width is compared, so stray ink after the first byte fails too.
                    std::vector<uint8_t> expected(kRowBytes300);
                    expected[0] = ink[p][r];
                    EXPECT_EQ(page.planes[p].rows[r], expected) << "plane " << p << " row " << r;
                }
            }
        }
    }
};

TEST_P(EncapsulatorPages, OneA4PageDecodesToItsInkPerPlane) { PrintAndDecode(1); }

TEST_P(EncapsulatorPages, TwoA4PagesDecodeToTheirInkPerPlane) { PrintAndDecode(2); }

TEST_P(EncapsulatorJob, TheFirstBlankRowIsSentAgainstEachSeedAndTheRestBecomeOneMove)
{
    PUBLICPAGEDATA page = A4Page(1, 4);
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    std::vector<std::vector<BYTE>> rows{{0xAA, 0, 0, 0}};
    // Resizing to 6 adds five blank rows after the data row, and the push makes seven: data, five
    // blank, data.
    rows.resize(6, {0, 0, 0, 0});
    rows.push_back({0xAA, 0, 0, 0});
    PrintPage(page, rows, kRowBytes300);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    const std::string job = FinishJob();
    // Plane 0 clears its data byte with one repeat of 488 zeros (count 31 + 255 + 200); the
    // colour planes' seeds are zero, so their rows are empty.
    const std::string dataRow = "2v\x00\xAA"s + "0v0v0w";
    const std::string firstBlank = "4v\x9F\xFF\xC8\x00"s + "0v0v0w";
    EXPECT_NE(job.find("\033*b" + dataRow + firstBlank + "4y" + dataRow + "0Y"), std::string::npos)
        << ::testing::PrintToString(job.substr(1200));
    const auto decoded = Decode(job, kRowBytes300);
    ASSERT_EQ(decoded.pages.size(), 1u);
    // One data row, one blank row sent as data, four rows moved over and one data row make 7, so
    // the last ink is in row 6.
    EXPECT_EQ(decoded.pages[0].rowCount, 7u);
    EXPECT_EQ(decoded.pages[0].planes[0].rows[6][0], 0xAA);
    EXPECT_EQ(decoded.pages[0].planes[0].rows[1], std::vector<uint8_t>(kRowBytes300));
}

TEST_P(EncapsulatorJob, AStandAloneBlankBandIsAMove)
{
    PUBLICPAGEDATA page = A4Page(1, 1);
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    ASSERT_EQ(encap_->StartPageLog(&dc_, &page), 0);
    ASSERT_EQ(encap_->StartPage(&dc_, &page, 0, 0, 300), 0);
    RASTERMODE mode{1, {{300, 300, 1}}};
    ASSERT_EQ(encap_->BeginRaster(&dc_, &page, &mode, 0), 0);
    SendRasterRow({0x0F}, kRowBytes300);
    // The distance is given in 2400ths of an inch: 2400 * 12 / 300 = 96, which is 12 rows at 300
    // per inch and shows up as "12y" below.
    ASSERT_EQ(encap_->MoveVertical(&dc_, 2400 * 12 / 300), 0);
    SendRasterRow({0x0F}, kRowBytes300);
    ASSERT_EQ(encap_->EndPage(&dc_), 0);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    const std::string job = FinishJob();
    // Both rows hold the same byte, yet the second is again a full literal. Had the seed row
    // outlived the move, the second row would have come out empty.
    EXPECT_NE(job.find("\033*b2w\x00\x0F"s + "12y" + "2w\x00\x0F"s + "0Y"), std::string::npos)
        << ::testing::PrintToString(job.substr(1200));
    const auto decoded = Decode(job, kRowBytes300);
    ASSERT_EQ(decoded.pages.size(), 1u);
    // 1 + 12 + 1 rows, so the second inked row has index 13.
    EXPECT_EQ(decoded.pages[0].rowCount, 14u);
    EXPECT_EQ(decoded.pages[0].planes[0].rows[13][0], 0x0F);
}

// A failed universal exit is the job's result even when the end-of-job command after it goes
// out. The exit row is made longer than the path's buffer so it is written on its own; the
// spooler call after the flush of the reset fails.
TEST_P(EncapsulatorJob, TheTrailerReportsItsFirstFailedWrite)
{
    AddDeviceFlags(0);
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    // The row is replaced after StartJob, so the long text affects the end of the job and not its
    // header.
    flagged_->SetEscapeRow(1, std::string(20000, 'U'));
    qx::spool::SetWriteBehaviourForTests({.failCall = 2, .failError = ERROR_WRITE_FAULT});
    EXPECT_EQ(encap_->EndJob(&dc_, 0), -6);
    // The write behaviour is set through a free function, not on the fixture, so it is put back
    // before anything else is written.
    qx::spool::SetWriteBehaviourForTests({});
    EXPECT_NE(FinishJob().find("@PJL EOJ"), std::string::npos) << "the end-of-job command still goes out";
}

// A page whose row resolution is 0 ends a blank run without a move instead of dividing by it.
TEST_P(EncapsulatorJob, ABlankRunAtRowResolutionZeroEndsWithoutAMove)
{
    PUBLICPAGEDATA page = A4Page(1, 1);
    page.printMode.wPlaneCount = 1;
    page.printMode.planes[0] = {2, 300, 300, 1};
    page.xDeviceRes = page.yDeviceRes = 0;
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    ASSERT_EQ(encap_->StartPageLog(&dc_, &page), 0);
    // The resolution passed here is 0 too, matching the page, where the other tests pass 300.
    ASSERT_EQ(encap_->StartPage(&dc_, &page, 0, 0, 0), 0);
    RASTERMODE mode{1, {{300, 300, 1}}};
    ASSERT_EQ(encap_->BeginRaster(&dc_, &page, &mode, 0), 0);
    BYTE row[488]{};
    // Three blank rows build up a run and the request for plane 0 ends it, which is the point
    // where the length of the move would be worked out. The row bytes are zero throughout, as only
    // the return values matter here.
    for (const SHORT requested : {SHORT{-1}, SHORT{-1}, SHORT{-1}, SHORT{0}}) {
        SHORT last = requested;
        ASSERT_EQ(encap_->StartRowBlock(&dc_, 1, 1, &last, 0), 0);
        for (SHORT p = 0; p <= last; ++p)
            ASSERT_EQ(encap_->SendPlaneRow(&dc_, row, sizeof row, 0, static_cast<WORD>(p)), 0);
    }
    ASSERT_EQ(encap_->EndPage(&dc_), 0);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Models, EncapsulatorJob, ::testing::Values(kQx7Model, kQx5Model));
// The derived fixture needs its own instantiation, because the one for EncapsulatorJob does not
// cover its tests.
INSTANTIATE_TEST_SUITE_P(Models, EncapsulatorPages, ::testing::Values(kQx7Model, kQx5Model));

} // namespace

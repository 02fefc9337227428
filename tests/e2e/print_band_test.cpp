// A band through the virtual printer, the render pipeline, the halftoning library and the
// encapsulator, read back from the job file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "common/c32/percis.h"
#include "engine/engine_test_support.h"
#include "engine/ipp/ipp_image.h"
#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/virtual_printer.h"
#include "platform/win/code_page.h"
#include "platform/win/machine_root.h"
#include "tests/e2e/e2e_job.h"

namespace {

using namespace qx::engine::test;

constexpr WORD kColourWidth = 64;
constexpr WORD kColourRows = 8;

// Fixture for one printer and one page. SetUp opens the job and makes the bands, PaintBands fills
// them, PrintPage takes them through the virtual printer's calls in order, and JobBytes reads back
// what reached the spool.
class PrintBand : public ::testing::Test, protected qx::e2e::PageJob {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper returns only from that helper, so each call is wrapped
        // to stop SetUp before the next step runs on a half-made job.
        ASSERT_NO_FATAL_FAILURE(UsePrinter(u"E2E QX7", kQx7Model));
        ASSERT_NO_FATAL_FAILURE(OpenPageJob(PlainJob(), u"band"));
        ASSERT_NO_FATAL_FAILURE(CreateBands(kColourWidth, kColourRows, 2));
    }

    void TearDown() override { CloseJob(); }

    // Left half red, right half white; a black bar in the black band over the right half.
    void PaintBands()
    {
        // Colour rows hold one byte per pixel and plane, so clearing 32 bytes of planes 1 and 2
        // leaves only plane 0 lit. The right half is not written: its white has to be in the band
        // already.
        for (WORD r = 0; r < kColourRows; ++r) {
            colour_.SelectRow(r);
            std::fill_n(colour_.GetRow(1), kColourWidth / 2, BYTE{0});
            std::fill_n(colour_.GetRow(2), kColourWidth / 2, BYTE{0});
        }
        // Black is one bit per dot at twice the colour resolution: 128 dots make 16 bytes, and 64
        // * 2 / 16 = 8 skips the left half and fills the right. A zero bit is ink here. Four black
        // rows cover two colour rows.
        for (WORD r = 0; r < 4; ++r) {
            black_.SelectRow(r);
            std::fill_n(black_.GetRow(0) + kColourWidth * 2 / 16, kColourWidth * 2 / 16, BYTE{0});
        }
    }

    // Returns the first negative status, or else what EndJob gives. After a failure the remaining
    // page calls are skipped.
    int32_t PrintPage(bool cancelMidPage)
    {
        VirtualPrinter* vp = dc_.pVirtualPrinter;
        DWORD token = 0;
        int32_t status = vp->StartJob(&dc_, &token);
        if (status < 0)
            return status;
        // EXPECT rather than ASSERT, because the fatal macros return without a value and cannot be
        // used in a function returning int32_t.
        EXPECT_EQ(token, 7u + 10u) << "the back end's job number 7 + 10";
        dc_.pColourBand = &colour_;
        dc_.pBlackBand = &black_;
        const WORD res = page_.printMode.wBlackYRes;
        status = vp->StartPage(&dc_, &page_, res, res, res);
        if (status >= 0)
            status = vp->TopOfPage(&dc_, &page_);
        if (status >= 0)
            status = vp->SetGraphicsMode(&dc_, &page_, &colour_, 300, 300, &black_, 600, 600);
        SHORT next = 0;
        SHORT next2 = 0;
        if (status >= 0)
            status = vp->ReceiveBitmaps(&dc_, &page_, 0, 0, &colour_, 300, 300, nullptr, 0, 0, &black_, 600, 600,
                                        &next, &next2);
        // The band has been received but EndPage has not run, so the page is still open. The -6 is
        // supplied here; the caller checks the abort itself through JobToken() and the stream's
        // last bytes.
        if (cancelMidPage) {
            vp->AbortJob(&dc_, 1, 1);
            return -6;
        }
        if (status >= 0)
            status = vp->EndPage(&dc_);
        // Runs after a failed page call too, so the job does not stay open on the shared virtual
        // printer. The page's failure takes precedence over this result.
        const int32_t ended = vp->EndJob(&dc_, token);
        return status < 0 ? status : ended;
    }

    std::string JobBytes()
    {
        // Finishes the spool job, so a test that prints again calls spool_.Start first.
        const std::vector<uint8_t> bytes = spool_.Finish();
        return std::string(bytes.begin(), bytes.end());
    }

};

TEST_F(PrintBand, TheSameJobTwiceGivesTheSameBytes)
{
    PaintBands();
    ASSERT_EQ(PrintPage(false), 0);
    const std::string first = JobBytes();
    ASSERT_NO_FATAL_FAILURE(spool_.Start(printerName_, u"band", dc_));
    PaintBands();
    ASSERT_EQ(PrintPage(false), 0);
    EXPECT_EQ(JobBytes(), first);
    // Keeps two equally empty jobs from counting as a match.
    EXPECT_GT(first.size(), 100u);
}

TEST_F(PrintBand, CancelMidPageEndsTheStreamWithResetAndExit)
{
    PaintBands();
    EXPECT_EQ(PrintPage(true), -6);
    EXPECT_EQ(dc_.pVirtualPrinter->JobToken(), 0u);
    const std::string bytes = JobBytes();
    // Reset is 2 bytes and universal exit 9. The size is checked first because size() - 11 would
    // wrap around on a shorter job and make substr throw.
    ASSERT_GE(bytes.size(), 11u);
    EXPECT_EQ(bytes.substr(bytes.size() - 11), "\033E\033%-12345X");
}

// Band bytes as the image-profile dump holds them: each plane row, black inverted (1 = ink).
void ExpectDumpHoldsBand(const std::filesystem::path& path, BITMAP_OBJ& band, bool inverted)
{
    IPPImage* image = IPPOpen(path.c_str(), 0);
    ASSERT_NE(image, nullptr) << path;
    const BITMAP_DESC& desc = *band.pDesc;
    EXPECT_EQ(IPPGetHeight(image), desc.bmHeight);
    for (WORD r = 0; r < desc.bmHeight; ++r) {
        // GetRow gives pointers into the selected row, so the row is chosen before its planes are
        // compared.
        band.SelectRow(r);
        for (BYTE p = 0; p < desc.bmPlanes; ++p) {
            const BYTE* stored = IPPGetImageRowPointer(image, r, p, 0);
            ASSERT_NE(stored, nullptr);
            // The cast matters because ~ works on int: ~0x00 is -1, which equals the stored 0xFF
            // only once cut back to a byte.
            for (WORD b = 0; b < desc.bmWidthBytes; ++b)
                ASSERT_EQ(stored[b], inverted ? BYTE(~band.GetRow(p)[b]) : band.GetRow(p)[b]) << path << " row " << r;
        }
    }
    IPPDestroy(image);
}

// A blank filler side that cannot be written fails like any other page instead of passing
// as printed.
// Jobs on one printer in one process share its virtual printer: of two threads starting a job
// at the same moment exactly one gets it, the other is told a job is running.
TEST_F(PrintBand, TwoThreadsStartingJobsOnOnePrinterGetOneJob)
{
    VirtualPrinter* vp = dc_.pVirtualPrinter;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Holds both threads until each has arrived, so the two StartJob calls overlap as closely
        // as possible; the rounds vary the timing.
        std::latch start(2);
        std::array<DWORD, 2> tokens{};
        std::array<int32_t, 2> statuses{};
        // Each thread writes only its own array elements, and they are read after both joins, so
        // the results need no lock.
        auto run = [&](size_t i) {
            start.arrive_and_wait();
            statuses[i] = vp->StartJob(&dc_, &tokens[i]);
        };
        std::thread first(run, 0);
        std::thread second(run, 1);
        first.join();
        second.join();
        std::array<int32_t, 2> sorted = statuses;
        // Either thread may win, so the statuses are compared in sorted order: one refusal, one
        // success.
        std::ranges::sort(sorted);
        ASSERT_EQ(sorted, (std::array<int32_t, 2>{-900, 0}));
        const size_t winner = statuses[0] == 0 ? 0 : 1;
        EXPECT_EQ(tokens[winner], 17u);
        EXPECT_EQ(tokens[1 - winner], 0u);
        // Frees the printer for the next round, where a job left running would refuse both
        // threads.
        ASSERT_EQ(vp->EndJob(&dc_, tokens[winner]), 0);
    }
}

// Without a black band the masks are the colour band's size at the black resolution (twice
// the colour one in this print mode); one that does not fit 16 bits is refused, never cut short.
TEST_F(PrintBand, MasksTooLargeForTheirSizeFieldsAreRefused)
{
    page_.printMode.wBlackXRes = 2 * page_.printMode.wColourXRes;
    struct Case {
        WORD width;
        WORD rows;
    };
    // Each size fits a WORD itself but not when doubled: 40000 becomes 80000 and 33000 becomes
    // 66000, both above 65535. Cut to 16 bits they would be 14464 and 464.
    for (const Case c : {Case{40000, 2}, Case{64, 33000}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.rows);
        BITMAP_OBJ wide;
        int32_t status = 0;
        wide.Create(&dc_, c.width, c.rows, 3, 8, 0, &status, 0, 1);
        ASSERT_EQ(status, 0);
        VirtualPrinter* vp = dc_.pVirtualPrinter;
        DWORD token = 0;
        ASSERT_EQ(vp->StartJob(&dc_, &token), 0);
        const WORD res = page_.printMode.wBlackYRes;
        ASSERT_EQ(vp->StartPage(&dc_, &page_, res, res, res), 0);
        ASSERT_EQ(vp->TopOfPage(&dc_, &page_), 0);
        EXPECT_EQ(vp->SetGraphicsMode(&dc_, &page_, &wide, 300, 300, nullptr, 600, 600), -5);
        // A refused graphics mode leaves the job open, and it still ends normally.
        EXPECT_EQ(vp->EndJob(&dc_, token), 0);
        wide.Free();
    }
}

TEST_F(PrintBand, ABlankSideThatCannotBeWrittenReportsItsFailure)
{
    VirtualPrinter* vp = dc_.pVirtualPrinter;
    DWORD token = 0;
    ASSERT_EQ(vp->StartJob(&dc_, &token), 0);
    // The first call succeeds with page data set, which ties the later -4 to the pointer being
    // null.
    dc_.pPageData = &page_;
    EXPECT_EQ(vp->EmitBlankPage(&dc_), 0);
    dc_.pPageData = nullptr;
    EXPECT_EQ(vp->EmitBlankPage(&dc_), -4);
    EXPECT_EQ(vp->EndJob(&dc_, token), 0);
}

TEST_F(PrintBand, ImageProfileDumpsHoldTheBandsAndTheOutputRows)
{
    const std::filesystem::path dumps = qx::MachineRoot() / "dumps";
    std::filesystem::create_directories(dumps);
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    for (const char16_t* name : {u"ImageProfile", u"IPP_FrontEnd", u"IPP_PreHalftone", u"IPP_PostHalftone",
                                 u"IPP_PreEncapsulate"})
        ASSERT_EQ(machine.StoreDWord(name, 1), PerPrinterOK);
    // Joining with an empty name adds the trailing separator to the stored folder path.
    ASSERT_EQ(machine.StoreStr(u"IPP_Path", qx::Utf8ToUtf16((dumps / "").string()).c_str()), PerPrinterOK);
    PaintBands();
    ASSERT_EQ(PrintPage(false), 0);
    const std::string dumped = JobBytes();
    // Only this value goes back to 0; the four stage values stay at 1. The second job must match
    // the first, so dumping may not alter the output.
    ASSERT_EQ(machine.StoreDWord(u"ImageProfile", 0), PerPrinterOK);
    ASSERT_NO_FATAL_FAILURE(spool_.Start(printerName_, u"band", dc_));
    PaintBands();
    ASSERT_EQ(PrintPage(false), 0);
    EXPECT_EQ(JobBytes(), dumped);

    ExpectDumpHoldsBand(dumps / "FErgb1.ipp", colour_, false);
    ExpectDumpHoldsBand(dumps / "FE_k_1.ipp", black_, true);
    // The same comparison as for the front-end dump: the black band reaches this stage with its
    // bits unchanged.
    ExpectDumpHoldsBand(dumps / "HT_k_1.ipp", black_, true);
    IPPImage* rows = IPPOpen((dumps / "PreDE1.ipp").c_str(), 0);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(IPPGetType(rows), DWORD{kIppTypeKcmy});
    // One group for each colour row, 8 here, although black has twice as many rows.
    EXPECT_EQ(IPPGetGroupCount(rows), kColourRows);
    IPPDestroy(rows);
    EXPECT_TRUE(IPPIsImageFile((dumps / "PstHT1.ipp").c_str()));
}

} // namespace

// A document of numbered pages through the Document, the virtual printer, the render pipeline
// and the encapsulator, read back from the job file: manual duplex prints the odd pages, the
// turn-over command (on the QX7; the QX5 has none), then the even pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/doc/document.h"
#include "engine/engine_test_support.h"
#include "inc/cpp_bitmap.h"
#include "inc/page_data.h"
#include "inc/vp_registry.h"
#include "tests/e2e/e2e_job.h"
#include "tests/support/pcl_job_decoder.h"

namespace {

using namespace qx::engine::test;
using qx::e2e::BitsPerDot;

constexpr WORD kColourWidth = 64;
constexpr WORD kColourRows = 8;
constexpr WORD kManualDuplex = 0x08;
// The QX7's turn-over command: its escape row 101.
const std::string kTurnOver("\033*o5W\x0A\x0C\x00\x00\x01", 10);

// One band of white colour with a black bar in the black band at the byte of its number.
// A page that cancels has the job cancelled between its set-up and its band.
class NumberedPage : public Page {
public:
    // The page keeps references, not copies: all pages of a document share the fixture's page data
    // and two bands, which must outlive the Document. The number is a byte index into a black row,
    // so it has to stay below the row's width, 8 bytes when the black band is no finer than the
    // colour one. It must not be 0, which the reader takes for a page without ink.
    NumberedPage(int number, PUBLICPAGEDATA& page, BITMAP_OBJ& colour, BITMAP_OBJ& black, bool cancels = false)
        : number_(number), page_(page), colour_(colour), black_(black), cancels_(cancels)
    {
    }
    int32_t Init(DeviceContext*, SHORT, Page*) override { return 0; }
    int32_t RenderPage(DeviceContext* dc, LONG, LONG, LONG, LONG) override
    {
        // The bands still hold the previous page's bar, so both are wiped to white before this
        // page draws its own.
        colour_.Fill(0xFF);
        black_.Fill(0xFF);
        for (WORD r = 0; r < black_.pDesc->bmHeight; ++r) {
            black_.SelectRow(r);
            // A 0 bit is ink in the band: page 3 clears byte 3, which inks dots 24 to 31 of every
            // row.
            black_.GetRow(0)[number_] = 0;
        }
        VirtualPrinter* vp = dc->pVirtualPrinter;
        dc->pPageData = &page_;
        const WORD black = page_.printMode.wBlackXRes;
        const WORD colour = page_.printMode.wColourXRes;
        dc->pColourBand = &colour_;
        dc->pBlackBand = &black_;
        int32_t status = vp->StartPage(dc, &page_, black, black, black);
        if (status >= 0)
            status = vp->TopOfPage(dc, &page_);
        if (status >= 0)
            status = vp->SetGraphicsMode(dc, &page_, &colour_, colour, colour, &black_, black, black);
        // The set-up has already gone through, so the cancel is first there to be noticed while
        // the band is sent or the page is ended.
        if (cancels_)
            JvxSetCancelState(dc->pPrinter, static_cast<int32_t>(dc->dwCancelSelector), 1);
        SHORT next = 0;
        SHORT next2 = 0;
        if (status >= 0)
            status = vp->ReceiveBitmaps(dc, &page_, 0, 0, &colour_, colour, colour, nullptr, 0, 0, &black_, black,
                                        black, &next, &next2);
        // The first negative status skips the remaining steps, EndPage included, and goes back to
        // the Document.
        return status < 0 ? status : vp->EndPage(dc);
    }
    int32_t ClosePage(DeviceContext*, LONG) override { return 0; }
    DWORD GetPageData() override { return 0; }

private:
    int number_;
    PUBLICPAGEDATA& page_;
    BITMAP_OBJ& colour_;
    BITMAP_OBJ& black_;
    bool cancels_;
};

struct ModelCase {
    const char16_t* model;
    bool turnsOver;
};

class DocumentDuplex : public ::testing::TestWithParam<ModelCase>, protected qx::e2e::PageJob {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UsePrinter(Name(), GetParam().model));
        ASSERT_NO_FATAL_FAILURE(OpenPageJob(PlainJob(), u"duplex"));
        dc_.dwFlags |= kDCFlagSecondDuplexPass;
        const PrintMode& mode = page_.printMode;
        // Black dots per colour dot, for example 600 over 300 gives 2. The inner max avoids a
        // division by zero and the outer one keeps the bands from getting no size.
        factor_ = std::max(1, mode.wBlackXRes / std::max<WORD>(1, mode.wColourXRes));
        ASSERT_NO_FATAL_FAILURE(CreateBands(kColourWidth, kColourRows, static_cast<size_t>(factor_)));
    }

    static std::u16string Name() { return GetParam().turnsOver ? u"E2E duplex QX7" : u"E2E duplex QX5"; }

    void TearDown() override { CloseJob(); }

    // Registers pages 1 to `pages` and completes the document, stopping at the first negative
    // status, which is returned. Page numbers start at 1, so the default cancelledPage of 0
    // cancels none. The Document is destroyed on the failing paths too.
    int32_t Print(int pages, WORD output, int cancelledPage = 0)
    {
        Document* doc = nullptr;
        int32_t status = DocCreate(&doc, &dc_, 0, output);
        for (int n = 1; status >= 0 && n <= pages; ++n)
            status = DocRegisterPage(doc, &dc_, new NumberedPage(n, page_, colour_, black_, n == cancelledPage));
        if (status >= 0)
            status = DocDocumentComplete(doc, &dc_);
        DocDestroy(doc);
        return status;
    }

    // Lists the byte width of each row in one block of raster data, as the decoder needs it to
    // split the planes. One colour row spans factor_ black rows, each sent once per bit of a dot,
    // followed by the rows of the three colours. With factor 2 and one bit per dot throughout,
    // that is 16, 16, 8, 8, 8.
    std::vector<size_t> PlaneRowBytes() const
    {
        const PrintMode& mode = page_.printMode;
        std::vector<size_t> bytes(BitsPerDot(mode.planes[0].wFormat) * factor_, kColourWidth * factor_ / 8);
        bytes.insert(bytes.end(), 3 * BitsPerDot(mode.planes[1].wFormat), kColourWidth / 8);
        return bytes;
    }

    // The number each decoded page carries: the byte of its bar in the black plane's rows (the
    // colour planes stay empty), 0 for a page without ink.
    std::vector<int> PageNumbers(std::span<const uint8_t> job) const
    {
        std::vector<int> numbers;
        for (const qx::test::DecodedPage& page : qx::test::DecodeJob(job, PlaneRowBytes()).pages) {
            int number = 0;
            // Ink is non-zero in the decoded rows, so the first inked byte gives the number: a row
            // of 00 00 00 FF reads as page 3. Once a number is found the inner condition stops
            // further searching.
            for (const qx::test::PlaneImage& plane : page.planes)
                for (const auto& row : plane.rows)
                    for (size_t b = 0; b < row.size() && number == 0; ++b)
                        number = row[b] != 0 ? static_cast<int>(b) : 0;
            numbers.push_back(number);
        }
        return numbers;
    }

    int factor_ = 1;
};

// Five pages need three sheets, and the second pass runs backwards through them: a blank back for
// page 5, then 4 behind 3 and 2 behind 1. The blank shows up as the 0 in the expected list.
TEST_P(DocumentDuplex, OddPagesThenTheTurnOverThenEvenPages)
{
    ASSERT_EQ(Print(5, kManualDuplex), 0);
    const std::vector<uint8_t> job = spool_.Finish();
    const std::string bytes(job.begin(), job.end());
    const size_t turnOver = bytes.find(kTurnOver);
    // This has to be fatal: on the QX7 the offset is used below to cut the job, and npos would lie
    // outside the span.
    ASSERT_EQ(turnOver != std::string::npos, GetParam().turnsOver);
    if (GetParam().turnsOver) {
        EXPECT_EQ(bytes.find(kTurnOver, turnOver + 1), std::string::npos);
        EXPECT_EQ(PageNumbers(std::span(job).first(turnOver)), (std::vector<int>{1, 3, 5}));
    }
    // The whole job is decoded again, so the page order is checked on the QX5 as well, where no
    // command marks the border between the passes.
    EXPECT_EQ(PageNumbers(job), (std::vector<int>{1, 3, 5, 0, 4, 2}));
}

// With no even page there is no second pass at all: the list holds only page 1, without the blank
// back that an odd last page gets in a longer document.
TEST_P(DocumentDuplex, AOnePageDocumentPrintsOnePassWithoutTurningOver)
{
    ASSERT_EQ(Print(1, kManualDuplex), 0);
    const std::vector<uint8_t> job = spool_.Finish();
    EXPECT_EQ(std::string(job.begin(), job.end()).find(kTurnOver), std::string::npos);
    EXPECT_EQ(PageNumbers(job), std::vector<int>{1});
}

// Page 3 belongs to the first pass, after page 1, so the cancel comes before any turn-over and
// page 2 is never printed. Page 3 leaves no decoded page either, not even an empty one. A job
// token of 0 shows that no job stays open on the virtual printer.
TEST_P(DocumentDuplex, ACancelMidPageEndsTheJobAbortedWithResetAndExit)
{
    ASSERT_EQ(Print(3, kManualDuplex, 3), -6);
    EXPECT_EQ(dc_.pVirtualPrinter->JobToken(), 0u);
    const std::vector<uint8_t> job = spool_.Finish();
    const std::string bytes(job.begin(), job.end());
    EXPECT_EQ(bytes.find(kTurnOver), std::string::npos);
    // The PCL reset followed by the universal exit sequence, which must be the very last bytes so
    // that the next job starts from a clean state.
    const std::string end = "\033E\033%-12345X";
    // Without this check a shorter job would make the subtraction wrap around and substr throw.
    ASSERT_GE(bytes.size(), end.size());
    EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
    EXPECT_EQ(PageNumbers(job), (std::vector<int>{1}));
}

// The suffix lambda names the instances, since GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Models, DocumentDuplex,
                         ::testing::Values(ModelCase{kQx7Model, true}, ModelCase{kQx5Model, false}),
                         [](const auto& info) { return info.param.turnsOver ? "Qx7" : "Qx5"; });

} // namespace

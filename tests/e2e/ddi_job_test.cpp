// Whole jobs through the graphics back end: the engine host drives the real driver entry,
// which hands its packet stream to QELTADDI; the spooler captures the printer's bytes. The
// back end of the test driver directory plays each page's first band with a mark as wide as
// the page number (8 bytes per page), so pages can be told apart in the bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/c32/csjobid.h"
#include "common/c32/csnames.h"
#include "common/c32/csperprinter.h"
#include "engine/engine_test_support.h"
#include "inc/vp_registry.h"
#include "kmd/default_record.h"
#include "platform/host/job.h"
#include "platform/module/module.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "platform/sync/thread.h"
#include "platform/win/last_error.h"
#include "tests/e2e/backend_job.h"
#include "tests/support/pcl_job_decoder.h"

namespace {

constexpr char16_t kPrinter[] = u"QX7 back end";
constexpr char16_t kModel[] = u"KV QX7 Series Printer";

using qx::e2e::InkPerPage;
using qx::e2e::JobOutcome;
using qx::e2e::WithoutClock;

qx::test::DecodedJob Decoded(const std::vector<uint8_t>& job)
{
    return qx::e2e::Decoded(job);
}

class BackEndJob : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::engine::test::InstallPrinter(kPrinter, kModel); }

    explicit BackEndJob(const std::filesystem::path& directory = DDI_TEST_DRIVER_DIR) : printer_(kPrinter, directory) {}

    using Draw = qx::e2e::BackEndPrinter::Draw;

    JobOutcome Print(const PRIVDEVMODE& record, int pages, const Draw& between = {},
                     const qx::e2e::BackEndPrinter::BeforeEnd& beforeEnd = {})
    {
        return printer_.Print(record, pages, between, beforeEnd);
    }

    static PRIVDEVMODE Record() { return kmdtest::LetterRecord(); }

    qx::e2e::BackEndPrinter printer_;
};

std::u16string ComputerName()
{
    WCHAR name[128] = {};
    CSGetComputerName(name, sizeof name);
    return name;
}

TEST_F(BackEndJob, PlainPageInDirectModeCarriesTheJobId)
{
    const JobOutcome job = Print(Record(), 1);
    ASSERT_TRUE(job.started);
    EXPECT_TRUE(job.ended);
    ASSERT_FALSE(job.bytes.empty());
    EXPECT_EQ(InkPerPage(job.bytes).size(), 1u);

    const std::u16string computer = ComputerName();
    WCHAR user[80] = {};
    CSGetDefaultUserName(user, sizeof user);
    char id[CSJobIdBytes] = {};
    CSGenerateJobID(id, computer.c_str(), 256, user, sizeof user);
    const std::string text(job.bytes.begin(), job.bytes.end());
    EXPECT_NE(text.find("@PJL JOB NAME=\"" + std::string(id) + "\""), std::string::npos);

    PerPrinterErr error = PerPrinterOK;
    CSPerPrinter identity(error, nullptr, kPrinter);
    EXPECT_FALSE(VPIsVPBusy(&identity)) << "the busy mark is cleared";
    const auto temp = std::filesystem::path(getenv("QX_ROOT")) / "temp";
    if (std::filesystem::exists(temp)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp))
            EXPECT_NE(entry.path().filename().string().rfind("rbp", 0), 0u) << "swap file left: " << entry.path();
    }
}

// The driver set as installed: QELTADDI records its pages through the render buffer of
// QELTAWPS. Nothing is drawn, so every band plays blank and the page carries no ink.
class InstalledBackEndJob : public BackEndJob {
protected:
    InstalledBackEndJob() : BackEndJob(QX_TEST_DRIVER_DIR) {}
};

TEST_F(InstalledBackEndJob, BlankPagesInDirectAndSpoolMode)
{
    HMODULE render = LoadLibraryW((std::filesystem::path(QX_TEST_DRIVER_DIR) / "libqeltawps.so").u16string().c_str());
    if (render == nullptr)
        GTEST_SKIP() << "QELTAWPS does not load without its render engine";
    FreeLibrary(render);
    PRIVDEVMODE record = Record();
    const JobOutcome direct = Print(record, 2);
    EXPECT_TRUE(direct.ended);
    EXPECT_EQ(InkPerPage(direct.bytes), (std::vector<size_t>{0, 0}));
    record.pdmFlags |= 0x01;
    const JobOutcome spooled = Print(record, 2);
    EXPECT_TRUE(spooled.ended);
    EXPECT_EQ(WithoutClock(spooled.bytes), WithoutClock(direct.bytes));
}

// A watermark of black text at 53 degrees on three pages with nothing else drawn: its ink is
// on the first page only when the record asks for that, else on every page alike. Spooled
// documents are replayed from their last page.
TEST_F(InstalledBackEndJob, WatermarkOnTheFirstPageOnlyOrOnEveryPage)
{
    constexpr WORD kFirstPageOnly = 0x400;
    constexpr WORD kCustomAngle = 0x2000;
    for (const bool spooled : {false, true}) {
        SCOPED_TRACE(spooled ? "spooled" : "direct");
        PRIVDEVMODE record = Record();
        record.pdmFlags |= kJobFlagWatermark | (spooled ? 0x01 : 0);
        record.pdmWatermarkColor = 0;
        record.pdmWatermarkFlags = kCustomAngle | 53;
        const JobOutcome every = Print(record, 3);
        EXPECT_TRUE(every.ended);
        std::vector<size_t> everyPage = InkPerPage(every.bytes);
        record.pdmWatermarkFlags |= kFirstPageOnly;
        const JobOutcome first = Print(record, 3);
        EXPECT_TRUE(first.ended);
        std::vector<size_t> firstOnly = InkPerPage(first.bytes);
        if (spooled) {
            std::reverse(everyPage.begin(), everyPage.end());
            std::reverse(firstOnly.begin(), firstOnly.end());
        }

        // The text prints through the colour planes, whose halftoning noise runs on from page
        // to page: the pages are alike to a few dots in a thousand.
        ASSERT_EQ(everyPage.size(), 3u);
        EXPECT_GT(everyPage[0], 0u);
        for (const size_t ink : everyPage)
            EXPECT_NEAR(double(ink), double(everyPage[0]), everyPage[0] * 0.005);
        ASSERT_EQ(firstOnly.size(), 3u);
        EXPECT_NEAR(double(firstOnly[0]), double(everyPage[0]), everyPage[0] * 0.005);
        EXPECT_EQ(firstOnly[1] + firstOnly[2], 0u);
    }
}

// A one-page document is replayed in the document's plain order: the same bytes.
TEST_F(BackEndJob, SpoolModeReplaysToTheSameBytesAsDirectMode)
{
    PRIVDEVMODE record = Record();
    const JobOutcome direct = Print(record, 1);
    record.pdmFlags |= 0x01;
    const JobOutcome spooled = Print(record, 1);
    ASSERT_FALSE(direct.bytes.empty());
    EXPECT_TRUE(spooled.ended);
    EXPECT_EQ(WithoutClock(spooled.bytes), WithoutClock(direct.bytes));
}

// The order the sheets leave the printer in, read from the job's bytes: a 3-page document
// printed plainly is the reference for pages 1, 2 and 3. A spooled document of more than one
// page is replayed collated and from its last page, so that the face-up stack comes out in
// order; collated copies switch the job to spooling.
TEST_F(BackEndJob, PageOrderFollowsCopiesCollationAndSpooling)
{
    const std::vector<size_t> pages = InkPerPage(Print(Record(), 3).bytes);
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_LT(pages[0], pages[1]);
    ASSERT_LT(pages[1], pages[2]);
    struct Case {
        const char* name;
        WORD flags;
        short copies;
        short collate;
        std::vector<int> order;
    };
    const Case cases[] = {{"spooled", 0x01, 1, 0, {3, 2, 1}},
                          {"2 collated copies", 0, 2, 1, {3, 2, 1, 3, 2, 1}},
                          {"2 uncollated copies", 0, 2, 0, {1, 1, 2, 2, 3, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PRIVDEVMODE record = Record();
        record.pdmFlags |= c.flags;
        record.dm.dmCopies = c.copies;
        record.dm.dmCollate = c.collate;
        std::vector<size_t> expected;
        for (int page : c.order)
            expected.push_back(pages[static_cast<size_t>(page - 1)]);
        EXPECT_EQ(InkPerPage(Print(record, 3).bytes), expected);
    }
}

TEST_F(BackEndJob, FivePagesFourUpFillTwoSheets)
{
    PRIVDEVMODE record = Record();
    record.pdmLayout = 16;
    record.pdmNup = 2;
    SetLogicalPage(record, PAGEGEOMETRY{203, 265, 1200, 1569, 75, 12, 2550, 3300});
    record.pdmLogXRes = 300;
    record.pdmLogYRes = 300;
    const JobOutcome job = Print(record, 5);
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(InkPerPage(job.bytes).size(), 2u);
}

// A poster of n x n Letter sheets: the laid-out page is the sheet enlarged n times, drawn at n
// times the resolution.
PRIVDEVMODE PosterRecord(PRIVDEVMODE record, WORD n)
{
    record.pdmLayout = 8;
    record.pdmPosterSize = n;
    record.pdmTargetPaper = record.dm.dmPaperSize;
    const PAGEGEOMETRY sheet = PhysicalPageOf(record);
    const auto times = [n](WORD value) { return static_cast<WORD>(value * n); };
    SetLogicalPage(record, PAGEGEOMETRY{times(sheet.wWidthMM), times(sheet.wHeightMM), times(sheet.wPrintableWidth),
                                        times(sheet.wPrintableHeight), times(sheet.wOffsetX), times(sheet.wOffsetY),
                                        times(sheet.wPhysicalWidth), times(sheet.wPhysicalHeight)});
    record.pdmLogXRes = times(record.pdmXRes);
    record.pdmLogYRes = times(record.pdmYRes);
    return record;
}

// A Tabloid page split over two Letter sheets, each holding one half turned.
PRIVDEVMODE HalfPageRecord(PRIVDEVMODE record, WORD layout)
{
    record.pdmLayout = layout;
    record.dm.dmPaperSize = 3;
    record.pdmPaperSizeCopy = 3;
    record.pdmTargetPaper = 1;
    SetLogicalPage(record, PAGEGEOMETRY{269, 421, 3150, 4976, 75, 12, 3300, 5100});
    return record;
}

// Tiled layouts print one sheet per tile of the laid-out page. A poster drops the pages after
// the first; a page split in halves may be one of many, each printing its own two. Each tile
// is a page of its own, so the sheets carry growing marks.
TEST_F(BackEndJob, TiledLayoutsPrintOneSheetPerTile)
{
    struct Case {
        const char* name;
        PRIVDEVMODE record;
        size_t sheets;
    };
    const Case cases[] = {{"2 x 2 poster", PosterRecord(Record(), 2), 4},
                          {"half-page split", HalfPageRecord(Record(), 0x100), 4},
                          {"half-page split of a large page", HalfPageRecord(Record(), 0x200), 4}};
    const size_t letterRows = PhysicalPageOf(Record()).wPrintableHeight;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JobOutcome job = Print(c.record, 2);
        EXPECT_TRUE(job.ended);
        EXPECT_EQ(job.pagesCompleted, (std::vector<bool>{true, true}));
        const qx::test::DecodedJob sheets = Decoded(job.bytes);
        const std::vector<size_t> ink = InkPerPage(sheets);
        ASSERT_EQ(ink.size(), c.sheets);
        EXPECT_TRUE(std::is_sorted(ink.begin(), ink.end()));
        EXPECT_EQ(std::adjacent_find(ink.begin(), ink.end()), ink.end());
        for (const qx::test::DecodedPage& sheet : sheets.pages)
            EXPECT_LE(sheet.rowCount, letterRows) << "a sheet holds one tile, not the whole laid-out page";
    }
}

TEST_F(BackEndJob, JobDeletedBeforeItsEndPrintsNothing)
{
    PRIVDEVMODE record = Record();
    record.pdmFlags |= 0x01;
    const JobOutcome job = Print(record, 1, {}, [](HANDLE printer, DWORD jobId) {
        EXPECT_TRUE(SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_DELETE));
    });
    EXPECT_TRUE(InkPerPage(job.bytes).empty());
}

// A spooled job whose cancel word is set while it is recorded is not replayed, and its end
// reports the failure.
TEST_F(BackEndJob, CancelWordStopsTheReplay)
{
    PRIVDEVMODE record = Record();
    record.pdmFlags |= 0x01;
    const JobOutcome job = Print(record, 2, [](qx::host::Job&, int page) {
        if (page != 2)
            return;
        PerPrinterErr error = PerPrinterOK;
        CSPerPrinter identity(error, nullptr, kPrinter);
        JvxSetCancelState(&identity, 1, 1);
    });
    EXPECT_TRUE(InkPerPage(job.bytes).empty());
}

TEST_F(BackEndJob, RestartInTheMiddleOfTheDocument)
{
    PRIVDEVMODE record = Record();
    PRIVDEVMODE turned = record;
    turned.dm.dmOrientation = 2;
    const JobOutcome job = Print(record, 2, [&](qx::host::Job& host, int page) {
        if (page == 1)
            return;
        host.EndPage();
        const auto* bytes = reinterpret_cast<const BYTE*>(&turned);
        EXPECT_TRUE(host.ResetDC(std::vector<BYTE>(bytes, bytes + sizeof turned)));
        host.StartPage();
    });
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(InkPerPage(job.bytes).size(), 3u);
}

TEST_F(BackEndJob, LowerSpoolPriorityHoldsUntilTheJobEnds)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\velmora\\kv printers\\debug", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD on = 1;
    RegSetValueExW(key, u"lower_spool_priority", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    DWORD during = 0;
    Print(Record(), 1, [&](qx::host::Job&, int) { during = GetPriorityClass(GetCurrentProcess()); });
    RegDeleteValueW(key, u"lower_spool_priority");
    RegCloseKey(key);
    EXPECT_EQ(during, IDLE_PRIORITY_CLASS);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), NORMAL_PRIORITY_CLASS);
}

} // namespace

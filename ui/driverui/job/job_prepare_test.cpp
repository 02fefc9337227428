// Job preparation as the spooler asks for it at CreateDC: the merged record with the page
// geometry of its layout.
#include "ui/driverui/job/job_prepare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/c32/percis.h"
#include "platform/spool/winspool.h"
#include "platform/win/machine_root.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/driverui/entry/driverui_exports.h"
#include "ui/driverui/job/status_monitor.h"

namespace qx::driverui::test {
namespace {

constexpr char16_t kPrepareTestModule[] = u"driverui_test";

class JobPrepareTest : public testing::Test {
protected:
    // The country must be set before the printer is installed, because the stored defaults follow
    // it: 44 gives the A4 record the cases start from.
    void SetUp() override
    {
        SetCountry(44);
        InstallPrinter(kQx7Printer, kQx7Model);
        ASSERT_TRUE(OpenPrinterW(kQx7Printer, &printer_, nullptr));
    }
    void TearDown() override
    {
        ClosePrinter(printer_);
        SetCountry(0);
    }

    // The application's record: the A4 defaults with a change.
    static PRIVDEVMODE Application(const std::function<void(PRIVDEVMODE&)>& change)
    {
        PRIVDEVMODE record = Defaults(kQx7Printer);
        // No public field is marked as set, so a case that brings its own paper also has to mark
        // it.
        record.dm.dmFields = 0;
        change(record);
        return record;
    }

    // CREATEDCPRE then CREATEDCPOST: the prepared record.
    PRIVDEVMODE Prepared(const PRIVDEVMODE& application)
    {
        WCHAR device[] = u"UI QX7";
        DOCEVENT_CREATEDCPRE input{nullptr, device, const_cast<DEVMODEW*>(&application.dm), FALSE};
        // The event hands back a pointer to a record, so the output buffer is the pointer itself
        // and its size is that of a pointer.
        DEVMODEW* output = nullptr;
        EXPECT_EQ(DrvDocumentEvent(printer_, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof input, &input, sizeof output,
                                   &output),
                  DOCUMENTEVENT_SUCCESS);
        PRIVDEVMODE prepared{};
        // Returns a zeroed record where copying would read through a null pointer.
        if (output == nullptr)
            return prepared;
        // Copied before CREATEDCPOST, which is the event at which a driver frees the record it
        // handed out at CREATEDCPRE.
        std::memcpy(&prepared, output, sizeof prepared);
        EXPECT_EQ(DrvDocumentEvent(printer_, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof output, &output, 0, nullptr),
                  DOCUMENTEVENT_SUCCESS);
        return prepared;
    }

    HANDLE printer_ = nullptr;
};

// `change` edits the application's record before the events, and `check` judges the record that
// comes back.
struct LayoutCase {
    const char* name;
    std::function<void(PRIVDEVMODE&)> change;
    std::function<void(const PRIVDEVMODE&)> check;
};

TEST_F(JobPrepareTest, EachLayoutGetsItsGeometry)
{
    const LayoutCase cases[] = {
        {"normal A4",
         [](PRIVDEVMODE&) {},
         [](const PRIVDEVMODE& r) {
             // A4 is 210 x 297 mm, which at 300 dpi is 2480 x 3507 dots rounded down. Margins of
             // 40 dots on the left and right leave 2400 printable.
             EXPECT_EQ(r.dm.dmPrintQuality, 300);
             EXPECT_EQ(r.pdmPageWidth, 2480);
             EXPECT_EQ(r.pdmPageHeight, 3507);
             EXPECT_EQ(r.pdmPrintableWidth, 2400);
             EXPECT_EQ(r.pdmLeftMargin, 40);
             EXPECT_EQ(r.pdmPrintableWidthMm, 2400 * 254 / 3000);
             EXPECT_EQ(r.pdmLogXRes, 0); // the logical block is left for layout 0
             EXPECT_EQ(r.dm.dmPelsWidth, 0u);
         }},
        {"banner on A4",
         [](PRIVDEVMODE& r) { r.pdmLayout = kLayoutBanner; },
         [](const PRIVDEVMODE& r) {
             // Paper 9 is exchanged for its banner paper 276 before any format is read. The
             // logical resolution on both axes is the horizontal GDI one.
             EXPECT_EQ(r.dm.dmPaperSize, 276);
             EXPECT_EQ(r.pdmPaperRemap, 1);
             EXPECT_EQ(r.pdmLogXRes, static_cast<WORD>(r.dm.dmPrintQuality));
             EXPECT_EQ(r.pdmLogYRes, static_cast<WORD>(r.dm.dmPrintQuality));
         }},
        {"17 x 22 inches",
         [](PRIVDEVMODE& r) {
             // 2 is DM_PAPERSIZE, which marks the paper below as set by the application. The
             // watermark flag is switched on so that the check can see the split clear it.
             r.dm.dmFields = 2;
             r.dm.dmPaperSize = 24;
             r.pdmFlags |= kJobFlagWatermark;
         },
         [](const PRIVDEVMODE& r) {
             // The application asked for no layout; the oversize paper alone turns the job into
             // halves on paper 3, Tabloid.
             EXPECT_EQ(r.pdmLayout, kLayoutSecondHalf);
             EXPECT_EQ(r.pdmTargetPaper, 3);
             EXPECT_EQ(r.pdmTileMask, 3u);
             EXPECT_EQ(r.pdmFlags & kJobFlagWatermark, 0);
             EXPECT_NE(r.pdmLogPageWidth, 0);
         }},
        {"2 pages per sheet on 17 x 22 inches",
         [](PRIVDEVMODE& r) {
             r.dm.dmFields = 2;
             r.dm.dmPaperSize = 24;
             // The target is the oversize paper as well. This layout is not turned into halves, so
             // only the target has to change, from 24 to 3.
             r.pdmTargetPaper = 24;
             r.pdmLayout = kLayoutPagesPerSheet;
             r.pdmNup = 1;
         },
         [](const PRIVDEVMODE& r) {
             EXPECT_EQ(r.pdmLayout, kLayoutPagesPerSheet);
             EXPECT_EQ(r.pdmTargetPaper, 3);
         }},
        {"poster on A2",
         [](PRIVDEVMODE& r) {
             r.dm.dmFields = 2;
             // A2, whose sheet below is A3: the target goes from 289 to 8 and the poster layout
             // stays.
             r.dm.dmPaperSize = 289;
             r.pdmTargetPaper = 289;
             r.pdmLayout = kLayoutPoster;
             r.pdmPosterSize = 2;
         },
         [](const PRIVDEVMODE& r) {
             EXPECT_EQ(r.pdmLayout, kLayoutPoster);
             EXPECT_EQ(r.pdmTargetPaper, 8);
         }},
        {"no margins, normal layout",
         [](PRIVDEVMODE& r) {
             r.pdmFlags |= kJobFlagLaidOutGeometry;
             r.pdmPaperSizeCopy = 9;
         },
         [](const PRIVDEVMODE& r) {
             // The record still says normal although the page was fitted to its own paper. The
             // filled logical block shows that the fit took place.
             EXPECT_EQ(r.pdmLayout, kLayoutNormal);
             EXPECT_EQ(r.pdmTargetPaper, 9);
             EXPECT_NE(r.pdmLogXRes, 0);
             EXPECT_NE(r.pdmLogPrintableWidth, 0);
             EXPECT_EQ(r.dm.dmPelsWidth, r.pdmLogPrintableWidth);
         }},
        // 8 pages: a 2 x 4 grid on the portrait A4 sheet (2400 x 3207 dots inside its
        // margins): cells of 1200 x 801, so 96 dpi and a page of 792 x 1120.
        {"8 pages per sheet",
         [](PRIVDEVMODE& r) {
             r.pdmLayout = kLayoutPagesPerSheet;
             // This is a code and not a number of pages: 3 selects the 2 x 4 grid.
             r.pdmNup = 3;
         },
         [](const PRIVDEVMODE& r) {
             EXPECT_EQ(r.pdmLogXRes, 96);
             EXPECT_EQ(r.dm.dmPrintQuality, 96);
             EXPECT_EQ(r.pdmGdiYRes, 96);
             EXPECT_EQ(r.dm.dmLogPixels, 96);
             EXPECT_EQ(r.pdmLogPageWidth, 792);
             EXPECT_EQ(r.pdmLogPageHeight, 1120);
             EXPECT_EQ(r.pdmLogLeftMargin, 0);
         }},
        // 6 pages: a 2 x 3 grid: cells of 1200 x 1069, so 102 dpi and a page of 840 x 1192.
        {"6 pages per sheet",
         [](PRIVDEVMODE& r) {
             r.pdmLayout = kLayoutPagesPerSheet;
             r.pdmNup = 4;
         },
         [](const PRIVDEVMODE& r) {
             EXPECT_EQ(r.pdmLogXRes, 102);
             EXPECT_EQ(r.pdmLogPageWidth, 840);
             EXPECT_EQ(r.pdmLogPageHeight, 1192);
         }},
        {"scaled by 100",
         [](PRIVDEVMODE& r) {
             r.pdmLayout = kLayoutScaled;
             r.pdmScale = 100;
         },
         [](const PRIVDEVMODE& r) {
             // 100 is the neutral scale, so the logical page equals the physical one. Target and
             // paper copy both come back as the document's paper, 9.
             EXPECT_EQ(r.pdmLogXRes, r.pdmXRes);
             EXPECT_EQ(r.pdmTargetPaper, 9);
             EXPECT_EQ(r.pdmPaperSizeCopy, 9);
             EXPECT_EQ(r.pdmLogPageWidth, r.pdmPageWidth);
         }},
        {"scaled by 50",
         [](PRIVDEVMODE& r) {
             r.pdmLayout = kLayoutScaled;
             r.pdmScale = 50;
         },
         [](const PRIVDEVMODE& r) { EXPECT_EQ(r.pdmLogXRes, 150); }},
        {"poster 2 x 2",
         [](PRIVDEVMODE& r) {
             r.pdmLayout = kLayoutPoster;
             r.pdmPosterSize = 2;
         },
         [](const PRIVDEVMODE& r) {
             // The resolution and the page grow by the same factor of 2, from 300 to 600 dpi and
             // from 2480 to 4960 dots, because the poster stays on its own paper.
             EXPECT_EQ(r.pdmLogXRes, 600);
             EXPECT_EQ(r.pdmLogPageWidth, 2 * 2480);
         }},
        {"booklet",
         [](PRIVDEVMODE& r) { r.pdmLayout = kLayoutBooklet; },
         [](const PRIVDEVMODE& r) {
             // Equal resolutions are what the booklet handler gives when `pdmBookletFit` is 0.
             EXPECT_EQ(r.pdmLogXRes, r.pdmXRes);
             EXPECT_NE(r.pdmLogPageWidth, 0);
         }},
        {"low-resolution fix",
         [](PRIVDEVMODE& r) {
             r.pdmAppFixBits = 0x80;
             // The array's size includes its terminator, so 14 characters or 28 bytes are copied.
             std::memcpy(reinterpret_cast<BYTE*>(&r) + offsetof(PRIVDEVMODE, pdmAppModule), kPrepareTestModule,
                         sizeof kPrepareTestModule);
         },
         [](const PRIVDEVMODE& r) {
             // The four fields are written together from a single answer of the capabilities, so
             // all of them must show the lowered resolution.
             EXPECT_EQ(r.dm.dmPrintQuality, 75);
             EXPECT_EQ(r.dm.dmYResolution, 75);
             EXPECT_EQ(r.pdmGdiXRes, 75);
             EXPECT_EQ(r.pdmGdiYRes, 75);
         }},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PRIVDEVMODE prepared = Prepared(Application(c.change));
        // A record that is not valid ends the whole test, as its fields would tell nothing.
        ASSERT_TRUE(IsValidDevmode(&prepared.dm));
        c.check(prepared);
    }
}

TEST_F(JobPrepareTest, EventsAfterStartDocChangeNothing)
{
    // 6 to 11 are the spooler's events from StartPage onwards, and 99 is no event it defines. Each
    // must report success, which is 1, and leave the output at 0.
    for (INT event : {6, 7, 8, 9, 10, 11, 99}) {
        int input = 0;
        int output = 0;
        EXPECT_EQ(DrvDocumentEvent(printer_, nullptr, event, sizeof input, &input, sizeof output, &output), 1);
        EXPECT_EQ(output, 0);
    }
    // CREATEDCPRE cannot do without its buffers, so here missing ones are a failure.
    EXPECT_EQ(DrvDocumentEvent(printer_, nullptr, DOCUMENTEVENT_CREATEDCPRE, 0, nullptr, 0, nullptr),
              DOCUMENTEVENT_FAILURE);
}

TEST_F(JobPrepareTest, StartDocWritesTheTimingLineUnderTheDocumentName)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    ASSERT_EQ(store.StoreWord(u"Timings", 1), PerPrinterOK);
    // Keeps StartDoc from launching the status monitor, which is not under test here.
    ASSERT_EQ(store.StoreWord(u"ShowStatus", 0), PerPrinterOK);
    DOCINFOW document{sizeof(DOCINFOW), u"Quarterly", nullptr, nullptr, 0};
    // The event's input is the address of a pointer to the DOCINFOW, so the size passed is that of
    // the pointer.
    const DOCINFOW* pointer = &document;
    EXPECT_EQ(DrvDocumentEvent(printer_, nullptr, DOCUMENTEVENT_STARTDOC, sizeof pointer, &pointer, 0, nullptr), 1);
    std::ifstream ini(qx::MachineDirectory("windows") / "QELTATIM.INI");
    std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Quarterly]"), std::string::npos);
    EXPECT_NE(text.find("StartDoc="), std::string::npos);
    // The setting belongs to the machine and not to this fixture, so it is switched off again for
    // the tests that follow.
    store.StoreWord(u"Timings", 0);
}

TEST_F(JobPrepareTest, TheStatusMonitorStartsFromItsPathAndRefusesQuotedNames)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    ASSERT_EQ(store.StoreWord(u"ShowStatus", 1), PerPrinterOK);
    // A program that ends at once and needs no arguments, so a successful start leaves nothing
    // running.
    ASSERT_EQ(store.StoreStr(u"ToolboxExecutable", u"/bin/true"), PerPrinterOK);
    EXPECT_EQ(StartStatusMonitor(kQx7Printer, u"LPT1:"), 1);
    // The path and the setting are the same as in the start that worked; the quotation mark in the
    // printer name alone makes the difference.
    EXPECT_EQ(StartStatusMonitor(u"UI \"QX7", u"LPT1:"), 0);
    ASSERT_EQ(store.StoreWord(u"ShowStatus", 0), PerPrinterOK);
    // The setting wins over the path, which is still stored at this point.
    EXPECT_EQ(StartStatusMonitor(kQx7Printer, u"LPT1:"), 0);
    store.Delete(u"ToolboxExecutable");
}

TEST_F(JobPrepareTest, UserModeTextFollowsTheMachineAndTheApplicationFix)
{
    PRIVDEVMODE record = Defaults(kQx7Printer);
    // The machine allows the text by default, so the first call gives 1.
    ApplyUserModeText(record);
    EXPECT_EQ(record.pdmUserModeText, 1u);
    record.pdmAppFixBits = 0x400000;
    // The machine's value is still 1; the application's fix bit overrides it for this record
    // alone.
    ApplyUserModeText(record);
    EXPECT_EQ(record.pdmUserModeText, 0u);
}

// Every paper of both models under every layout is prepared, with a logical page to draw on:
// a target sheet the model lacks (the other model's default, a booklet sheet it has not)
// gives way to the job's own paper.
TEST(JobPreparation, EveryPaperOfBothModelsUnderEveryLayoutGetsAPage)
{
    // There is no fixture here, so the test sets the country before it installs the printers and
    // resets it at the end.
    SetCountry(44);
    struct LayoutCase {
        WORD layout;
        BYTE nup;
    };
    // Layout 16 comes twice to run two grids, code 1 for 2 pages and code 2 for 4. The code is 0
    // for the layouts that do not read it.
    const LayoutCase layouts[] = {{0, 0},  {1, 0},  {2, 0},   {8, 0},   {16, 1},  {16, 2},
                                  {32, 0}, {64, 0}, {128, 0}, {256, 0}, {512, 0}};
    for (const auto& [name, model] : {std::pair{kQx7Printer, kQx7Model}, std::pair{kQx5Printer, kQx5Model}}) {
        InstallPrinter(name, model);
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(name, &printer, nullptr));
        std::u16string device(name);
        // The first call has no buffer and returns only the number of papers; the second fills one
        // WORD for each.
        const DWORD count = DrvDeviceCapabilities(printer, device.data(), DC_PAPERS, nullptr, nullptr);
        ASSERT_GT(count, 0u);
        std::vector<WORD> papers(count);
        DrvDeviceCapabilities(printer, device.data(), DC_PAPERS, papers.data(), nullptr);
        for (const WORD paper : papers)
            for (const LayoutCase& layout : layouts) {
                SCOPED_TRACE(std::string(name == kQx7Printer ? "QX7" : "QX5") + " paper " + std::to_string(paper) +
                             " layout " + std::to_string(layout.layout) + "/" + std::to_string(layout.nup));
                PRIVDEVMODE application = Defaults(name);
                application.dm.dmFields = 0;
                application.dm.dmPaperSize = static_cast<SHORT>(paper);
                // The copy follows the paper, but the target stays at the printer's default. That
                // makes document paper and sheet differ, which the fallback to the job's own paper
                // needs.
                application.pdmPaperSizeCopy = paper;
                application.pdmLayout = layout.layout;
                application.pdmNup = layout.nup;
                // Size and scale are set on every pass, although only the poster and the scaled
                // layout read them.
                application.pdmPosterSize = 2;
                application.pdmScale = 50;
                DOCEVENT_CREATEDCPRE input{nullptr, device.data(), &application.dm, FALSE};
                DEVMODEW* output = nullptr;
                ASSERT_EQ(DrvDocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof input, &input,
                                           sizeof output, &output),
                          DOCUMENTEVENT_SUCCESS);
                ASSERT_NE(output, nullptr);
                PRIVDEVMODE prepared{};
                std::memcpy(&prepared, output, sizeof prepared);
                DrvDocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof output, &output, 0, nullptr);
                EXPECT_GT(prepared.pdmPageWidth, 0);
                EXPECT_GT(prepared.pdmPageHeight, 0);
                // Goes by the layout that came back and not the one asked for: an oversize paper
                // turns the normal layout into halves, and the job then needs a logical page too.
                if (prepared.pdmLayout != 0) {
                    EXPECT_GT(prepared.pdmLogPageWidth, 0);
                    EXPECT_GT(prepared.pdmLogPageHeight, 0);
                    EXPECT_GT(prepared.pdmLogXRes, 0);
                }
            }
        ClosePrinter(printer);
    }
    SetCountry(0);
}

} // namespace
} // namespace qx::driverui::test

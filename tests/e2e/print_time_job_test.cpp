// The print-time options dialog on whole jobs: the engine host drives the real driver entry, the
// graphics back end asks the user at the first band, a script answers, and the job's bytes show the
// choice. A choice made in the dialog prints as the same choice made in the job's record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/c32/percis.h"
#include "engine/engine_test_support.h"
#include "kmd/default_record.h"
#include "platform/window/headless.h"
#include "platform/window/winuser.h"
#include "tests/e2e/backend_job.h"
#include "tests/support/pcl_job_decoder.h"

namespace {

constexpr char16_t kPrinter[] = u"QX7 asks at print time";
constexpr char16_t kModel[] = u"KV QX7 Series Printer";
constexpr DWORD kSkipPrintDialogs = 0x40000;
constexpr WORD kAskAtPrintTime = 3;
constexpr WORD kPrintAtOnce = 1;

constexpr int kCopiesBar = 3712;
constexpr int kMediaBox = 4104;
constexpr int kQualityBest = 4117;
constexpr int kPenGrey = 4129;
constexpr int kBothSides = 4147;
constexpr int kFlipUp = 4148;
constexpr int kPremiumRow = 1;
// Two pages, so that two-sided printing shows.
constexpr int kPages = 2;

using Step = std::function<void(HWND dialog)>;

void StoreOptions(WORD options)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    store.StoreWord(u"Options", options);
    store.StoreWord(u"PrtResume", 1);
}

// Runs the steps on the dialog, one per idle round; records whether a dialog was there.
void RunScript(std::vector<Step> steps, std::shared_ptr<bool> asked)
{
    auto next = std::make_shared<size_t>(0);
    qx::window::SetIdleScript([steps = std::move(steps), next, asked](HWND dialog) {
        if (*next == steps.size() || !dialog)
            return false;
        *asked = true;
        steps[(*next)++](dialog);
        return true;
    });
}

Step ClickOn(int control)
{
    return [control](HWND dialog) { qx::window::Click(GetDlgItem(dialog, control)); };
}

class PrintTimeJob : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::engine::test::InstallPrinter(kPrinter, kModel); }
    void TearDown() override
    {
        StoreOptions(kPrintAtOnce);
        qx::window::ResetForTest();
    }

    static PRIVDEVMODE Record()
    {
        PRIVDEVMODE record = kmdtest::LetterRecord();
        record.pdmAppFixBits &= ~kSkipPrintDialogs;
        return record;
    }

    // The job printed with the dialog answered by the steps.
    qx::e2e::JobOutcome Asked(std::vector<Step> steps, bool& asked) const
    {
        StoreOptions(kAskAtPrintTime);
        auto shown = std::make_shared<bool>(false);
        RunScript(std::move(steps), shown);
        const qx::e2e::JobOutcome job = printer_.Print(Record(), kPages);
        qx::window::ResetForTest();
        asked = *shown;
        return job;
    }

    // The job printed with the record changed and nothing asked.
    qx::e2e::JobOutcome Direct(const std::function<void(PRIVDEVMODE&)>& change) const
    {
        StoreOptions(kPrintAtOnce);
        PRIVDEVMODE record = Record();
        change(record);
        return printer_.Print(record, kPages);
    }

    qx::e2e::BackEndPrinter printer_{kPrinter, DDI_TEST_DRIVER_DIR};
};

// Each setting changed in the dialog reaches the printed job as if the application had asked for
// it.
TEST_F(PrintTimeJob, ChoicesPrintAsTheRecordsWould)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::function<void(PRIVDEVMODE&)> record;
        // Whether the setting changes the bytes of this driver's blank pages.
        bool visible = true;
        size_t sheets = kPages;
    } const cases[] = {
        {"unchanged", {ClickOn(IDOK)}, [](PRIVDEVMODE&) {}, false},
        {"three copies",
         {[](HWND d) {
              for (int i = 0; i < 2; ++i)
                  qx::window::PressKey(VK_UP, false, GetDlgItem(d, kCopiesBar));
          },
          ClickOn(IDOK)},
         [](PRIVDEVMODE& r) { r.dm.dmCopies = 3; },
         true,
         3 * kPages},
        {"grayscale", {ClickOn(kPenGrey), ClickOn(IDOK)}, [](PRIVDEVMODE& r) { r.pdmColorMode = 2; }, false},
        {"best quality", {ClickOn(kQualityBest), ClickOn(IDOK)}, [](PRIVDEVMODE& r) { r.pdmPrintQuality = 0; }},
        {"premium paper",
         {[](HWND d) { qx::window::Choose(GetDlgItem(d, kMediaBox), kPremiumRow); }, ClickOn(IDOK)},
         [](PRIVDEVMODE& r) {
             r.pdmMediaType = 0x0001;
             r.pdmPrintQuality = 0;
         }},
        {"both sides, flipped up",
         {ClickOn(kBothSides), ClickOn(kFlipUp), ClickOn(IDOK)},
         [](PRIVDEVMODE& r) { r.pdmDuplex = 2; }},
    };
    const qx::e2e::JobOutcome unchanged = Direct([](PRIVDEVMODE&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        const qx::e2e::JobOutcome job = Asked(c.steps, asked);
        EXPECT_TRUE(asked);
        EXPECT_TRUE(job.ended);
        const qx::e2e::JobOutcome direct = Direct(c.record);
        ASSERT_FALSE(direct.bytes.empty());
        EXPECT_EQ(qx::e2e::WithoutClock(job.bytes), qx::e2e::WithoutClock(direct.bytes));
        EXPECT_EQ(qx::e2e::InkPerPage(job.bytes).size(), c.sheets);
        if (c.visible) {
            EXPECT_NE(qx::e2e::WithoutClock(job.bytes), qx::e2e::WithoutClock(unchanged.bytes))
                << "the setting shows in the job";
        }
    }
}

TEST_F(PrintTimeJob, CancelledJobPrintsNothing)
{
    bool asked = false;
    const qx::e2e::JobOutcome job = Asked({ClickOn(IDCANCEL)}, asked);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(qx::e2e::InkPerPage(job.bytes).empty());
}

} // namespace

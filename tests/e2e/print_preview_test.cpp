// The print preview of whole jobs: the engine host prints through the installed driver set
// with "Options" 2, the preview window runs on its own thread and a script stands in for the
// user; the printer's bytes are decoded back. Page k draws k black bars beside a coloured
// block, so the bars on each printed sheet name the page it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/c32/percis.h"
#include "engine/engine_test_support.h"
#include "kmd/default_record.h"
#include "platform/win/message_box.h"
#include "platform/window/headless.h"
#include "platform/window/winuser.h"
#include "tests/e2e/backend_job.h"

namespace {

using qx::e2e::JobOutcome;

constexpr char16_t kPrinter[] = u"QX7 preview";
constexpr SHORT kCardPaper = 267;
const std::filesystem::path kSnapshots = QX_SNAPSHOT_DIR;

constexpr int kPrint = 314, kCancel = 570, kKeepPreview = 1323, kBigView = 1166, kStatus = 1850, kSheetNumber = 398;
constexpr int kSkipSheet = 884, kZoomIn = 692, kScrollBar = 1360;
constexpr int kThumbRows[5] = {1856, 2368, 2880, 3392, 3904};

std::optional<WORD> StoredOptions()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    DWORD value = 0, length = 0;
    if (store.RetrieveGenericBytes(u"Options", &value, sizeof value, &length) == PerPrinterErrNotFound)
        return std::nullopt;
    return store.RetrieveWord(u"Options");
}

void StoreOptions(WORD value)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    store.StoreWord(u"Options", value);
}

std::u16string TextOf(HWND dialog, int id)
{
    WCHAR text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

// The centre of a control in the dialog's client coordinates.
POINT CentreOf(HWND dialog, int id)
{
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ScreenToClient(dialog, &centre);
    return centre;
}

// The user, one step at a time on the preview thread: a step returns false while it waits
// for the window to be ready for it. Between steps the loop is kept alive, as a person who
// looks at the screen does not close it.
class Script {
public:
    using Step = std::function<bool(HWND dialog)>;

    explicit Script(std::vector<Step> steps) : state_(std::make_shared<State>())
    {
        state_->steps = std::move(steps);
        qx::window::SetIdleScript([state = state_](HWND dialog) {
            if (dialog != nullptr && state->next < state->steps.size() && state->steps[state->next](dialog))
                ++state->next;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return true;
        });
    }
    ~Script() { qx::window::SetIdleScript({}); }
    size_t StepsDone() const { return state_->next; }

private:
    struct State {
        std::vector<Step> steps;
        size_t next = 0;
    };
    std::shared_ptr<State> state_;
};

Script::Step WaitUntilAllBuilt(int sheets)
{
    const std::string digits = std::to_string(sheets);
    const std::u16string ready = u"All " + std::u16string(digits.begin(), digits.end()) + u" sheets are ready to print.";
    return [ready](HWND dialog) { return TextOf(dialog, kStatus) == ready; };
}

Script::Step ClickOn(int id)
{
    return [id](HWND dialog) {
        qx::window::Click(GetDlgItem(dialog, id));
        return true;
    };
}

Script::Step ClickAtControl(int id)
{
    return [id](HWND dialog) {
        qx::window::ClickAt(dialog, CentreOf(dialog, id));
        return true;
    };
}

// An owner-drawn button sees its press while it is held down.
std::vector<Script::Step> PressOwnerDrawn(int id)
{
    return {[id](HWND dialog) {
                qx::window::MouseDown(GetDlgItem(dialog, id), {2, 2});
                return true;
            },
            [id](HWND dialog) {
                qx::window::MouseUp(GetDlgItem(dialog, id), {2, 2});
                return true;
            }};
}

Script::Step Snapshot(std::string name, bool* matched)
{
    return [name, matched](HWND dialog) {
        *matched = qx::window::MatchesSnapshot(dialog, kSnapshots / name);
        return true;
    };
}

// k bars and, beside them, a block in the page's colour, all in the left half of the page's
// drawing area.
void BarsAndBlock(qx::host::Job& job, int page)
{
    const LONG w = LONG(job.GdiInfo().ulHorzRes) / 2, h = LONG(job.GdiInfo().ulVertRes) / 2;
    const LONG bar = h / 20;
    for (LONG i = 0; i < page; ++i) {
        const LONG top = h / 8 + 2 * i * bar;
        job.FillRect(RECTL{w / 8, top, w / 2, top + bar}, qx::host::Brush::Solid(0));
    }
    constexpr COLORREF kColours[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00C0FF, 0xFF00FF};
    job.FillRect(RECTL{w * 5 / 8, h / 8, w * 7 / 8, h / 2}, qx::host::Brush::Solid(kColours[(page - 1) % 5]));
}

// The black bars of each printed sheet: row runs of ink in the left quarter of the black plane
// (plane 0, one bit a dot, 2240 dots across a card), where the bars lie and the block does not.
std::vector<int> BarsPerSheet(const std::vector<uint8_t>& bytes)
{
    constexpr size_t kBlackRowBytes = 2240 / 8;
    std::vector<int> bars;
    for (const qx::test::DecodedPage& page : qx::e2e::Decoded(bytes, {kBlackRowBytes}).pages) {
        int runs = 0;
        bool inRun = false;
        if (!page.planes.empty())
            for (const auto& row : page.planes[0].rows) {
                const bool inked =
                    std::any_of(row.begin(), row.begin() + static_cast<long>(row.size() / 4), [](uint8_t b) { return b != 0; });
                runs += inked && !inRun ? 1 : 0;
                inRun = inked;
            }
        bars.push_back(runs);
    }
    return bars;
}

class PrintPreview : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::engine::test::InstallPrinter(kPrinter, u"KV QX7 Series Printer"); }

    void SetUp() override
    {
        qx::window::ResetForTest();
        qx::ClearMessageBoxJournal();
        qx::SetMessageBoxAnswerer([](const qx::MessageBoxRecord& box) { return box.answer; });
        StoreOptions(2);
    }

    void TearDown() override
    {
        qx::SetMessageBoxAnswerer({});
        qx::window::ResetForTest();
    }

    // A 4 × 6 inch card at draft quality, the quickest pages to print, from an application
    // without fixes (the default record's skips the print-time dialogs).
    static PRIVDEVMODE Card()
    {
        PRIVDEVMODE record = kmdtest::LetterRecord();
        record.pdmAppFixBits = 0;
        record.pdmPrintQuality = 0;
        record.dm.dmPaperSize = kCardPaper;
        record.pdmPaperSizeCopy = kCardPaper;
        record.pdmTargetPaper = kCardPaper;
        return record;
    }

    // The record as the document event at CreateDC lays it out, so that the drawing area the
    // application is told of is the card's.
    JobOutcome Print(const PRIVDEVMODE& record, int pages) const
    {
        const std::optional<PRIVDEVMODE> prepared = printer_.Prepared(record);
        EXPECT_TRUE(prepared.has_value());
        return prepared ? printer_.Print(*prepared, pages, BarsAndBlock) : JobOutcome{};
    }

    qx::e2e::BackEndPrinter printer_{kPrinter, QX_TEST_DRIVER_DIR};
};

// What the user does once every sheet is built, and the sheets that print.
TEST_F(PrintPreview, TheUsersChoiceDecidesWhatPrints)
{
    struct Case {
        const char* name;
        std::function<std::vector<Script::Step>()> steps;
        std::vector<int> printed;
    };
    const std::vector<Case> cases = {
        {"print", [] { return std::vector<Script::Step>{WaitUntilAllBuilt(3), ClickOn(kPrint)}; }, {1, 2, 3}},
        {"print before every sheet is built", [] { return std::vector<Script::Step>{ClickOn(kPrint)}; }, {1, 2, 3}},
        {"cancel", [] { return std::vector<Script::Step>{WaitUntilAllBuilt(3), ClickOn(kCancel)}; }, {}},
        {"the close box", [] {
             return std::vector<Script::Step>{WaitUntilAllBuilt(3), [](HWND dialog) {
                                                  qx::window::Close(dialog);
                                                  return true;
                                              }};
         },
         {}},
        {"sheet 2 left out",
         [] {
             std::vector<Script::Step> steps{WaitUntilAllBuilt(3), ClickAtControl(kThumbRows[1]),
                                             [](HWND dialog) { return TextOf(dialog, kSheetNumber) == u"Sheet 2"; }};
             for (auto& step : PressOwnerDrawn(kSkipSheet))
                 steps.push_back(step);
             steps.push_back(ClickOn(kPrint));
             return steps;
         },
         {1, 3}},
        {"Escape does nothing", [] {
             return std::vector<Script::Step>{WaitUntilAllBuilt(3),
                                              [](HWND dialog) {
                                                  SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                                                  return true;
                                              },
                                              ClickOn(kPrint)};
         },
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script script(c.steps());
        const JobOutcome job = Print(Card(), 3);
        EXPECT_EQ(script.StepsDone(), c.steps().size());
        EXPECT_EQ(BarsPerSheet(job.bytes), c.printed);
    }
}

// Nobody can answer a window in a process without a user: no preview, the job prints.
TEST_F(PrintPreview, AProcessWithoutAUserPrintsAtOnce)
{
    const JobOutcome job = Print(Card(), 2);
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(BarsPerSheet(job.bytes), (std::vector<int>{1, 2}));
}

// Once every sheet is built the preview prints by itself after the job's delay, unless the
// user has touched the window.
TEST_F(PrintPreview, AutoPrintWaitsForTheDelayAndNeverFollowsATouch)
{
    struct Case {
        const char* name;
        bool touch;
        std::vector<int> printed;
    };
    const Case cases[] = {{"untouched", false, {1, 2}}, {"scrolled", true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Script::Step> steps{WaitUntilAllBuilt(2)};
        if (c.touch)
            steps.push_back([](HWND dialog) {
                SendMessageW(dialog, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(GetDlgItem(dialog, kScrollBar)));
                return true;
            });
        steps.push_back([](HWND) {
            qx::window::AdvanceClock(59000);
            return true;
        });
        steps.push_back([](HWND dialog) { return IsWindow(dialog) != FALSE; });
        steps.push_back([](HWND) {
            qx::window::AdvanceClock(1000);
            return true;
        });
        steps.push_back(ClickOn(kCancel));
        Script script(steps);
        const JobOutcome job = Print(Card(), 2);
        EXPECT_EQ(BarsPerSheet(job.bytes), c.printed);
    }
}

// Clearing the keep-showing box tells the user once; closing then stores that later jobs
// print at once.
TEST_F(PrintPreview, ClearingKeepPreviewNoticesOnceAndSwitchesThePreviewOff)
{
    Script script({WaitUntilAllBuilt(1), ClickOn(kKeepPreview), ClickOn(kPrint)});
    const JobOutcome job = Print(Card(), 1);
    EXPECT_EQ(BarsPerSheet(job.bytes), (std::vector<int>{1}));
    EXPECT_EQ(qx::MessageBoxJournal().size(), 1u);
    EXPECT_EQ(StoredOptions(), std::optional<WORD>(1));
}

// The window as a person sees it: a built sheet with its strip, and a zoomed page.
TEST_F(PrintPreview, PicturesOfTheWindow)
{
    bool sheet = false, zoomed = false;
    std::vector<Script::Step> steps{WaitUntilAllBuilt(3), ClickAtControl(kThumbRows[2]), Snapshot("preview_sheet", &sheet)};
    for (auto& step : PressOwnerDrawn(kZoomIn))
        steps.push_back(step);
    steps.push_back(ClickAtControl(kBigView));
    steps.push_back(Snapshot("preview_zoomed", &zoomed));
    steps.push_back(ClickOn(kCancel));
    Script script(steps);
    Print(Card(), 3);
    EXPECT_TRUE(sheet);
    EXPECT_TRUE(zoomed);
}

// A two-sided job of five pages: fronts in the left column, backs counting down on the right,
// and an empty back for the last sheet.
TEST_F(PrintPreview, TwoSidedStrip)
{
    bool matched = false;
    Script script({WaitUntilAllBuilt(6), Snapshot("preview_two_sided", &matched), ClickOn(kCancel)});
    PRIVDEVMODE record = Card();
    record.dm.dmDuplex = 2;
    record.pdmDuplex = 2;
    const JobOutcome job = Print(record, 5);
    EXPECT_TRUE(matched);
    EXPECT_EQ(script.StepsDone(), 3u);
    EXPECT_TRUE(BarsPerSheet(job.bytes).empty());
}

} // namespace

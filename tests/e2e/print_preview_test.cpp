// The print preview of whole jobs: what the user's choices print.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/message_box.h"
#include "tests/e2e/preview_session.h"

namespace qx::e2e::preview {
namespace {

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

// The rows of the strip whose thumbnail carries its frame whole: a black line across the
// thumbnail's place at its top and at its bottom, and none between. The rows' places may differ
// by a pixel in height, so the scan reaches a little past each, short of the gap between rows.
Script::Step CountFramedThumbnails(int rows, int* framed)
{
    return [rows, framed](HWND dialog) {
        constexpr int kStrip = 1088;
        const HWND strip = GetDlgItem(dialog, kStrip);
        const qx::window::Picture picture = qx::window::Snapshot(strip);
        *framed = 0;
        for (int row = 0; row < rows; ++row) {
            RECT place{};
            GetWindowRect(GetDlgItem(dialog, kThumbRows[row]), &place);
            POINT corner{place.left, place.top};
            ScreenToClient(strip, &corner);
            const int width = place.right - place.left, height = place.bottom - place.top;
            int lines = 0;
            for (int y = corner.y; y < corner.y + height + 2 && y < picture.height; ++y) {
                int black = 0;
                for (int x = corner.x; x < corner.x + width && x < picture.width; ++x) {
                    const uint8_t* rgb = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
                    black += rgb[0] < 64 && rgb[1] < 64 && rgb[2] < 64;
                }
                lines += black >= width * 9 / 10;
            }
            *framed += lines == 2;
        }
        return true;
    };
}

// The window as a person sees it: a built sheet with its strip, every thumbnail framed whole,
// and a zoomed page.
TEST_F(PrintPreview, PicturesOfTheWindow)
{
    bool sheet = false, zoomed = false;
    int framed = 0;
    std::vector<Script::Step> steps{WaitUntilAllBuilt(3), CountFramedThumbnails(3, &framed),
                                    ClickAtControl(kThumbRows[2]), Snapshot("preview_sheet", &sheet)};
    for (auto& step : PressOwnerDrawn(kZoomIn))
        steps.push_back(step);
    steps.push_back(ClickAtControl(kBigView));
    steps.push_back(WaitUntilThePaperShows());
    steps.push_back(Snapshot("preview_zoomed", &zoomed));
    steps.push_back(ClickOn(kCancel));
    Script script(steps);
    Print(Card(), 3);
    EXPECT_EQ(framed, 3);
    EXPECT_TRUE(sheet);
    EXPECT_TRUE(zoomed);
}

// A two-sided job of five pages: fronts in the left column, backs counting down on the right,
// and an empty back for the last sheet.
TEST_F(PrintPreview, TwoSidedStrip)
{
    bool matched = false;
    Script script({WaitUntilAllBuilt(6), Snapshot("preview_two_sided", &matched), ClickOn(kCancel)});
    const JobOutcome job = Print(TwoSided(Card()), 5);
    EXPECT_TRUE(matched);
    EXPECT_EQ(script.StepsDone(), 3u);
    EXPECT_TRUE(BarsPerSheet(job.bytes).empty());
}

} // namespace
} // namespace qx::e2e::preview

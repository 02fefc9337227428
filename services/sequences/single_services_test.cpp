// The services of one step, the busy flag, and opening addresses.
#include <gtest/gtest.h>

#include "platform/shell/url_opener.h"
#include "platform/win/code_page.h"
#include "platform/window/headless.h"
#include "services/dialogs/service_dialogs.h"
#include "services/module/svb_module.h"
#include "services/sequences/service_exports.h"
#include "services/testing/service_test_support.h"

namespace {

using namespace qx::services::test;
using Log = std::vector<std::string>;

// The buffer holds 2047 characters and a terminator, enough for the longest text expected here,
// the 1024 characters of the communication test.
std::string Text(HWND window)
{
    WCHAR text[2048] = {};
    GetWindowTextW(window, text, 2048);
    return qx::Utf16ToUtf8(text);
}

class SingleServiceTest : public testing::Test {
protected:
    // Every test gets kQx7 as its printer and a job directory in which to look for what was sent.
    void SetUp() override
    {
        qx::window::ResetForTest();
        jobs = AddPrinter(kQx7, kQx7);
    }
    void TearDown() override { qx::window::ResetForTest(); }

    std::filesystem::path jobs;
};

TEST_F(SingleServiceTest, TheShippedTestPageShowsItsDialogAndSendsNothing)
{
    std::string caption, button;
    DialogScript script(jobs, [&](int, HWND window, int) {
        // The texts are read before the press, while the window and its button still exist.
        caption = Text(window);
        button = Text(GetDlgItem(window, 1));
        Press(window, 1);
        return true;
    });
    // The result is 0 although the print button was pressed: for this printer's kind the dialog is
    // all there is, and the log shows no job after it.
    EXPECT_EQ(PrintSelfTest(kQx7, nullptr, 0, nullptr), 0);
    EXPECT_EQ(script.Log(), Log{"dialog 162"});
    EXPECT_EQ(caption, "Print a Test Page") << "caption, text and button come from QELTATRE";
    EXPECT_EQ(button, "&Print");
}

TEST_F(SingleServiceTest, TheInkGaugeJobIsNotShippedSoNothingIsSent)
{
    // No script is needed, since this service opens no dialog. The result and the empty job
    // directory together show that nothing was sent.
    EXPECT_EQ(PrintInkGauge(kQx7, nullptr, 0, nullptr), 0);
    EXPECT_TRUE(JobsIn(jobs).empty());
}

TEST_F(SingleServiceTest, InformationShowsTheGivenTextWithinItsBound)
{
    // Well over the 1024 bytes that the communication test reads, so the cut is visible in the
    // result.
    const std::string longText(3000, 'x');
    struct Case {
        std::function<int()> call;
        std::string text;
        std::string caption;
    };
    // Length 3 cuts the given text to "abc". Length 0 ignores the given text and shows the stored
    // hardware text instead. The communication test has no length parameter, so its text is cut at
    // the fixed bound.
    const Case cases[] = {
        {[] { return DisplayHardwareInfo(kQx7, "abcdef", 3, nullptr); }, "abc", "Printer Information"},
        {[] { return DisplayHardwareInfo(kQx7, "abcdef", 0, nullptr); },
         "The printer reports its hardware through the status monitor. Open the printer's status window to see the "
         "installed printheads and accessories.",
         "Printer Information"},
        {[&] { return DisplayCommTestResult(kQx7, longText.c_str(), 1, nullptr); }, std::string(1024, 'x'),
         "Communication Test"},
    };
    for (const Case& c : cases) {
        std::string text, caption;
        // A new script for each case keeps its log to that case's single dialog. The job path is
        // empty because these services print nothing.
        DialogScript script({}, [&](int, HWND window, int) {
            text = Text(GetDlgItem(window, 842));
            caption = Text(window);
            Press(window, 1);
            return true;
        });
        EXPECT_EQ(c.call(), 1);
        EXPECT_EQ(script.Log(), Log{"dialog 180"});
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(caption, c.caption);
    }
}

TEST_F(SingleServiceTest, OneServiceAtATimeButTheCommunicationResultAlwaysShows)
{
    std::vector<int> nested;
    DialogScript script(jobs, [&](int dialog, HWND window, int) {
        if (dialog == 171) {
            // The calls run inside the open dialog 171, while the outer AlignPenService holds the
            // turn. A braced list is evaluated from left to right, so the results stand in the
            // order of the calls.
            nested = {AlignPenService(kQx7, "", 0, window), CleanPenService(kQx7, "", 0, window),
                      CalibrateColor(kQx7, "", 0, window),  PrintSelfTest(kQx7, nullptr, 0, window),
                      PrintInkGauge(kQx7, nullptr, 0, window), DisplayHardwareInfo(kQx7, "t", 1, window),
                      DisplayCommTestResult(kQx7, "link ok", 0, window)};
            // Dialog 171 is dismissed only after all seven calls have returned. The other branch
            // answers dialog 180, which the last of them opens in the meantime.
            Press(window, 2);
        } else {
            Press(window, 1);
        }
        return true;
    });
    EXPECT_EQ(AlignPenService(kQx7, "", 0, nullptr), 1);
    // The six services that need the turn give 0 and open nothing; only the communication result
    // gives 1, and its dialog 180 is the one nested entry in the log.
    EXPECT_EQ(nested, (std::vector<int>{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(script.Log(), (Log{"dialog 171", "dialog 180"}));
}

TEST_F(SingleServiceTest, AMissingTemplateGivesFFFF)
{
    using namespace qx::services;
    // None of these ids has a dialog template in the resources.
    for (const WORD id : {WORD{1660}, WORD{1659}, WORD{190}, WORD{1665}})
        EXPECT_EQ(RunToolboxDialog(ResourceModule(), nullptr, id, DialogProcedure(DialogSlot::CleanFirst), 0), 0xFFFF);
    // Template 164 does exist, being the first cleaning dialog, so here it is the null procedure
    // that leads to the same value.
    EXPECT_EQ(RunToolboxDialog(ResourceModule(), nullptr, 164, nullptr, 0), 0xFFFF);
}

TEST(LaunchUrlBrowser, OpensWebAddressesOnlyAndReturnsTheOpenersVerdict)
{
    // The list of opened addresses is kept between calls, and the last check compares it whole, so
    // it has to start empty.
    qx::shell::ResetOpenedUrls();
    struct Case {
        const char* address;
        int result;
    };
    // The scheme is matched without regard to case, so "HTTP:" passes. A plain path, other
    // schemes, an address with a space, an empty one and a null one all give 0.
    const Case cases[] = {
        {"https://drivers.example.com/qx7", 1}, {"HTTP://example.com", 1}, {"/tmp/page.htm", 0},
        {"", 0}, {nullptr, 0}, {"file:///etc/passwd", 0}, {"javascript:alert(1)", 0},
        {"https://example.com/a b", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchUrlBrowser(c.address), c.result) << (c.address ? c.address : "null");
    // Only the two accepted addresses were opened, in order and with their spelling unchanged.
    EXPECT_EQ(qx::shell::OpenedUrls(), (std::vector<std::string>{"https://drivers.example.com/qx7", "HTTP://example.com"}));
}

TEST(StandIns, TheCableTestAndToolboxDoNothing)
{
    // The cable test reports 1 without looking at its arguments, and the toolbox entry accepts
    // nulls throughout because it reads none of them.
    EXPECT_EQ(DoCableTest(kQx7, "", 0, 0, nullptr), 1);
    LaunchToolbox(nullptr, nullptr, nullptr, 0);
}

} // namespace

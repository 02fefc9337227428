// The Printer Services dialog, started directly and through the rundll32 host.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/shell/process.h"
#include "platform/shell/rundll32.h"
#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"
#include "platform/window/headless.h"
#include "services/sequences/service_exports.h"
#include "services/testing/service_test_support.h"
#include "tests/support/machine_root.h"

namespace {

using namespace qx::services::test;
using Log = std::vector<std::string>;

class PrinterServiceTest : public testing::Test {
protected:
    void SetUp() override { qx::window::ResetForTest(); }
    // Switches the test resources off for every test, including those that did not turn them on,
    // so the next one starts from the normal set.
    void TearDown() override
    {
        UseTestResources(false);
        qx::window::ResetForTest();
    }
};

TEST_F(PrinterServiceTest, ANameOpensTheDialogAndNothingElseDoes)
{
    struct Case {
        std::string line;
        bool null;
        Log log;
    };
    // The two long names stand on either side of the limit: 255 characters open the dialog, 256 do
    // not. The last two cases tell an empty line from a null pointer; both must leave the log
    // empty.
    const Case cases[] = {
        {kQx7, false, {"dialog 189"}},
        {std::string(255, 'p'), false, {"dialog 189"}},
        {std::string(256, 'p'), false, {}},
        {"", false, {}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        // Button 1 closes the dialog in its first round. For the refused names this callback does
        // not run at all.
        DialogScript script({}, [](int, HWND window, int) {
            Press(window, 1);
            return true;
        });
        // A writable copy, because the command line parameter is not const.
        std::string line = c.line;
        PrinterService(nullptr, nullptr, c.null ? nullptr : line.data(), 1);
        EXPECT_EQ(script.Log(), c.log) << c.line.size();
    }
}

TEST_F(PrinterServiceTest, TheCalibrationButtonFollowsTheServiceRecord)
{
    UseTestResources(true);
    AddPrinter(kKindsA, kKindsA);
    AddPrinter(kKindsB, kKindsB);
    struct Case {
        const char* printer;
        bool shown;
    };
    // The third name is not registered with AddPrinter, so it covers a printer without a record of
    // its own: the calibration controls are expected to be shown then, and only the record of
    // kKindsA hides them.
    for (const Case& c : {Case{kKindsA, false}, Case{kKindsB, true}, Case{"KV Not Installed", true}}) {
        std::vector<bool> visible;
        DialogScript script({}, [&](int, HWND window, int) {
            // Read while the dialog is still open, before the press that closes it. Controls 4013
            // and 4020 must agree with each other, while 4009 is visible in every case and shows
            // that the window itself is up.
            visible = {IsWindowVisible(GetDlgItem(window, 4013)) != 0, IsWindowVisible(GetDlgItem(window, 4020)) != 0,
                       IsWindowVisible(GetDlgItem(window, 4009)) != 0};
            Press(window, 1);
            return true;
        });
        std::string printer = c.printer;
        PrinterService(nullptr, nullptr, printer.data(), 1);
        EXPECT_EQ(visible, (std::vector<bool>{c.shown, c.shown, true})) << c.printer;
    }
}

TEST_F(PrinterServiceTest, ItsButtonsRunTheServicesOnThePrinter)
{
    const auto jobs = AddPrinter(kQx5, kQx5);
    DialogScript script(jobs, [](int dialog, HWND window, int round) {
        // Rounds 0 to 2 of dialog 189 press one service button each, and round 3 presses 1 to
        // close it. The dialog of each service is dismissed with 2 as soon as it opens, which
        // gives control back to 189 for its next round.
        if (dialog == 189 && round < 3) {
            Press(window, std::array{4009, 4010, 4013}[static_cast<size_t>(round)]);
        } else {
            Press(window, dialog == 189 ? 1 : 2);
        }
        return true;
    });
    std::string printer = kQx5;
    PrinterService(nullptr, nullptr, printer.data(), 1);
    // No job appears because every service is declined at its first dialog. The order 171, 164,
    // 184 matches the buttons 4009, 4010, 4013.
    EXPECT_EQ(script.Log(), (Log{"dialog 189", "dialog 171", "dialog 164", "dialog 184"}));
}

// rundll32 "<module>,<entry>" "<command line>", waited for; its exit code.
DWORD Rundll32(const std::string& target, const std::string& commandLine, bool twoArguments = true)
{
    // The host's own path comes first, then the target. Without twoArguments the command line is
    // left out altogether, which differs from passing an empty one.
    std::vector<std::u16string> arguments = {qx::shell::Rundll32Path().u16string(), qx::Utf8ToUtf16(target)};
    if (twoArguments)
        arguments.push_back(qx::Utf8ToUtf16(commandLine));
    // None of the tests expects 99, so a run that leaves the exit code unset cannot pass for a
    // result.
    DWORD exitCode = 99;
    EXPECT_EQ(qx::shell::StartProcess(arguments, qx::shell::Wait::ForExit, &exitCode), ERROR_SUCCESS);
    return exitCode;
}

TEST(Rundll32, CallsTheEntryWithTheCommandLine)
{
    const std::string driver = qx::test::DriverDirectory().string();
    // The page the entry writes tells that it ran with the command line.
    EXPECT_EQ(Rundll32(driver + "/QELTASVB,ShowDriverInfo", "model=rundll;ver=7"), 0u);
    std::vector<std::string> pages;
    // Every file in the directory is read, so the count of one below also requires that no other
    // page was there.
    for (const auto& entry : std::filesystem::directory_iterator(qx::MachineDirectory("temp"))) {
        std::ifstream in(entry.path());
        pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Stops the test here when there is no page, since the next check reads pages[0].
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("<INPUT name=\"model\"  type=\"hidden\" value=\"rundll\">"), std::string::npos);
    // Here the module is named by its library file rather than by QELTASVB, and the entry must be
    // found all the same.
    EXPECT_EQ(Rundll32(driver + "/libqeltasvb.so,PrinterService", kQx7), 5u) << "no one answers: nothing was done";
}

TEST(Rundll32, RefusesWhatItCannotCall)
{
    const std::string driver = qx::test::DriverDirectory().string();
    struct Case {
        std::string target;
        bool twoArguments;
        DWORD exitCode;
    };
    // The codes follow how far the host gets. 2 is for a call it cannot use: a missing command
    // line, a module without a directory, no comma, or nothing after the comma. 3 is for a module
    // that is not there, and 4 for a module without that entry.
    const Case cases[] = {
        {driver + "/QELTASVB,PrinterService", false, 2},
        {"QELTASVB,PrinterService", true, 2},
        {driver + "/QELTASVB", true, 2},
        {driver + "/QELTASVB,", true, 2},
        {driver + "/QELTANONE,PrinterService", true, 3},
        {driver + "/QELTASVB,NoSuchEntry", true, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rundll32(c.target, kQx7, c.twoArguments), c.exitCode) << c.target;
}

} // namespace

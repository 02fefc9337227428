// Every shipped dialog of the services, reached through its service and kept as a picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/window/headless.h"
#include "services/module/svb_module.h"
#include "services/sequences/service_exports.h"
#include "services/testing/service_test_support.h"
#include "tests/support/shared_mnemonics.h"

namespace {

using namespace qx::services::test;

const std::filesystem::path kSnapshots = QX_SNAPSHOT_DIR;

// The button that moves each dialog on.
const std::map<int, std::vector<int>> kForward = {
    {189, {1}},    {171, {1409}}, {181, {1410, 1416, 1422, 1428, 1434, 3507}}, {182, {1}},
    {164, {1400}}, {165, {1401}}, {166, {1402}}, {167, {2}},
    {184, {888}},  {183, {1504, 890}}, {162, {2}}, {180, {1}},
};

class DialogPictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        qx::window::ResetForTest();
        AddPrinter(kQx7, kQx7);
    }
    void TearDown() override { qx::window::ResetForTest(); }

    // Runs the service; each dialog's first appearance is compared with its picture, named
    // after the dialog and `variant` when one dialog shows in more than one form.
    std::vector<std::string> Pictured(std::function<void()> service, const std::string& variant = "")
    {
        DialogScript script({}, [&](int dialog, HWND window, int round) {
            if (round > 0)
                return false;
            const std::string name = "dialog_" + std::to_string(dialog) + variant;
            EXPECT_TRUE(qx::window::MatchesSnapshot(window, kSnapshots / name)) << name;
            const auto forward = kForward.find(dialog);
            if (forward == kForward.end())
                return false;
            for (const int item : forward->second)
                Press(window, item);
            return true;
        });
        service();
        return script.Log();
    }
};

TEST_F(DialogPictureTest, EachShippedDialog)
{
    using Log = std::vector<std::string>;
    EXPECT_EQ(Pictured([] { AlignPenService(kQx7, "", 0, nullptr); }), (Log{"dialog 171", "dialog 181", "dialog 182"}));
    EXPECT_EQ(Pictured([] { CleanPenService(kQx7, "", 0, nullptr); }),
              (Log{"dialog 164", "dialog 165", "dialog 166", "dialog 167"}));
    EXPECT_EQ(Pictured([] { CalibrateColor(kQx7, "", 0, nullptr); }), (Log{"dialog 184", "dialog 183"}));
    EXPECT_EQ(Pictured([] { PrintSelfTest(kQx7, nullptr, 0, nullptr); }), Log{"dialog 162"});
    EXPECT_EQ(Pictured([] { DisplayHardwareInfo(kQx7, "Printheads: black and tri-colour.", 33, nullptr); }),
              Log{"dialog 180"});
    EXPECT_EQ(Pictured([] { DisplayHardwareInfo(kQx7, "", 0, nullptr); }, "_hardware"), Log{"dialog 180"});
    char printer[] = "KV QX7 Series Printer";
    EXPECT_EQ(Pictured([&] { PrinterService(nullptr, nullptr, printer, 1); }), Log{"dialog 189"});
}

// Alt and a letter reach one control: in no shipped dialog do two shown labels or buttons
// share a mnemonic.
TEST_F(DialogPictureTest, NoTwoShownControlsShareAMnemonic)
{
    for (const auto& [dialog, forward] : kForward)
        EXPECT_THAT(qx::test::SharedMnemonics(qx::services::ResourceModule(), static_cast<WORD>(dialog)),
                    testing::IsEmpty());
}

} // namespace

// The settings sheet after a dialog opened from it: the control that opened the dialog has the
// focus again, so that a person working by keys goes on from there.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "platform/window/headless.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/sheet/testing/sheet_script.h"
#include "ui/sheet/testing/sheet_test.h"

namespace qx::driverui::test::dialog_focus {
namespace {

const SheetModel kModels[] = {{kQx7Printer, kQx7Model, "qx7"}, {kQx5Printer, kQx5Model, "qx5"}};

constexpr int kQuickSetCombo = 3311;
constexpr int kQuickSetButton = 3312;
constexpr int kPaperSizeBox = 3327;
constexpr int kWatermarkButton = 3428;
constexpr int kCustomPaperClose = 4028;

// The item on the page in view.
HWND Shown(HWND frame, int item)
{
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && GetDlgItem(child, item))
            return GetDlgItem(child, item);
    return nullptr;
}

void ClickShown(HWND frame, int item)
{
    ASSERT_NE(Shown(frame, item), nullptr) << item;
    qx::window::Click(Shown(frame, item));
}

// The paper size box's custom size opens the custom paper dialog.
void ChooseCustomPaper(HWND frame)
{
    const HWND box = Shown(frame, kPaperSizeBox);
    ASSERT_NE(box, nullptr);
    const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        WCHAR line[128] = {};
        SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line));
        if (std::u16string_view(line).starts_with(u"Custom")) {
            qx::window::Choose(box, index);
            return;
        }
    }
    ADD_FAILURE() << "the paper size box lists a custom size";
}

// Types a name for a Quick Set and presses its Save button, which asks in a dialog.
void SaveQuickSet(HWND frame)
{
    const HWND edit = GetWindow(Shown(frame, kQuickSetCombo), GW_CHILD);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    qx::window::Type(u"Keys", edit);
    ClickShown(frame, kQuickSetButton);
}

struct Launch {
    const char* dialog;
    Page page;
    int opener; // the control that opens the dialog
    std::function<void(HWND frame)> open;
    int close; // the dialog's button that closes it unchanged
};

const Launch kLaunches[] = {
    {"watermark", kFinishingPage, kWatermarkButton, [](HWND f) { ClickShown(f, kWatermarkButton); }, IDCANCEL},
    {"custom paper", kPaperPage, kPaperSizeBox, ChooseCustomPaper, kCustomPaperClose},
    {"Quick Set", kPaperPage, kQuickSetButton, SaveQuickSet, IDCANCEL},
};

using SheetDialogFocusTest = SheetTest<SheetModel>;

TEST_P(SheetDialogFocusTest, TheControlThatOpenedADialogHasTheFocusAgain)
{
    for (const Launch& launch : kLaunches) {
        SCOPED_TRACE(launch.dialog);
        const PRIVDEVMODE start = Defaults(GetParam().printer);
        PRIVDEVMODE out{};
        const std::vector<Step> steps = {
            [&](HWND f) { ShowPage(f, launch.page); },
            launch.open,
            [&](HWND dialog) {
                ASSERT_NE(GetDlgItem(dialog, launch.close), nullptr) << "the dialog is up";
                qx::window::Click(GetDlgItem(dialog, launch.close));
            },
            [&](HWND f) {
                EXPECT_EQ(GetFocus(), Shown(f, launch.opener));
                PressCancel(f);
            },
        };
        EXPECT_EQ(RunSheet(GetParam().printer, &start, out, steps), IDCANCEL);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SheetDialogFocusTest, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<SheetModel>& info) { return info.param.tag; });

} // namespace
} // namespace qx::driverui::test::dialog_focus

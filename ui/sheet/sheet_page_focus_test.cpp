// A page of the settings sheet brought forward by Ctrl+Tab from inside the page before gives its
// first tab stop, the Quick Set name, the focus as a dialog does: its text selected, so that a
// name typed at once is the name the set is stored under.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/wide_string.h"
#include "platform/window/headless.h"
#include "tests/support/machine_root.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/sheet/testing/sheet_keys.h"
#include "ui/sheet/testing/sheet_script.h"
#include "ui/sheet/testing/sheet_test.h"

namespace qx::driverui::test::page_focus {
namespace {

const SheetModel kModels[] = {{kQx7Printer, kQx7Model, "qx7"}, {kQx5Printer, kQx5Model, "qx5"}};

constexpr int kQuickSetBox = 3311, kQuickSetButton = 3312;
constexpr int kMostPresses = 10;

// Each test on a machine of its own, so that the Quick Sets stored are seen by no other test.
class SheetPageFocusTest : public SheetTest<SheetModel> {
protected:
    LONG Open(PRIVDEVMODE& out, std::vector<Step> steps)
    {
        const PRIVDEVMODE start = Defaults(GetParam().printer);
        return RunSheet(GetParam().printer, &start, out, std::move(steps));
    }

    qx::test::ScopedMachineRoot root_;
};

TEST_P(SheetPageFocusTest, ANameTypedAsAPageComesForwardByCtrlTabIsTheQuickSetStored)
{
    PRIVDEVMODE out{};
    ASSERT_EQ(Open(out, {[](HWND f) {
                             for (int i = 0; i < kMostPresses && GetParent(GetFocus()) == f; ++i)
                                 Press(VK_TAB);
                             ASSERT_NE(GetParent(GetFocus()), f) << "Tab leaves the tabs for the first page";
                             qx::window::PressKeyWith(VK_CONTROL, VK_TAB);
                             qx::window::PumpMessages();
                             ASSERT_EQ(FocusedControl(), ShownItem(f, kQuickSetBox)) << "the next page's first tab stop";
                             ASSERT_EQ(TextOf(ShownItem(f, kQuickSetBox)), u"Untitled");
                             qx::window::Type(u"Alpha");
                             qx::window::PumpMessages();
                             Press(VK_TAB);
                             ASSERT_EQ(GetDlgCtrlID(GetFocus()), kQuickSetButton);
                             Press(VK_SPACE);
                         },
                         [](HWND) { Press(VK_RETURN); }, // the save dialog's OK
                         [](HWND f) {
                             EXPECT_EQ(TextOf(ShownItem(f, kQuickSetBox)), u"Alpha");
                             PressOk(f);
                         }}),
              IDOK);
    PRIVDEVMODE again{};
    ASSERT_EQ(Open(again, {[](HWND f) {
                           const HWND box = ShownItem(f, kQuickSetBox);
                           ASSERT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 2);
                           EXPECT_EQ(EntryOf(box, 1), u"Alpha");
                           PressOk(f);
                       }}),
              IDOK);
}

INSTANTIATE_TEST_SUITE_P(Models, SheetPageFocusTest, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<SheetModel>& info) { return info.param.tag; });

} // namespace
} // namespace qx::driverui::test::page_focus

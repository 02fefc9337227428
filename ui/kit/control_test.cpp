// The control base and the modal dialog: help, partners, read-only mode, subclassing,
// ending, storing and centring.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/kit_test_support.h"

namespace qx::kit::test {
namespace {

// Drives real dialog windows built from one small template and checks what the control base and
// dialog base make of the input. Most tests follow one path: build a dialog, Init the controls on
// it, open it, send or post input, pump the messages, then compare object state, window state or
// the help journal. Init comes before Open so that the controls are already registered when the
// window is created. Item 300 is the usual check box, 301 serves as a partner, and 3130 has an id
// that stays live in read-only mode.
constexpr char kControlTemplate[] = R"(DIALOG 0 0 160 80
CAPTION "Controls"
CONTROL "Check" 300 button WS_TABSTOP|BS_AUTOCHECKBOX 5 5 60 10
CONTROL "Label" 301 static SS_LEFT 5 20 60 10
CONTROL "Other" 302 button WS_TABSTOP|BS_AUTOCHECKBOX 5 35 60 10
CONTROL "Item" 3130 button WS_TABSTOP|BS_AUTOCHECKBOX 80 5 60 10
CONTROL "OK" 1 button WS_TABSTOP|BS_DEFPUSHBUTTON 10 60 40 14
CONTROL "Cancel" 2 button WS_TABSTOP 60 60 40 14
CONTROL "Help" 3 button WS_TABSTOP 110 60 40 14
)";

// Records what the base hands to its hooks.
class ProbeControl : public CCheckButton {
public:
    // The click is recorded and then passed on, so the check button still does its own work.
    void OnClick(int activate) override
    {
        clicks.push_back(activate);
        CCheckButton::OnClick(activate);
    }
    // Tabs are recorded and go no further.
    void OnTab(int forward) override { tabs.push_back(forward); }
    std::vector<int> clicks;
    std::vector<int> tabs;
};

class ControlTest : public KitTest {};

TEST_F(ControlTest, ContextHelpOpensOnlyForHelpIds500To680)
{
    // Both edges of the range are tried with their neighbours: 499 and 681 must open nothing, 500
    // and 680 must open help, and 0 stands for a control without help.
    for (short helpId : {499, 500, 680, 681, 0}) {
        // Cleared in each round, so that the exact count below holds for this help id alone.
        qx::window::ClearHelpJournal();
        TestDialog dialog(monitor.get(), kControlTemplate);
        ProbeControl check;
        check.Init(&dialog, 0, 9200, 300, 0, helpId, 1, 1);
        const HWND window = dialog.Open();
        qx::window::AskHelp(GetDlgItem(window, 300));
        qx::window::AskContextHelp(GetDlgItem(window, 300));
        qx::window::PumpMessages();
        const auto journal = qx::window::HelpJournal();
        const bool opens = helpId >= 500 && helpId <= 680;
        // Two requests were made, one for help and one for the context menu, so an id in range
        // gives two entries, in that order.
        ASSERT_EQ(journal.size(), opens ? 2u : 0u) << helpId;
        if (opens) {
            EXPECT_EQ(journal[0].command, HELP_WM_HELP);
            EXPECT_EQ(journal[1].command, HELP_CONTEXTMENU);
            // The pair is the item id followed by its help id, for instance 300 and 500.
            EXPECT_EQ(journal[0].pairs, (std::vector<DWORD>{300, static_cast<DWORD>(helpId)}));
        }
        dialog.Close();
    }
}

TEST_F(ControlTest, RightButtonClicksAndGivesPopupHelpOnlyOnTheClassicLevel)
{
    // Level 401 must leave the right button without help, while 310 opens it; the click hook has
    // to run on both.
    for (short level : {401, 310}) {
        qx::window::ClearHelpJournal();
        TestDialog dialog(monitor.get(), kControlTemplate);
        dialog.SetUILevel(level);
        ProbeControl check;
        check.Init(&dialog, 0, 9200, 300, 0, 600, 1, 1);
        const HWND window = dialog.Open();
        PostMessageW(GetDlgItem(window, 300), WM_RBUTTONDOWN, 0, 0);
        qx::window::PumpMessages();
        // The dialog manager keeps Tab for itself; the key as a control receives it elsewhere.
        qx::window::KeyDown(VK_SHIFT, GetDlgItem(window, 300));
        // GetKeyState follows the messages the thread has taken from its queue, so the Shift press
        // must be pumped before Tab is sent. Otherwise OnTab could receive 1.
        qx::window::PumpMessages();
        SendMessageW(GetDlgItem(window, 300), WM_KEYDOWN, VK_TAB, 0);
        qx::window::KeyUp(VK_SHIFT, GetDlgItem(window, 300));
        qx::window::PumpMessages();
        // A single 0 shows that the right button reached OnClick once and did not count as an
        // activating click.
        EXPECT_EQ(check.clicks, std::vector<int>{0});
        EXPECT_EQ(check.tabs, std::vector<int>{0}) << "Tab with Shift";
        const auto journal = qx::window::HelpJournal();
        // The one entry on level 310 comes from the right button; Tab asks for no help.
        EXPECT_EQ(journal.size(), level == 310 ? 1u : 0u);
        if (level == 310) {
            EXPECT_EQ(journal[0].command, HELP_CONTEXTPOPUP);
        }
        dialog.Close();
    }
}

TEST_F(ControlTest, PartnersFollowTheirControlByMode)
{
    TestDialog dialog(monitor.get(), kControlTemplate);
    CCheckButton check;
    CControl label;
    check.Init(&dialog, 0, 9200, 300, 0, 0, 1, 1);
    label.Init(&dialog, 0, 9201, 301, 0, 0, 1, 1);
    // Set after Init, which would have cleared it.
    check.SetPartner(&label);
    dialog.Open();
    struct Case {
        int mode;
        int enabled;
        int visible;
        int partnerActive;
    };
    // Each case lists mode, enabled, visible and the expected partner state. In mode 0 the partner
    // is the opposite of the enabled flag, in mode 1 it equals it. The last two cases would make
    // the partner active by mode, but the hidden control overrides that.
    for (const Case& c : {Case{0, 1, 1, 0}, Case{0, 0, 1, 1}, Case{1, 1, 1, 1}, Case{1, 0, 1, 0}, Case{0, 0, 0, 0},
                          Case{1, 1, 0, 0}}) {
        // The mode goes first because setting it does not run the partner rule. The two calls
        // after it do, and the last one sees all three new values.
        check.SetPartnerMode(c.mode);
        check.SetVisible(c.visible);
        check.SetEnabled(c.enabled);
        EXPECT_EQ(label.IsVisible(), c.partnerActive) << c.mode << c.enabled << c.visible;
        EXPECT_EQ(label.IsEnabled(), c.partnerActive);
        // The window is checked too, since the object's flag alone would not prove that the item
        // was shown or hidden.
        EXPECT_EQ(IsWindowVisible(label.GetHwnd()) != 0, c.partnerActive != 0);
    }
    dialog.Close();
}

TEST_F(ControlTest, TwoObjectsOnOneItemSubclassItOnce)
{
    TestDialog dialog(monitor.get(), kControlTemplate);
    CCheckButton first, second;
    first.Init(&dialog, 0, 9200, 300, 0, 0, 1, 1);
    second.Init(&dialog, 0, 9202, 300, 0, 0, 1, 1);
    const HWND window = dialog.Open();
    WNDPROC recorded = nullptr;
    ASSERT_TRUE(dialog.FindSubclass(GetDlgItem(window, 300), &recorded));
    // Had the second object swapped the procedure again, its saved procedure would be the dialog's
    // own and messages would circle.
    EXPECT_NE(recorded, reinterpret_cast<WNDPROC>(TestDialog::Proc)) << "the previous procedure is the button's own";
    EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(window, 300), GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(TestDialog::Proc));
    qx::window::Click(GetDlgItem(window, 300));
    qx::window::PumpMessages();
    // WindowProc stops at the first object that matches a window, but DispatchToControl goes on
    // through the list, so a command reaches both objects.
    EXPECT_EQ(first.GetValue(), 1) << "both objects see the click";
    EXPECT_EQ(second.GetValue(), 1);
    dialog.Close();
}

TEST_F(ControlTest, ReadOnlyModeSwallowsInputButOkCancelAndExemptIdsStillWork)
{
    TestDialog dialog(monitor.get(), kControlTemplate);
    CCheckButton check, exempt;
    check.Init(&dialog, 0, 9200, 300, 0, 0, 1, 1);
    exempt.Init(&dialog, 0, 9203, 3130, 0, 0, 1, 1);
    const HWND window = dialog.Open();
    dialog.SetEditable(0);
    // The mouse button messages for item 300 are answered in WindowProc before the button's own
    // procedure sees them, so neither the window nor the object changes. Item 3130 gets the same
    // click and is ticked.
    qx::window::Click(GetDlgItem(window, 300));
    qx::window::Click(GetDlgItem(window, 3130));
    qx::window::PumpMessages();
    EXPECT_EQ(IsDlgButtonChecked(window, 300), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(window, 3130), BST_CHECKED);
    EXPECT_EQ(check.GetValue(), 0);
    EXPECT_EQ(exempt.GetValue(), 1);
    dialog.Close();
}

TEST_F(ControlTest, OkStoresAndCancelLeavesTheSettingsBothEndingWithIdok)
{
    for (int button : {IDOK, IDCANCEL}) {
        TestDialog dialog(monitor.get(), kControlTemplate);
        CCheckButton check;
        check.Init(&dialog, 0, 9200, 300, 0, 0, 1, 1);
        const INT_PTR result = dialog.RunScript([&](HWND active, int round) {
            if (round == 0)
                qx::window::Click(GetDlgItem(active, button));
            return round == 0;
        });
        // The result is IDOK for both buttons, so it cannot tell them apart; the stored flag does.
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.stored, button == IDOK);
    }
    TestDialog closed(monitor.get(), kControlTemplate);
    EXPECT_EQ(closed.RunScript([](HWND active, int round) {
        if (round == 0)
            qx::window::Close(active);
        return round == 0;
    }),
              IDOK);
    EXPECT_FALSE(closed.stored) << "the close box ends without storing";
}

TEST_F(ControlTest, HelpButtonOpensTopics10To39Only)
{
    // Tries both edges of the topic range and the values just outside: 9 and 40 must leave the
    // journal empty.
    for (short topic : {9, 10, 39, 40}) {
        qx::window::ClearHelpJournal();
        TestDialog dialog(monitor.get(), kControlTemplate, nullptr, topic);
        const HWND window = dialog.Open();
        qx::window::Click(GetDlgItem(window, 3));
        qx::window::PumpMessages();
        const auto journal = qx::window::HelpJournal();
        const bool opens = topic >= 10 && topic <= 39;
        ASSERT_EQ(journal.size(), opens ? 1u : 0u) << topic;
        if (opens) {
            EXPECT_EQ(journal[0].data, static_cast<ULONG_PTR>(topic));
        }
        dialog.Close();
    }
}

TEST_F(ControlTest, ADialogLargerThanItsOwnerIsAlignedWithTheOwnersEdges)
{
    const HWND owner =
        CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr, nullptr, nullptr);
    TestDialog dialog(monitor.get(), kControlTemplate, owner);
    const HWND window = dialog.Open();
    RECT rect{};
    GetWindowRect(window, &rect);
    // Plain centring would put the left edge outside this small owner: a dialog 320 wide over an
    // owner 100 wide would start at (100 - 320) / 2 = -110. The expected position is the owner's
    // own corner, 0, 0.
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    const HWND wide = CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr,
                                      nullptr, nullptr);
    TestDialog centred(monitor.get(), kControlTemplate, wide);
    const HWND second = centred.Open();
    GetWindowRect(second, &rect);
    // The rectangle is in screen coordinates, so the owner's left edge of 100 is added. A dialog
    // 320 wide would start at 100 + (600 - 320) / 2 = 240.
    EXPECT_EQ(rect.left, 100 + (600 - (rect.right - rect.left)) / 2);
    EXPECT_EQ(GetWindowLongW(second, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, static_cast<LONG>(WS_EX_CONTEXTHELP));
    dialog.Close();
    centred.Close();
}

TEST_F(ControlTest, RegisteringTwiceOrNullChangesNothing)
{
    TestDialog dialog(monitor.get(), kControlTemplate);
    // The count is compared with its starting value, so controls the dialog may already hold do
    // not matter. No window is needed, as registering works on the object list alone.
    const int before = dialog.GetChildCount();
    CCheckButton check;
    check.Init(&dialog, 0, 9200, 300, 0, 0, 1, 1);
    // Init has already registered the control, so this call is the duplicate and the count stays
    // one above the start.
    dialog.RegisterControl(&check);
    dialog.RegisterControl(nullptr);
    EXPECT_EQ(dialog.GetChildCount(), before + 1);
}

} // namespace
} // namespace qx::kit::test

// The window a dialog box was opened from, once the dialog box has ended: it gets back the
// focus it had, so that keys go on where they were.
#include "platform/window/headless.h"
#include "platform/window/winuser.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr char kOwner[] = R"(DIALOG 0 0 200 100
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Owner"
FONT 8 "MS Shell Dlg"
CONTROL "" 101 edit WS_TABSTOP|WS_BORDER 5 5 100 12
CONTROL "&Open" 102 button WS_TABSTOP 5 22 50 14
CONTROL "&Next" 103 button WS_TABSTOP 60 22 50 14
CONTROL "OK" 1 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 90 80 50 14
CONTROL "Cancel" 2 button WS_TABSTOP 145 80 50 14
)";

constexpr char kBox[] = R"(DIALOG 0 0 120 60
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Box"
FONT 8 "MS Shell Dlg"
CONTROL "OK" 1 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 10 40 50 14
CONTROL "Cancel" 2 button WS_TABSTOP 65 40 50 14
)";

// The owner opens the box from its Open button; it ends on OK or Cancel.
struct Owner {
    HWND window = nullptr;
    std::function<void(HWND owner)> whileOpen;
    INT_PTR answer = 0;
    std::vector<int> pressed;
};

INT_PTR BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(box, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

INT_PTR OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, DWLP_USER));
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return TRUE;
    }
    if (message != WM_COMMAND || !owner || LOWORD(wParam) == 101)
        return FALSE;
    owner->pressed.push_back(LOWORD(wParam));
    if (LOWORD(wParam) == 102)
        owner->answer = DialogBoxIndirectParamW(nullptr, kBox, GetDlgItem(window, 102), BoxProc, 0);
    return TRUE;
}

class DialogBoxFocusTest : public testing::Test {
protected:
    void SetUp() override
    {
        qx::window::ResetForTest();
        OpenOwner();
        // The box is answered by `boxKey`, after `whileOpen` ran on the owner.
        qx::window::SetIdleScript([this](HWND active) {
            if (!active || active == owner.window)
                return false;
            if (owner.whileOpen)
                owner.whileOpen(owner.window);
            qx::window::PressKey(boxKey);
            return true;
        });
    }
    void TearDown() override { qx::window::ResetForTest(); }

    void OpenOwner()
    {
        owner.window = CreateDialogIndirectParamW(nullptr, kOwner, nullptr, OwnerProc, reinterpret_cast<LPARAM>(&owner));
        ASSERT_TRUE(owner.window);
        ShowWindow(owner.window, SW_SHOW);
    }

    void Keys(std::initializer_list<int> keys)
    {
        for (const int key : keys)
            qx::window::PressKey(key);
        qx::window::PumpMessages();
    }
    void AltKey(int key)
    {
        qx::window::PressKeyWith(VK_MENU, key);
        qx::window::PumpMessages();
    }
    int FocusId() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }

    Owner owner;
    int boxKey = VK_RETURN;
};

TEST_F(DialogBoxFocusTest, TheControlThatOpenedTheBoxHasTheFocusAgainAndKeysGoOnFromIt)
{
    for (const int key : {VK_RETURN, VK_ESCAPE}) {
        boxKey = key;
        SetFocus(GetDlgItem(owner.window, 101));
        AltKey('O');
        EXPECT_EQ(owner.answer, key == VK_RETURN ? IDOK : IDCANCEL);
        EXPECT_EQ(FocusId(), 102) << key;
        EXPECT_EQ(GetActiveWindow(), owner.window);
        Keys({VK_TAB});
        EXPECT_EQ(FocusId(), 103) << "Tab goes on from there";
    }
    SetFocus(GetDlgItem(owner.window, 102));
    Keys({VK_SPACE});
    EXPECT_EQ(FocusId(), 102) << "opened with Space";
    Keys({VK_TAB, VK_TAB, VK_RETURN});
    EXPECT_EQ(owner.pressed, (std::vector<int>{102, 102, 102, 1})) << "the keys after the box reached the owner";
}

// A control greyed or hidden while the box was up cannot have the focus back: the owner's
// first tab stop gets it, as when the owner is entered afresh.
TEST_F(DialogBoxFocusTest, AControlNoLongerReachableGivesTheFocusToTheFirstTabStop)
{
    const std::function<void(HWND)> changes[] = {
        [](HWND w) { EnableWindow(GetDlgItem(w, 102), FALSE); },
        [](HWND w) { ShowWindow(GetDlgItem(w, 102), SW_HIDE); },
        [](HWND w) { DestroyWindow(GetDlgItem(w, 102)); },
    };
    for (const auto& change : changes) {
        DestroyWindow(owner.window);
        OpenOwner();
        owner.whileOpen = change;
        SetFocus(GetDlgItem(owner.window, 102));
        AltKey('O');
        EXPECT_EQ(FocusId(), 101);
    }
}

} // namespace

// The class icon a program sets, and a list box whose entries cannot be selected.
#include "platform/module/resource.h"
#include "platform/window/headless.h"
#include "platform/window/window_class.h"

#include <gtest/gtest.h>

namespace {

// The two lists carry the same class and entries and differ in place and style: 100 has
// LBS_NOTIFY, 101 has LBS_NOSEL.
constexpr char kClassWordsTemplate[] = R"(DIALOG 0 0 120 80
STYLE WS_POPUP|WS_CAPTION|DS_MODALFRAME|WS_VISIBLE
CAPTION "Lists"
FONT 8 "MS Shell Dlg"
CONTROL "" 100 listbox WS_BORDER|LBS_NOTIFY 5 5 50 60
CONTROL "" 101 listbox WS_BORDER|LBS_NOSEL 60 5 50 60
)";

// Both lists are filled while WM_INITDIALOG runs, so the entries are there once the create call
// returns.
INT_PTR FillProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    for (int list : {100, 101})
        for (const char16_t* item : {u"one", u"two"})
            SendDlgItemMessageW(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return TRUE;
}

class ClassWordsTest : public testing::Test {
protected:
    // State is reset on both sides of a test, because class words are shared and could otherwise
    // reach the next one.
    void SetUp() override { qx::window::ResetForTest(); }
    void TearDown() override { qx::window::ResetForTest(); }
};

TEST_F(ClassWordsTest, AClickSelectsOnlyInAListThatAllowsIt)
{
    const HWND dialog = CreateDialogIndirectParamW(nullptr, kClassWordsTemplate, nullptr, FillProc, 0);
    ASSERT_NE(dialog, nullptr);
    // The click's y is 2 + 13 + 6 = 21, meant for the second entry; hence index 1 is expected from
    // list 100.
    for (int list : {100, 101})
        qx::window::ClickAt(GetDlgItem(dialog, list), POINT {10, 2 + 13 + 6});
    qx::window::PumpMessages();
    EXPECT_EQ(SendDlgItemMessageW(dialog, 100, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 101, LB_GETCURSEL, 0, 0), LB_ERR);
    DestroyWindow(dialog);
}

TEST_F(ClassWordsTest, TheClassIconIsSharedByTheClassesWindows)
{
    const HWND first = CreateDialogIndirectParamW(nullptr, kClassWordsTemplate, nullptr, FillProc, 0);
    const HWND second = CreateDialogIndirectParamW(nullptr, kClassWordsTemplate, nullptr, FillProc, 0);
    const HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32516));
    const ULONG_PTR previous = GetClassLongPtrW(first, GCLP_HICON);
    EXPECT_EQ(SetClassLongPtrW(first, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon)), previous);
    EXPECT_EQ(GetClassLongPtrW(second, GCLP_HICON), reinterpret_cast<ULONG_PTR>(icon));
    // The list box belongs to another class, so its icon word must still hold the starting value,
    // which this test takes to be equal for both classes.
    EXPECT_EQ(GetClassLongPtrW(GetDlgItem(first, 100), GCLP_HICON), previous) << "another class";
    // An index other than GCLP_HICON is refused with 0 and changes nothing.
    EXPECT_EQ(SetClassLongPtrW(first, -12, 0), 0u);
    // The old icon goes back before DestroyIcon, so the class is not left with a destroyed handle.
    SetClassLongPtrW(first, GCLP_HICON, static_cast<LONG_PTR>(previous));
    DestroyWindow(first);
    DestroyWindow(second);
    DestroyIcon(icon);
}

} // namespace

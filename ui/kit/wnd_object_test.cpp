// Window objects, the maps, binding and the routing of messages to dialogs and controls.
#include "ui/kit/kit_test_support.h"
#include "ui/kit/wnd_map.h"

namespace qx::kit::test {
namespace {

// The tests bind to the static text, item 200. No item has id 999, which the failing lookup relies
// on.
constexpr char kTemplate[] = R"(DIALOG 0 0 120 60
CAPTION "Bind"
CONTROL "Text" 200 static SS_LEFT 5 5 50 10
CONTROL "OK" 1 button WS_TABSTOP 10 40 40 14
CONTROL "Cancel" 2 button WS_TABSTOP 60 40 40 14
)";

TEST(WndMapTest, SetReplacesAndWalksNewestFirst)
{
    CWndMap map;
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(map.Set(&a, &b), 1);
    EXPECT_EQ(map.Set(&b, &c), 1);
    // Replacing the value must not move the key. The order stays b, then a, which the walk below
    // checks.
    EXPECT_EQ(map.Set(&a, &c), 1) << "an existing key gets the new value";
    const void* key = nullptr;
    void* value = nullptr;
    EXPECT_EQ(map.First(&key, &value), 1);
    EXPECT_EQ(key, &b) << "the newest new key comes first";
    EXPECT_EQ(map.Next(&b, &key, &value), 1);
    EXPECT_EQ(key, &a);
    EXPECT_EQ(value, &c);
    // Running off the end and asking about an unknown key look the same to the caller: 0, with the
    // key output cleared.
    EXPECT_EQ(map.Next(&a, &key, &value), 0) << "after the last key";
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(map.Next(&c, &key, &value), 0) << "a key not in the map";
    map.Remove(&b);
    EXPECT_EQ(map.Contains(&b), 0);
    EXPECT_EQ(map.Contains(&a), 1);
    map.Clear();
    EXPECT_EQ(map.First(&key, &value), 0);
}

class BindTest : public KitTest {};

// Calls Bind directly with hand-made records, so the page rule and the item lookup are tested
// without the dialog's own start-up.
TEST_F(BindTest, PagesDecideWhatBindsAndABoundObjectBindsOnce)
{
    TestDialog dialog(monitor.get(), kTemplate);
    const HWND window = dialog.Open();
    ASSERT_TRUE(window);
    struct Case {
        short objectPage;
        short recordPage;
        bool binds;
    };
    // Page 2 refuses a record for page 1, -1 takes any page, and equal pages match. The label is
    // new in each round because a bound object would ignore the next record.
    for (const Case& c : {Case{2, 1, false}, Case{-1, 1, true}, Case{1, 1, true}}) {
        CControl label;
        label.Init(nullptr, c.objectPage, 9100, 200, 0, 0, 1, 1);
        const BINDREC record{c.recordPage, window, TestDialog::Proc};
        label.Bind(&record);
        EXPECT_EQ(label.IsBound() != 0, c.binds) << c.objectPage;
        // A refused record must also leave the handle null, so this comparison is false exactly
        // when binding is.
        EXPECT_EQ(label.GetHwnd() == GetDlgItem(window, 200), c.binds);
    }
    CControl missing;
    // Page -1 rules out a page mismatch, so only the missing item can stop this binding.
    missing.Init(nullptr, -1, 9101, 999, 0, 0, 1, 1);
    const BINDREC record{0, window, TestDialog::Proc};
    missing.Bind(&record);
    EXPECT_FALSE(missing.IsBound()) << "no such item";
    dialog.Close();
}

// The flags are set before the dialog has a window, so they can only be stored. Opening the dialog
// attaches the label, and Attach then hides and disables the real item.
TEST_F(BindTest, StateChangedWhileDetachedReachesTheWindowOnAttach)
{
    TestDialog dialog(monitor.get(), kTemplate);
    CControl label;
    label.Init(&dialog, 0, 9100, 200, 0, 0, 1, 1);
    label.SetVisible(0);
    label.SetEnabled(0);
    const HWND window = dialog.Open();
    const HWND item = GetDlgItem(window, 200);
    EXPECT_EQ(label.GetHwnd(), item);
    EXPECT_FALSE(IsWindowVisible(item));
    EXPECT_FALSE(IsWindowEnabled(item));
    WCHAR text[16];
    EXPECT_EQ(std::u16string(label.GetText(text, 16)), u"Text");
    // After this the item window still exists with its text, but the object no longer knows the
    // handle. GetText therefore only empties the buffer.
    label.Detach();
    EXPECT_EQ(std::u16string(label.GetText(text, 16)), u"") << "no window, no text";
    dialog.Close();
}

TEST_F(BindTest, MessagesOfUnknownOrBusyDialogsReachNothing)
{
    // This window has the dialog class but was not opened through a TestDialog, so the procedure
    // has no object to pass the message to.
    const HWND stray = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(TestDialog::Proc(stray, WM_USER, 0, 0), 0);
    TestDialog dialog(monitor.get(), kTemplate);
    const HWND window = dialog.Open();
    // The procedure answers a colour message with a brush handle, so a non-zero result proves that
    // the message reached the dialog object.
    EXPECT_EQ(TestDialog::Proc(window, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(GetDC(window)), 0),
              reinterpret_cast<LRESULT>(dialog.GetColors()->faceBrush));
    // The same message now gets 0, although the window is still open.
    dialog.SetBusy();
    EXPECT_EQ(TestDialog::Proc(window, WM_CTLCOLORDLG, 0, 0), 0);
    dialog.Close();
}

} // namespace
} // namespace qx::kit::test

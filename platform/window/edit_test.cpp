// The edit class by what it tells its parent: a plain field reports every change of its text,
// the field of a combo box only the person's typing.
#include "platform/window/headless.h"
#include "platform/window/winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char kFieldsTemplate[] = R"(DIALOG 0 0 160 60
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Edit fields"
FONT 8 "MS Shell Dlg"
CONTROL "" 101 edit WS_TABSTOP|WS_BORDER 5 5 100 12
CONTROL "" 102 combobox WS_TABSTOP|CBS_DROPDOWN 5 22 100 50
)";

constexpr int kPlainEdit = 101;
constexpr int kCombo = 102;

// The notifications that reach the dialog, and those that reach the combo box from its field,
// as "<control id>/<code>".
std::vector<std::string> g_heard;
WNDPROC g_comboProc = nullptr;

// WM_COMMAND carries the control's id in the low word of wParam and the notification code in the
// high word, so EN_CHANGE from control 101 reads "101/768".
std::string Heard(WPARAM wParam) { return std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)); }

INT_PTR FieldsDialogProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND)
        g_heard.push_back("dialog " + Heard(wParam));
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Records first and then passes the message to the box's own procedure, so the box still works and
// its entry comes before the one the dialog makes for the same keystroke.
LRESULT ComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_heard.push_back("combo " + Heard(wParam));
    return CallWindowProcW(g_comboProc, window, message, wParam, lParam);
}

class EditTest : public testing::Test {
protected:
    void SetUp() override
    {
        qx::window::ResetForTest();
        dialog = CreateDialogIndirectParamW(nullptr, kFieldsTemplate, nullptr, FieldsDialogProc, 0);
        ASSERT_TRUE(dialog);
        ShowWindow(dialog, SW_SHOW);
        combo = GetDlgItem(dialog, kCombo);
        g_comboProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboProc)));
        field = GetWindow(combo, GW_CHILD);
        ASSERT_TRUE(field);
        for (const char16_t* text : {u"Letter", u"A4"})
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // Emptied last, so that notifications from creating and filling the dialog do not count in
        // a test.
        g_heard.clear();
    }
    void TearDown() override
    {
        DestroyWindow(dialog);
        qx::window::ResetForTest();
    }
    // What was heard since the last call.
    static std::vector<std::string> Heard()
    {
        std::vector<std::string> heard;
        // Swapping with an empty vector hands over the entries and clears the list in one step.
        heard.swap(g_heard);
        return heard;
    }
    HWND dialog = nullptr;
    HWND combo = nullptr;
    HWND field = nullptr;
};

std::u16string TextOf(HWND window)
{
    WCHAR text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

TEST_F(EditTest, APlainFieldReportsTextThatIsSet)
{
    // Text set by the program and text typed both reach the dialog as 768, which is EN_CHANGE,
    // once each.
    SetDlgItemTextW(dialog, kPlainEdit, u"Set");
    EXPECT_EQ(Heard(), std::vector<std::string>{"dialog 101/768"});
    qx::window::Type(u"x", GetDlgItem(dialog, kPlainEdit));
    qx::window::PumpMessages();
    EXPECT_EQ(Heard(), std::vector<std::string>{"dialog 101/768"});
}

TEST_F(EditTest, AComboBoxFieldReportsTypingOnly)
{
    // The ways of setting the text run in turn on the same box, so the "Mine" of the last one is
    // what the typing below meets. Entry 1 is the second string added in SetUp, "A4".
    const struct {
        const char* what;
        void (*set)(HWND combo, HWND field);
        const char16_t* shown;
    } cases[] = {
        {"a selection", [](HWND c, HWND) { SendMessageW(c, CB_SETCURSEL, 1, 0); }, u"A4"},
        {"the combo box's text", [](HWND c, HWND) { SetWindowTextW(c, u"Untitled"); }, u"Untitled"},
        {"the field's own text", [](HWND, HWND f) { SetWindowTextW(f, u"Mine"); }, u"Mine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(combo, field);
        // Shows that the text did arrive, so the silence checked next is not that of a call
        // without effect.
        EXPECT_EQ(TextOf(field), c.shown);
        EXPECT_EQ(Heard(), std::vector<std::string>{}) << "no one hears of text the program set";
    }
    qx::window::Type(u"x", field);
    qx::window::PumpMessages();
    // WM_SETTEXT left the caret at the front, so the typed x lands before "Mine".
    EXPECT_EQ(TextOf(field), u"xMine");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"combo 1001/768", "dialog 102/5"}))
        << "typing reaches the box as EN_CHANGE and the dialog as CBN_EDITCHANGE";
}

} // namespace

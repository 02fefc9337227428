// The focus the dialog manager gives a field: a dialog's first focus (WM_INITDIALOG answering
// TRUE), WM_NEXTDLGCTL and the focus a dialog gets back after a dialog box select the field's
// whole text, so that what is typed replaces it; a dialog that set its focus itself keeps it.
#include "platform/window/headless.h"
#include "platform/window/winuser.h"

#include <gtest/gtest.h>

#include <string>

// Named, so that its names stand apart from the other tests' in a unity build.
namespace first_focus {
namespace {

constexpr char kTemplate[] = R"(DIALOG 0 0 160 90
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Name"
FONT 8 "MS Shell Dlg"
CONTROL "&Name:" 100 static SS_LEFT 5 5 40 10
CONTROL "" 101 edit WS_TABSTOP|WS_BORDER 50 5 100 12
CONTROL "" 102 combobox WS_TABSTOP|CBS_DROPDOWN 50 22 100 50
CONTROL "" 103 edit WS_TABSTOP|WS_BORDER 50 39 100 12
CONTROL "OK" 1 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 50 70 50 14
CONTROL "Cancel" 2 button WS_TABSTOP 105 70 50 14
)";

constexpr char kBox[] = R"(DIALOG 0 0 120 60
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Box"
FONT 8 "MS Shell Dlg"
CONTROL "OK" 1 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 10 40 50 14
)";

constexpr int kName = 101, kPaper = 102, kNote = 103;

// How the dialog's WM_INITDIALOG leaves it: which fields it hides or greys, and where it sets the
// focus itself (then answering FALSE).
struct Start {
    int hidden = 0;
    int greyed = 0;
    int focusSetTo = 0;
};

INT_PTR StartProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const auto* start = reinterpret_cast<const Start*>(lParam);
        SetDlgItemTextW(dialog, kName, u"Old");
        SetDlgItemTextW(dialog, kPaper, u"Old");
        SetDlgItemTextW(dialog, kNote, u"Old");
        if (start->hidden)
            ShowWindow(GetDlgItem(dialog, start->hidden), SW_HIDE);
        if (start->greyed)
            EnableWindow(GetDlgItem(dialog, start->greyed), FALSE);
        if (start->focusSetTo) {
            SetFocus(GetDlgItem(dialog, start->focusSetTo));
            return FALSE;
        }
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

INT_PTR BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(box, IDOK);
        return TRUE;
    }
    return FALSE;
}

class DialogFirstFocusTest : public testing::Test {
protected:
    void SetUp() override { qx::window::ResetForTest(); }
    void TearDown() override { qx::window::ResetForTest(); }

    HWND Open(const Start& start)
    {
        const HWND dialog =
            CreateDialogIndirectParamW(nullptr, kTemplate, nullptr, StartProc, reinterpret_cast<LPARAM>(&start));
        EXPECT_TRUE(dialog);
        ShowWindow(dialog, SW_SHOW);
        return dialog;
    }
    static void TypeText(std::u16string_view text)
    {
        qx::window::Type(text);
        qx::window::PumpMessages();
    }
    static std::u16string Text(HWND dialog, int id)
    {
        WCHAR text[64] = {};
        GetDlgItemTextW(dialog, id, text, 64);
        return text;
    }
    // The field the focus is in: the control, or the combo box whose field it is.
    static int FocusId()
    {
        const HWND focus = GetFocus();
        if (!focus)
            return 0;
        const int id = GetDlgCtrlID(focus);
        return id == kName || id == kNote ? id : GetDlgCtrlID(GetParent(focus));
    }
};

// The first tab stop shown and enabled once WM_INITDIALOG has run takes the focus, its text
// selected, a combo box's field too. A dialog that set its focus itself (FALSE from
// WM_INITDIALOG) keeps it, with nothing selected.
TEST_F(DialogFirstFocusTest, TheFirstFieldTakesTheFocusWithItsTextSelectedSoTypingReplacesIt)
{
    const struct {
        const char* name;
        Start start;
        int focus;
        std::u16string typed;
    } cases[] = {
        {"an edit first", {}, kName, u"New"},
        {"the first hidden: a combo box's field", {kName, 0, 0}, kPaper, u"New"},
        {"the first two greyed or hidden", {kName, kPaper, 0}, kNote, u"New"},
        {"the dialog's own focus on the first field", {0, 0, kName}, kName, u"NewOld"},
        {"the dialog's own focus on the last field", {0, 0, kNote}, kNote, u"NewOld"},
    };
    for (const auto& c : cases) {
        const HWND dialog = Open(c.start);
        EXPECT_EQ(FocusId(), c.focus) << c.name;
        if (c.start.focusSetTo != 0) {
            DWORD from = 9, to = 9;
            SendDlgItemMessageW(dialog, c.focus, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                                reinterpret_cast<LPARAM>(&to));
            EXPECT_EQ(from, to) << c.name;
        }
        TypeText(u"New");
        EXPECT_EQ(Text(dialog, c.focus), c.typed) << c.name;
        DestroyWindow(dialog);
    }
}

TEST_F(DialogFirstFocusTest, ADialogBoxOpensOnItsFirstFieldSelected)
{
    const Start start;
    std::u16string typed;
    qx::window::SetIdleScript([&](HWND active) {
        if (!active || !typed.empty())
            return false;
        qx::window::Type(u"New");
        qx::window::PumpMessages();
        typed = Text(active, kName);
        qx::window::PressKey(VK_RETURN);
        return true;
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, kTemplate, nullptr, StartProc, reinterpret_cast<LPARAM>(&start)), IDOK);
    EXPECT_EQ(typed, u"New");
}

// WM_NEXTDLGCTL, to a control named or to the next or previous tab stop, gives the focus as Tab
// does.
TEST_F(DialogFirstFocusTest, NextDialogControlSelectsTheTextOfTheFieldItBringsTheFocusTo)
{
    const struct {
        const char* name;
        int from;
        WPARAM wParam;
        bool handle;
        int focus;
    } cases[] = {
        {"a field named", kName, static_cast<WPARAM>(kNote), true, kNote},
        {"the next tab stop", kName, 0, false, kPaper},
        {"the tab stop before", kNote, 1, false, kPaper},
    };
    for (const auto& c : cases) {
        const HWND dialog = Open({});
        qx::window::Click(GetDlgItem(dialog, c.from));
        qx::window::PumpMessages();
        const WPARAM wParam = c.handle ? reinterpret_cast<WPARAM>(GetDlgItem(dialog, static_cast<int>(c.wParam)))
                                       : c.wParam;
        SendMessageW(dialog, WM_NEXTDLGCTL, wParam, c.handle);
        EXPECT_EQ(FocusId(), c.focus) << c.name;
        TypeText(u"New");
        EXPECT_EQ(Text(dialog, c.focus), u"New") << c.name;
        DestroyWindow(dialog);
    }
}

// A field clicked, a dialog box opened over it and ended: the dialog gets its focus back on the
// field, selected as the dialog manager restores it.
TEST_F(DialogFirstFocusTest, TheFieldThatHadTheFocusGetsItBackSelectedWhenADialogBoxEnds)
{
    const HWND dialog = Open({});
    qx::window::Click(GetDlgItem(dialog, kNote));
    qx::window::PumpMessages();
    TypeText(u"ed ");
    ASSERT_EQ(Text(dialog, kNote), u"ed Old") << "a click selects nothing";
    qx::window::SetIdleScript([](HWND active) {
        if (!active)
            return false;
        qx::window::PressKey(VK_RETURN);
        return true;
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, kBox, dialog, BoxProc, 0), IDOK);
    qx::window::SetIdleScript({});
    EXPECT_EQ(FocusId(), kNote);
    TypeText(u"New");
    EXPECT_EQ(Text(dialog, kNote), u"New");
}

} // namespace
} // namespace first_focus

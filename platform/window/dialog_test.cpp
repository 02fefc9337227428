// Dialogs from templates: the modal loop, keyboard navigation, the standard controls under
// scripted input, and a process without a user.
#include "platform/window/headless.h"
#include "platform/window/winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests rely on these ids and styles: 104 lacks WS_TABSTOP, so Tab skips it, and WS_GROUP on 103
// starts the group that makes 103 and 104 exclude each other.
constexpr char kTemplate[] = R"(DIALOG 0 0 160 90
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Test dialog"
FONT 8 "MS Shell Dlg"
CONTROL "&Name:" 100 static SS_LEFT 5 5 40 10
CONTROL "" 101 edit WS_TABSTOP|WS_BORDER 50 5 100 12
CONTROL "Check" 102 button WS_TABSTOP|BS_AUTOCHECKBOX 5 22 60 10
CONTROL "One" 103 button WS_TABSTOP|WS_GROUP|BS_AUTORADIOBUTTON 5 35 60 10
CONTROL "Two" 104 button BS_AUTORADIOBUTTON 5 47 60 10
CONTROL "" 105 combobox WS_TABSTOP|CBS_DROPDOWNLIST 80 22 70 50
CONTROL "OK" 1 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 50 70 50 14
CONTROL "Cancel" 2 button WS_TABSTOP 105 70 50 14
)";

// What a dialog procedure saw, in order. A test passes its address as the creation parameter, so
// it must outlive the dialog.
struct Record {
    std::vector<std::string> events;
};

// Shared by the dialogs that record their events. WM_INITDIALOG stores the Record's address in
// DWLP_USER, and later messages find it there.
INT_PTR TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG has stored it, which is why WM_COMMAND tests it before recording.
    auto* record = reinterpret_cast<Record*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        // Used without a null check: a test that passes 0 as the parameter must not get as far as
        // WM_INITDIALOG.
        reinterpret_cast<Record*>(lParam)->events.push_back("init");
        // The combo box exists only in kTemplate; in the other dialogs using this procedure there
        // is no control 105 to receive these messages.
        SendDlgItemMessageW(dialog, 105, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
        SendDlgItemMessageW(dialog, 105, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
        SendDlgItemMessageW(dialog, 105, CB_SETCURSEL, 0, 0);
        // TRUE leaves the initial focus to the dialog manager, which gives it to the first tab
        // stop.
        return TRUE;
    case WM_COMMAND:
        // Written as id/notification code. A button click has code BN_CLICKED, 0, so pressing OK
        // is recorded as "command 1/0".
        if (record)
            record->events.push_back("command " + std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)));
        // 77 differs from IDOK, so a test that gets 77 back knows it came through EndDialog and is
        // not merely the button's id.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 77 : IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

class DialogTest : public testing::Test {
protected:
    // The reset runs on both sides of a test, so that it neither meets the state of an earlier one
    // nor leaves its own behind.
    void SetUp() override { qx::window::ResetForTest(); }
    void TearDown() override { qx::window::ResetForTest(); }
};

// Drives the modal loop from an idle script: the first call enters input, the second checks its
// effect and presses OK. Only then does DialogBoxIndirectParamW return.
TEST_F(DialogTest, ModalDialogEndsWithTheValuePassedToEndDialog)
{
    Record record;
    int round = 0;
    qx::window::SetIdleScript([&](HWND active) {
        // The increment takes place in each call, even when the comparison fails: the first call
        // compares 0 and leaves 1, the second compares 1 and leaves 2. So `round == 2` below means
        // the second call.
        if (round++ == 0) {
            qx::window::Type(u"Jo", GetDlgItem(active, 101));
            qx::window::Click(GetDlgItem(active, 102));
            qx::window::Click(GetDlgItem(active, 104));
            // Index 1 is "A4". WM_INITDIALOG selected index 0, so reading back 1 shows that the
            // choice was changed.
            qx::window::Choose(GetDlgItem(active, 105), 1);
            return true;
        }
        if (round == 2) {
            WCHAR text[16];
            GetDlgItemTextW(active, 101, text, 16);
            EXPECT_EQ(std::u16string(text), u"Jo");
            EXPECT_EQ(IsDlgButtonChecked(active, 102), BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(active, 104), BST_CHECKED);
            // 103 was never clicked here; the check on 104 must leave it clear, as they share a
            // group.
            EXPECT_EQ(IsDlgButtonChecked(active, 103), BST_UNCHECKED);
            EXPECT_EQ(SendDlgItemMessageW(active, 105, CB_GETCURSEL, 0, 0), 1);
            qx::window::Click(GetDlgItem(active, IDOK));
            return true;
        }
        // From the third call on there is no more input to give.
        return false;
    });
    const INT_PTR result =
        DialogBoxIndirectParamW(nullptr, kTemplate, nullptr, TestDialogProc, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(result, 77);
    EXPECT_EQ(record.events.front(), "init");
    EXPECT_EQ(record.events.back(), "command 1/0");
}

// Uses a modeless dialog, so no modal loop runs and the test itself has to pump messages after
// every key.
TEST_F(DialogTest, TabMovesAlongTabStopsAndEscapeCancels)
{
    Record record;
    const HWND dialog =
        CreateDialogIndirectParamW(nullptr, kTemplate, nullptr, TestDialogProc, reinterpret_cast<LPARAM>(&record));
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101) << "the first tab stop has the focus";
    // The order of the lines in kTemplate without 104, which is no tab stop, and then round from
    // the last control, 2, to the first, 101.
    const std::vector<int> forward{102, 103, 105, 1, 2, 101};
    for (int id : forward) {
        qx::window::PressKey(VK_TAB);
        qx::window::PumpMessages();
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
    // The second argument holds Shift: from 101 the focus goes backwards round the end to 2.
    qx::window::PressKey(VK_TAB, true);
    qx::window::PumpMessages();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 2);
    // Escape arrives as the command IDCANCEL with code 0, the same event a click on Cancel would
    // record.
    qx::window::PressKey(VK_ESCAPE);
    qx::window::PumpMessages();
    EXPECT_EQ(record.events.back(), "command 2/0");
    DestroyWindow(dialog);
}

// No idle script is set, so nobody can answer the dialog. The call has to return by itself, with
// IDCANCEL, instead of waiting for input.
TEST_F(DialogTest, ANonInteractiveProcessNeverBlocksOnAModalDialog)
{
    Record record;
    const INT_PTR result =
        DialogBoxIndirectParamW(nullptr, kTemplate, nullptr, TestDialogProc, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(result, IDCANCEL);
}

// A push-like check box looks like a push button, pressed in while checked, and a click
// toggles it as it does a check box.
TEST_F(DialogTest, APushLikeCheckBoxIsAButtonThatStaysPressedWhileChecked)
{
    // The edit field is the only tab stop and takes the initial focus, away from both buttons.
    // These have the same size and caption, so a difference in their pixels comes from their
    // state.
    constexpr char kButtons[] = R"(DIALOG 0 0 120 40
STYLE WS_POPUP|WS_CAPTION
CAPTION "Push-like"
FONT 8 "MS Shell Dlg"
CONTROL "" 101 edit WS_TABSTOP|WS_BORDER 5 5 40 12
CONTROL "Options" 106 button BS_AUTOCHECKBOX|BS_PUSHLIKE 5 20 50 14
CONTROL "Options" 107 button BS_PUSHBUTTON 60 20 50 14
)";
    Record record;
    const HWND dialog =
        CreateDialogIndirectParamW(nullptr, kButtons, nullptr, TestDialogProc, reinterpret_cast<LPARAM>(&record));
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    const HWND check = GetDlgItem(dialog, 106);
    const auto pixels = [](HWND button) { return qx::window::Snapshot(button).rgb; };
    EXPECT_EQ(pixels(check), pixels(GetDlgItem(dialog, 107))) << "unchecked, it is drawn as the push button";
    // Sets the state by message and not by a click, so the focus stays in the edit field while the
    // pixels are compared.
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_NE(pixels(check), pixels(GetDlgItem(dialog, 107))) << "checked, it is pressed in";
    // The box is checked at this point, so the first click clears it and the second checks it
    // again.
    qx::window::Click(check);
    qx::window::PumpMessages();
    EXPECT_EQ(IsDlgButtonChecked(dialog, 106), BST_UNCHECKED);
    qx::window::Click(check);
    qx::window::PumpMessages();
    EXPECT_EQ(IsDlgButtonChecked(dialog, 106), BST_CHECKED);
    DestroyWindow(dialog);
}

// In turn: no DIALOG line, three numbers instead of four, a CONTROL line of eight words instead of
// nine, an open quote, an unknown keyword, and a class that does not exist. The last one passes
// the parser and fails only when the control is made.
TEST_F(DialogTest, BrokenTemplatesMakeNoDialog)
{
    for (const char* bad : {"", "DIALOG 0 0 10", "DIALOG 0 0 10 10\nCONTROL \"x\" 1 button 0 0 0 10",
                            "DIALOG 0 0 10 10\nCAPTION \"open", "DIALOG 0 0 10 10\nBOGUS 1",
                            "DIALOG 0 0 10 10\nCONTROL \"x\" 1 nosuchclass 0 0 0 10 10"}) {
        // The parameter is 0, which TestDialogProc would dereference on WM_INITDIALOG, so each of
        // these has to fail before that message. -1 is the result for a dialog that could not be
        // made.
        EXPECT_EQ(DialogBoxIndirectParamW(nullptr, bad, nullptr, TestDialogProc, 0), -1) << bad;
    }
}

// Writes each text into the edit field and reads it back as a number. A failed translation gives
// 0, so only the flag tells it from a field that holds 0.
TEST_F(DialogTest, DialogItemIntegersReadBackWithTheirTranslationFlag)
{
    Record record;
    const HWND dialog =
        CreateDialogIndirectParamW(nullptr, kTemplate, nullptr, TestDialogProc, reinterpret_cast<LPARAM>(&record));
    struct Case {
        const char16_t* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // Blanks around a number are accepted, letters after it are not. -5 is valid only when signed
    // and comes back as 4294967291, its bits as a UINT. 4294967296 is one more than a UINT can
    // hold.
    for (const Case& c : {Case{u"123", FALSE, 123, TRUE}, Case{u" 7 ", FALSE, 7, TRUE}, Case{u"-5", TRUE, static_cast<UINT>(-5), TRUE},
                          Case{u"-5", FALSE, 0, FALSE}, Case{u"4294967296", FALSE, 0, FALSE}, Case{u"12a", FALSE, 0, FALSE},
                          Case{u"", FALSE, 0, FALSE}}) {
        SetDlgItemTextW(dialog, 101, c.text);
        // Neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the comparison
        // below.
        BOOL translated = 2;
        EXPECT_EQ(GetDlgItemInt(dialog, 101, &translated, c.isSigned), c.value);
        EXPECT_EQ(translated, c.translated);
    }
    DestroyWindow(dialog);
}

// The user's typing marks an edit field modified; text the program sets does not.
TEST_F(DialogTest, AnEditFieldKnowsWhetherTheUserChangedIt)
{
    Record record;
    const HWND dialog =
        CreateDialogIndirectParamW(nullptr, kTemplate, nullptr, TestDialogProc, reinterpret_cast<LPARAM>(&record));
    ShowWindow(dialog, SW_SHOW);
    const HWND edit = GetDlgItem(dialog, 101);
    EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), FALSE);
    qx::window::Type(u"Jo", edit);
    qx::window::PumpMessages();
    EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), TRUE);
    SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), FALSE);
    // Typing sets the mark again after EM_SETMODIFY cleared it; otherwise the last check would
    // pass even if SetWindowTextW left the mark alone.
    qx::window::Type(u"e", edit);
    qx::window::PumpMessages();
    SetWindowTextW(edit, u"Set");
    EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), FALSE) << "setting the text clears the mark";
    DestroyWindow(dialog);
}


// A sheet-like dialog: tabs and buttons of its own, and a page made as a control dialog.
constexpr char kFrame[] = R"(DIALOG 0 0 200 120
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Frame"
FONT 8 "MS Shell Dlg"
CONTROL "Tab" 200 button WS_TABSTOP 5 5 40 12
CONTROL "OK" 1 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 50 100 50 14
CONTROL "Cancel" 2 button WS_TABSTOP 105 100 50 14
)";
// Has no WS_VISIBLE, so it starts hidden. Label 304 has no WS_GROUP and so belongs to the group of
// radio buttons 302 and 303; 305 starts the next group, which 306 shares. 301 is alone, because
// 302 starts a new group.
constexpr char kPage[] = R"(DIALOG 0 20 200 70
STYLE WS_CHILD|DS_CONTROL
FONT 8 "MS Shell Dlg"
CONTROL "&Duplex" 301 button WS_TABSTOP|BS_AUTOCHECKBOX 5 5 60 10
CONTROL "&Short edge" 302 button WS_TABSTOP|WS_GROUP|BS_AUTORADIOBUTTON 5 20 60 10
CONTROL "&Long edge" 303 button BS_AUTORADIOBUTTON 5 32 60 10
CONTROL "&Copies:" 304 static SS_LEFT 5 46 30 10
CONTROL "" 305 edit WS_TABSTOP|WS_GROUP|WS_BORDER 40 45 30 12
CONTROL "&Apply" 306 button WS_TABSTOP 80 45 40 12
)";

// Ignores every command and records nothing, so a command sent to the page leaves no trace in the
// frame's Record.
INT_PTR PageProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// Sets up a frame that is shown, with a hidden page as its child; each test decides when to show
// the page. `record` gets the frame's events only.
class ControlDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        // The reset comes first, since it would otherwise act on the windows made below.
        DialogTest::SetUp();
        frame = CreateDialogIndirectParamW(nullptr, kFrame, nullptr, TestDialogProc, reinterpret_cast<LPARAM>(&record));
        ASSERT_TRUE(frame);
        ShowWindow(frame, SW_SHOW);
        page = CreateDialogIndirectParamW(nullptr, kPage, frame, PageProc, 0);
        ASSERT_TRUE(page);
    }
    void TearDown() override
    {
        // Destroys the page too, as it is a child of the frame. This happens while `record`, whose
        // address the frame holds, is still alive.
        DestroyWindow(frame);
        DialogTest::TearDown();
    }

    // The ids of the controls the focus goes to, one press each.
    std::vector<int> Walk(int key, bool shift, size_t presses)
    {
        std::vector<int> ids;
        // Pumps after each press so that the focus has moved before its id is read. The control
        // the walk starts from is not in the result.
        for (size_t i = 0; i < presses; ++i) {
            qx::window::PressKey(key, shift);
            qx::window::PumpMessages();
            ids.push_back(GetDlgCtrlID(GetFocus()));
        }
        return ids;
    }

    // Sends one key with a modifier held and lets it take effect. Letters are given as capitals,
    // because the virtual-key code of a letter is its capital in ASCII.
    void Press(int modifier, int key)
    {
        qx::window::PressKeyWith(modifier, key);
        qx::window::PumpMessages();
    }

    Record record;
    HWND frame = nullptr;
    HWND page = nullptr;
};

// Follows Tab through the frame with the page hidden, shown and disabled. Each walk starts where
// the one before it ended, unless SetFocus comes between.
TEST_F(ControlDialogTest, TabGoesThroughTheControlsOfAShownControlDialogInItsPlace)
{
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 200) << "a hidden control dialog leaves the focus where it was";
    EXPECT_EQ(Walk(VK_TAB, false, 3), (std::vector<int>{1, 2, 200})) << "hidden, it is passed over";
    ShowWindow(page, SW_SHOW);
    // Puts the page right after button 200 in the order of the frame's children, so its tab stops
    // come between 200 and 1. 303 is missing from the walk because it is no tab stop, 304 because
    // it is a label.
    SetWindowPos(page, GetDlgItem(frame, 200), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(Walk(VK_TAB, false, 7), (std::vector<int>{301, 302, 305, 306, 1, 2, 200}));
    EXPECT_EQ(Walk(VK_TAB, true, 3), (std::vector<int>{2, 1, 306}));
    // The backward walk ended on 306, inside the page, so the focus is taken out before the page
    // is disabled.
    SetFocus(GetDlgItem(frame, 200));
    EnableWindow(page, FALSE);
    EXPECT_EQ(Walk(VK_TAB, false, 2), (std::vector<int>{1, 2})) << "nor is a greyed one entered";
}

// Arrows stay within a group, unlike Tab: here they reach 303, which Tab passes over.
TEST_F(ControlDialogTest, ArrowsMoveInTheGroupAndChooseTheRadioButtonsThere)
{
    ShowWindow(page, SW_SHOW);
    SetFocus(GetDlgItem(page, 302));
    EXPECT_EQ(Walk(VK_DOWN, false, 1), (std::vector<int>{303}));
    EXPECT_EQ(IsDlgButtonChecked(page, 303), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, 302), BST_UNCHECKED);
    EXPECT_EQ(Walk(VK_UP, false, 1), (std::vector<int>{302}));
    EXPECT_EQ(IsDlgButtonChecked(page, 302), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, 303), BST_UNCHECKED);
    // From 302 to 303, then past label 304 and round to 302, then to 303 again.
    EXPECT_EQ(Walk(VK_RIGHT, false, 3), (std::vector<int>{303, 302, 303})) << "round the group, over its label";
    EXPECT_EQ(Walk(VK_LEFT, false, 2), (std::vector<int>{302, 303}));
    EXPECT_EQ(IsDlgButtonChecked(page, 303), BST_CHECKED);
    SetFocus(GetDlgItem(page, 301));
    EXPECT_EQ(Walk(VK_DOWN, false, 1), (std::vector<int>{301})) << "a control alone in its group keeps the focus";
    EXPECT_EQ(IsDlgButtonChecked(page, 301), BST_UNCHECKED) << "and a check box is not checked by it";
    // 306 is in the same group as 305, so an arrow that moved through the group would have taken
    // the focus there.
    SetFocus(GetDlgItem(page, 305));
    qx::window::Type(u"12");
    EXPECT_EQ(Walk(VK_LEFT, false, 1), (std::vector<int>{305})) << "an edit field keeps its arrows";
}

// The steps build on each other: every Press starts from the focus that the one before it left.
TEST_F(ControlDialogTest, AltAndALetterActOnTheControlItsMnemonicNames)
{
    ShowWindow(page, SW_SHOW);
    Press(VK_MENU, 'D');
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 301);
    EXPECT_EQ(IsDlgButtonChecked(page, 301), BST_CHECKED) << "a check box's mnemonic checks it";
    Press(VK_MENU, 'L');
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 303);
    EXPECT_EQ(IsDlgButtonChecked(page, 303), BST_CHECKED);
    Press(VK_MENU, 'C');
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 305) << "a label's mnemonic leads to the control after it";
    Press(VK_MENU, 'A');
    // The one event is "init". Apply's command goes to its parent, the page, whose procedure
    // ignores it.
    EXPECT_EQ(record.events.size(), 1u) << "the page's button tells the page, not the frame";
    // Works without Alt because Apply, a button, has the focus; in edit field 305 the letter would
    // be typed as text.
    qx::window::Type(u"s");
    qx::window::PumpMessages();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 302) << "on a button a plain letter is its mnemonic";
    Press(VK_MENU, 'Q');
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 302) << "a letter no control has does nothing";
    ShowWindow(page, SW_HIDE);
    SetFocus(GetDlgItem(frame, 200));
    // No caption in the frame has a mnemonic, so D could match only the hidden page's check box.
    Press(VK_MENU, 'D');
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 200) << "a hidden page's mnemonics do nothing";
}

// The focus is in the page's edit field, while the default button belongs to the frame; the page
// has none of its own. Enter therefore has to find the button outside the dialog that holds the
// focus.
TEST_F(ControlDialogTest, EnterPressesOnlyAnEnabledDefaultButton)
{
    ShowWindow(page, SW_SHOW);
    SetFocus(GetDlgItem(page, 305));
    EnableWindow(GetDlgItem(frame, IDOK), FALSE);
    qx::window::PressKey(VK_RETURN);
    qx::window::PumpMessages();
    EXPECT_EQ(record.events, (std::vector<std::string>{"init"})) << "a greyed default button is not pressed";
    EnableWindow(GetDlgItem(frame, IDOK), TRUE);
    qx::window::PressKey(VK_RETURN);
    qx::window::PumpMessages();
    EXPECT_EQ(record.events.back(), "command 1/0");
}

// A dialog box opened from a control holds the whole window that control lies in.
TEST_F(ControlDialogTest, ADialogBoxHoldsTheTopWindowOfItsOwner)
{
    ShowWindow(page, SW_SHOW);
    const HWND tab = GetDlgItem(frame, 200);
    int round = 0;
    // Returns before touching `round` while the frame, or no window, is active, so round 0 is the
    // first call in which the inner dialog box is active.
    qx::window::SetIdleScript([&](HWND active) {
        if (active == frame || !active)
            return false;
        if (round++ == 0) {
            EXPECT_FALSE(IsWindowEnabled(frame));
            // Three clicks that must have no effect: two on the frame's own buttons and one on a
            // check box in the page. The page is never disabled itself, so the last click is held
            // off only by the frame above it.
            qx::window::Click(tab);
            qx::window::Click(GetDlgItem(frame, IDOK));
            qx::window::Click(GetDlgItem(page, 301));
            return true;
        }
        qx::window::Click(GetDlgItem(active, IDCANCEL));
        return true;
    });
    // A separate Record, so that the inner box's events do not mix with those checked for the
    // frame.
    Record inner;
    // The owner passed is button 306, a control in the page. The window that gets disabled is the
    // frame, the top of that chain.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, kTemplate, GetDlgItem(page, 306), TestDialogProc,
                                      reinterpret_cast<LPARAM>(&inner)),
              IDCANCEL);
    EXPECT_EQ(record.events, (std::vector<std::string>{"init"})) << "no click reached the frame";
    EXPECT_EQ(IsDlgButtonChecked(page, 301), BST_UNCHECKED);
    // The frame must be enabled again once the box has closed, or it could take no more input.
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_TRUE(IsWindowEnabled(page));
}

} // namespace

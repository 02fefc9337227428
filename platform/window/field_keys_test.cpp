// A dialog's fields worked by keys: Tab, Shift+Tab and a label's mnemonic select the whole
// text of the field they bring the focus to, so that typing replaces it; in a drop-down combo
// box's field the arrows choose the next entry and the list opens, chooses and closes by keys.
#include "platform/window/headless.h"
#include "platform/window/winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Works a small dialog with simulated keys and clicks and compares what its fields then show. The
// fixture builds the dialog from this template and puts the focus on the check box; a test presses
// keys through helpers that pump the message queue, then reads the field text, the chosen entry
// and the list state. RecordingProc logs notifications into the fixture's commands_, whose address
// it gets at creation. Tests that check the log clear it after their own preparations, so that it
// holds just what the keys caused.
constexpr char kFieldKeysTemplate[] = R"(DIALOG 0 0 160 90
STYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
CAPTION "Fields"
FONT 8 "MS Shell Dlg"
CONTROL "Check" 102 button WS_TABSTOP|BS_AUTOCHECKBOX 5 5 60 10
CONTROL "&Name:" 100 static SS_LEFT 5 20 40 10
CONTROL "" 101 edit WS_TABSTOP|WS_BORDER 50 20 100 12
CONTROL "&Paper:" 104 static SS_LEFT 5 37 40 10
CONTROL "" 105 combobox WS_TABSTOP|CBS_DROPDOWN 50 37 100 50
CONTROL "OK" 1 button WS_TABSTOP|WS_GROUP|BS_DEFPUSHBUTTON 50 70 50 14
CONTROL "Cancel" 2 button WS_TABSTOP 105 70 50 14
)";

constexpr int kCheck = 102, kName = 101, kPaper = 105;
// The order matters: the box has no sorting style, so Letter is entry 0, A4 entry 1 and Legal
// entry 2, and the tests expect these numbers.
const char16_t* const kPapers[] = {u"Letter", u"A4", u"Legal"};

INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG has stored the log's address, so a command that comes earlier is
    // answered but not recorded.
    auto* commands = reinterpret_cast<std::vector<std::string>*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetDlgItemTextW(dialog, kName, u"Old");
        for (const char16_t* paper : kPapers)
            SendDlgItemMessageW(dialog, kPaper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
        // Starts on the middle entry, which leaves one entry to reach in either direction.
        SendDlgItemMessageW(dialog, kPaper, CB_SETCURSEL, 1, 0);
        return TRUE;
    case WM_COMMAND:
        // A record reads "control id/notification code": 105/1 is CBN_SELCHANGE of the combo box,
        // 105/7 CBN_DROPDOWN, 105/8 CBN_CLOSEUP, and 1/0 a click on OK. The edit control's change
        // and focus codes are left out, since filling and entering the name field would add them.
        if (commands && HIWORD(wParam) != EN_CHANGE && HIWORD(wParam) != EN_SETFOCUS && HIWORD(wParam) != EN_KILLFOCUS)
            commands->push_back(std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)));
        // No command ends the dialog, so a test can press both OK and Cancel and still find the
        // window there.
        return TRUE;
    default:
        return FALSE;
    }
}

class FieldKeysTest : public testing::Test {
protected:
    void SetUp() override
    {
        qx::window::ResetForTest();
        dialog_ = CreateDialogIndirectParamW(nullptr, kFieldKeysTemplate, nullptr, RecordingProc,
                                             reinterpret_cast<LPARAM>(&commands_));
        ASSERT_TRUE(dialog_);
        ShowWindow(dialog_, SW_SHOW);
        // The check box is the tab stop just before the name field; the label between them is no
        // tab stop, so one Tab reaches the field.
        SetFocus(GetDlgItem(dialog_, kCheck));
    }
    void TearDown() override { qx::window::ResetForTest(); }

    static void Press(int key, bool shift = false)
    {
        // The queue is pumped after the key, so that a check on the next line sees its effect.
        qx::window::PressKey(key, shift);
        qx::window::PumpMessages();
    }
    static void PressWith(int modifier, int key)
    {
        qx::window::PressKeyWith(modifier, key);
        qx::window::PumpMessages();
    }
    static void TypeText(std::u16string_view text)
    {
        qx::window::Type(text);
        qx::window::PumpMessages();
    }
    std::u16string Text(int id) const
    {
        WCHAR text[64] = {};
        GetDlgItemTextW(dialog_, id, text, 64);
        return text;
    }
    LRESULT Selection() const { return SendDlgItemMessageW(dialog_, kPaper, CB_GETCURSEL, 0, 0); }
    bool ListOpen() const { return SendDlgItemMessageW(dialog_, kPaper, CB_GETDROPPEDSTATE, 0, 0) != 0; }

    HWND dialog_ = nullptr;
    std::vector<std::string> commands_;
};

TEST_F(FieldKeysTest, TheKeysThatBringTheFocusToAFieldSelectItsTextAndAClickDoesNot)
{
    struct Way {
        const char* name;
        // A plain function pointer: the lambdas capture nothing and are handed the dialog instead.
        void (*reach)(HWND dialog);
        // What the field holds once "New" is typed over "Old": "New" if the whole text was
        // selected, "NewOld" if the caret merely stood at the start.
        std::u16string typed;
    };
    const Way ways[] = {
        {"Tab", [](HWND) { Press(VK_TAB); }, u"New"},
        {"Shift+Tab", [](HWND d) { SetFocus(GetDlgItem(d, kPaper)); Press(VK_TAB, true); }, u"New"},
        {"the label's mnemonic", [](HWND) { PressWith(VK_MENU, 'N'); }, u"New"},
        {"a click", [](HWND d) { qx::window::Click(GetDlgItem(d, kName)); qx::window::PumpMessages(); }, u"NewOld"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Text and focus are put back in each round, so that a way is judged by its own effect and
        // not by a selection the round before left.
        SetDlgItemTextW(dialog_, kName, u"Old");
        SetFocus(GetDlgItem(dialog_, kCheck));
        way.reach(dialog_);
        ASSERT_EQ(GetDlgCtrlID(GetFocus()), kName);
        TypeText(u"New");
        EXPECT_EQ(Text(kName), way.typed);
    }
}

TEST_F(FieldKeysTest, TabAndTheMnemonicSelectTheTextOfAComboBoxsField)
{
    for (bool mnemonic : {false, true}) {
        SCOPED_TRACE(mnemonic ? "mnemonic" : "Tab");
        SetFocus(GetDlgItem(dialog_, kName));
        SendDlgItemMessageW(dialog_, kPaper, CB_SETCURSEL, 1, 0);
        // Takes away any selection in the box's edit child. If the key then selected nothing,
        // typing would give "B5A4" instead of "B5".
        SendMessageW(GetWindow(GetDlgItem(dialog_, kPaper), GW_CHILD), EM_SETSEL, 0, 0);
        if (mnemonic)
            PressWith(VK_MENU, 'P');
        else
            Press(VK_TAB);
        // The focus sits in the edit child of the combo box, so it is the parent that is compared.
        ASSERT_EQ(GetParent(GetFocus()), GetDlgItem(dialog_, kPaper));
        TypeText(u"B5");
        EXPECT_EQ(Text(kPaper), u"B5");
    }
}

TEST_F(FieldKeysTest, TheArrowsInAComboBoxsFieldChooseThePreviousOrNextEntryAsAMouseChoiceDoes)
{
    SetFocus(GetDlgItem(dialog_, kPaper));
    commands_.clear();
    Press(VK_DOWN);
    EXPECT_EQ(Selection(), 2);
    EXPECT_EQ(Text(kPaper), u"Legal");
    Press(VK_DOWN);
    EXPECT_EQ(Selection(), 2) << "the last entry stays chosen";
    Press(VK_UP);
    Press(VK_UP);
    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(Text(kPaper), u"Letter");
    // Four presses give three notifications: 1 to 2, no move at the last entry, 2 to 1, then 1 to
    // 0.
    EXPECT_EQ(commands_, (std::vector<std::string>{"105/1", "105/1", "105/1"}));
    EXPECT_EQ(GetParent(GetFocus()), GetDlgItem(dialog_, kPaper)) << "the arrows leave the focus in the field";
}

// Opened by F4 or Alt+Down, the list is walked by the arrows without choosing; Enter chooses
// the entry they came to and Escape goes back to the chosen one, neither pressing a button.
TEST_F(FieldKeysTest, AnOpenListChoosesOnEnterAndNotOnEscapeWithoutReachingTheButtons)
{
    struct Case {
        const char* name;
        bool withAlt;
        int closingKey;
        LRESULT chosen;
        std::u16string shown;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"F4, Down, Enter", false, VK_RETURN, 2, u"Legal", {"105/7", "105/8", "105/1"}},
        {"Alt+Down, Down, Enter", true, VK_RETURN, 2, u"Legal", {"105/7", "105/8", "105/1"}},
        {"F4, Down, Escape", false, VK_ESCAPE, 1, u"A4", {"105/7", "105/8"}},
        {"Alt+Down, Up, Escape", true, VK_ESCAPE, 1, u"A4", {"105/7", "105/8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier round may have ended on entry 2, so the start is set again.
        SendDlgItemMessageW(dialog_, kPaper, CB_SETCURSEL, 1, 0);
        SetFocus(GetDlgItem(dialog_, kPaper));
        commands_.clear();
        if (c.withAlt)
            PressWith(VK_MENU, VK_DOWN);
        else
            Press(VK_F4);
        EXPECT_TRUE(ListOpen());
        // From A4 the last case goes up to Letter, the others down to Legal; either way the field
        // shows another text than the chosen entry's.
        Press(c.closingKey == VK_ESCAPE && c.withAlt ? VK_UP : VK_DOWN);
        EXPECT_EQ(Selection(), 1) << "moving in the open list chooses nothing yet";
        EXPECT_NE(Text(kPaper), u"A4") << "the field shows the entry the arrow came to";
        Press(c.closingKey);
        EXPECT_FALSE(ListOpen());
        EXPECT_EQ(Selection(), c.chosen);
        EXPECT_EQ(Text(kPaper), c.shown);
        EXPECT_EQ(commands_, c.commands) << "neither OK nor Cancel is pressed";
        EXPECT_TRUE(IsWindow(dialog_));
    }
}

// The field may show another text than its chosen entry: "Untitled" over entry 0, or a name
// typed over entry 1. The arrows put their entry in the field; closing with nothing chosen gives
// back the text it had, and Enter chooses the entry it shows, as a click would, once that text
// is not the one it had. Opened and closed again at once, the list chooses nothing.
TEST_F(FieldKeysTest, ClosingTheListGivesBackOrChoosesTheTextTheFieldShows)
{
    struct Case {
        const char* name;
        // Both the entry chosen at the start and the one expected at the end: the arrows in each
        // row lead back to it, so what differs is the text and the notifications.
        LRESULT selected;
        std::u16string before;
        bool typed; // typed over the selected entry's text, else set by the program
        std::vector<int> keys;
        std::u16string shown;
        std::vector<std::string> commands;
    };
    // The list reports its closing before the choice, hence 8 comes ahead of 1.
    const std::vector<std::string> closed{"105/7", "105/8"}, chosen{"105/7", "105/8", "105/1"};
    const Case cases[] = {
        {"Untitled, F4, Up, Escape", 0, u"Untitled", false, {VK_F4, VK_UP, VK_ESCAPE}, u"Untitled", closed},
        {"Untitled, F4, Up, Enter", 0, u"Untitled", false, {VK_F4, VK_UP, VK_RETURN}, u"Letter", chosen},
        {"Untitled, F4, Enter", 0, u"Untitled", false, {VK_F4, VK_RETURN}, u"Untitled", closed},
        {"typed, F4, Down, Up, Escape", 1, u"B5", true, {VK_F4, VK_DOWN, VK_UP, VK_ESCAPE}, u"B5", closed},
        {"typed, F4, Down, Up, Enter", 1, u"B5", true, {VK_F4, VK_DOWN, VK_UP, VK_RETURN}, u"A4", chosen},
        {"typed, F4, Up, Down, Tab", 1, u"B5", true, {VK_F4, VK_UP, VK_DOWN, VK_TAB}, u"B5", closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendDlgItemMessageW(dialog_, kPaper, CB_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
        SetFocus(GetDlgItem(dialog_, kPaper));
        if (c.typed) {
            // The range 0 to -1 selects the whole text, so the typed name replaces the entry's
            // text rather than joining it.
            SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
            TypeText(c.before);
        } else {
            SetDlgItemTextW(dialog_, kPaper, c.before.c_str());
        }
        ASSERT_EQ(Text(kPaper), c.before);
        commands_.clear();
        for (int key : c.keys)
            Press(key);
        EXPECT_FALSE(ListOpen());
        EXPECT_EQ(Selection(), c.selected);
        EXPECT_EQ(Text(kPaper), c.shown);
        EXPECT_EQ(commands_, c.commands);
    }
}

// Escape gives back the field itself: typing goes on where it stopped, as a change of the person's.
TEST_F(FieldKeysTest, TypingGoesOnInTheFieldAnOpenListGaveBack)
{
    SetFocus(GetDlgItem(dialog_, kPaper));
    // The edit child, not the box: the selection and modify messages below are meant for it.
    const HWND field = GetFocus();
    SendMessageW(field, EM_SETSEL, 0, -1);
    TypeText(u"B5");
    Press(VK_F4);
    Press(VK_DOWN);
    Press(VK_ESCAPE);
    // Setting an edit control's text by WM_SETTEXT clears this flag, so giving the text back must
    // also keep the mark of the person's change.
    EXPECT_NE(SendMessageW(field, EM_GETMODIFY, 0, 0), FALSE);
    TypeText(u"R");
    // The caret must be back behind "B5": at the start the text would become "RB5", and with all
    // of it selected just "R".
    EXPECT_EQ(Text(kPaper), u"B5R");
}

TEST_F(FieldKeysTest, EnterAndEscapeReachTheButtonsOnceTheListIsClosed)
{
    SetFocus(GetDlgItem(dialog_, kPaper));
    Press(VK_F4);
    EXPECT_TRUE(ListOpen());
    Press(VK_F4);
    EXPECT_FALSE(ListOpen()) << "F4 closes the list it opened";
    commands_.clear();
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    // With the focus still in the box's field, Enter goes to the default button and Escape to
    // Cancel, whose id is 2.
    EXPECT_EQ(commands_, (std::vector<std::string>{"1/0", "2/0"}));
}

TEST_F(FieldKeysTest, LeavingTheBoxClosesItsListWithNothingChosen)
{
    SetFocus(GetDlgItem(dialog_, kPaper));
    Press(VK_F4);
    Press(VK_DOWN);
    ASSERT_TRUE(ListOpen());
    // Makes sure the field shows an entry that is not chosen, so that the A4 found after Tab has
    // really been given back.
    ASSERT_EQ(Text(kPaper), u"Legal");
    Press(VK_TAB);
    EXPECT_FALSE(ListOpen());
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(Text(kPaper), u"A4");
}

} // namespace

// Choice lists, name lists, the list control and its Save/Delete/Rename button under
// scripted input.
#include "ui/kit/choice_list.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/name_list.h"

#include <string>

namespace qx::kit::test {
namespace {

// Drives choice lists, name lists and the action button through real dialog controls, all built
// from this one template. The dialog tests first fill a list object, or leave it empty, then
// initialise the controls, open the dialog, send input and pump the queue before checking. The
// name list tests need no window and call the list directly.
constexpr char kListTemplate[] = R"(DIALOG 0 0 200 80
CAPTION "Lists"
CONTROL "" 400 combobox WS_TABSTOP|CBS_DROPDOWNLIST 5 5 90 60
CONTROL "" 401 listbox WS_TABSTOP|LBS_NOTIFY 100 5 90 40
CONTROL "" 402 combobox WS_TABSTOP|CBS_DROPDOWN 5 25 90 60
CONTROL "Save" 403 button WS_TABSTOP 5 45 40 14
CONTROL "OK" 1 button WS_TABSTOP 100 60 40 14
)";

class ListControlsTest : public KitTest {};

TEST_F(ListControlsTest, ChoiceListsMapTextsToValuesAndSkipPairsWithoutText)
{
    CChoiceList list;
    list.Allocate(4);
    // Each pair is a string id and a value. The second has string id 0, so the list has four
    // positions but the boxes show three lines.
    const short pairs[4][2] = {{416, 1}, {0, 99}, {419, 9}, {417, 5}};
    for (short i = 0; i < 4; ++i)
        list.SetPair(pairs[i][0], pairs[i][1], i);
    TestDialog dialog(monitor.get(), kListTemplate);
    CChoiceControl combo, box;
    combo.Init(&dialog, 0, 9300, 400, 0, 0, 1, 1, 1, &list);
    box.Init(&dialog, 0, 9301, 401, 0, 0, 1, 1, 0, &list);
    const HWND window = dialog.Open();
    EXPECT_EQ(SendDlgItemMessageW(window, 400, CB_GETCOUNT, 0, 0), 3) << "the pair without text takes no line";
    EXPECT_EQ(SendDlgItemMessageW(window, 401, LB_GETCOUNT, 0, 0), 3);
    WCHAR text[32];
    SendDlgItemMessageW(window, 400, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"A4");
    short stringId = 0, value = 0, index = 0;
    EXPECT_EQ(combo.FindValue(&stringId, 9, &index), 1);
    EXPECT_EQ(stringId, 419);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(combo.FindStringId(417, &value, &index), 1);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(combo.FindValue(&stringId, 77, &index), 0);
    qx::window::Choose(GetDlgItem(window, 401), 2);
    qx::window::PumpMessages();
    box.ReadWindowState();
    EXPECT_EQ(box.GetValue(), 2);
    // Choosing a line and then reading the window state counts as one modification, not two.
    EXPECT_EQ(dialog.modified, 1);
    SendDlgItemMessageW(window, 401, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    box.ReadWindowState();
    EXPECT_EQ(box.GetValue(), 2) << "no selection is no change";
    list.SetDefaultIndex(0);
    combo.ResetToDefault();
    EXPECT_EQ(SendDlgItemMessageW(window, 400, CB_GETCURSEL, 0, 0), 0);
    dialog.Close();
}

// GetNameAt leaves the buffer alone when there is no entry, so the zeroed buffer turns into an
// empty string. The id is written in both cases.
std::u16string NameAt(CNameList& list, short index, short* id = nullptr)
{
    WCHAR name[kNameLength] = {};
    short entryId = 0;
    list.GetNameAt(name, &entryId, index);
    if (id)
        *id = entryId;
    return name;
}

TEST(NameListTest, IdsFollowTheLastEntryAndDeletingMovesTheSelection)
{
    CNameList list;
    // The first id is the default plus one: 7 gives 8, then 9 for the next entry.
    list.SetDefaultId(7);
    list.Add(u"First");
    list.Add(u"Second");
    short id = 0;
    NameAt(list, 0, &id);
    EXPECT_EQ(id, 8);
    NameAt(list, 1, &id);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(list.GetCurSel(), 1);
    list.Add(u"Third");
    list.Add(u"Fourth");
    struct Case {
        short select;
        short expected;
    };
    // The four ids are 8, 9, 10 and 11. Deleting index 3 and then index 1 leaves 8 and 10, with
    // the selection going to 2 and then to 0.
    for (const Case& c : {Case{3, 2}, Case{1, 0}}) {
        list.SetCurSel(c.select);
        // A null box is allowed here: the entry goes and the window steps are skipped.
        list.DeleteCurrent(nullptr);
        EXPECT_EQ(list.GetCurSel(), c.expected);
    }
    EXPECT_EQ(list.GetCount(), 2);
    list.Add(u"Fifth");
    NameAt(list, 2, &id);
    // The last entry left has id 10, so the new one gets 11. Counting from the default, 7 + 2 + 1,
    // would give 10 a second time.
    EXPECT_EQ(id, 11) << "ids follow the last entry, not the count";
    EXPECT_EQ(NameAt(list, 5, &id), u"");
    EXPECT_EQ(id, 7) << "no entry gives the default id";
}

TEST(NameListTest, FindByNameTakesTheLastMatchAndNeedsBothOutputs)
{
    CNameList list;
    list.Add(u"Same");
    list.Add(u"Other");
    list.Add(u"Same");
    short id = 0, index = 0;
    EXPECT_EQ(list.FindByName(u"Same", &id, &index), 1);
    // "Same" stands at indexes 0 and 2; the search runs on to the end, so index 2 with id 3 is
    // reported.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(list.FindByName(u"same", &id, &index), 0) << "exact comparison";
    EXPECT_EQ(list.FindByName(u"Same", nullptr, &index), 0);
    WCHAR name[kNameLength];
    EXPECT_EQ(list.FindById(name, 2, &index), 1);
    EXPECT_EQ(std::u16string(name), u"Other");
}

TEST(NameListTest, LongNamesAreCutToFitTheirEntry)
{
    CNameList list;
    const std::u16string longName(400, u'x');
    list.Add(longName.c_str());
    // One place of the entry is kept for the terminating zero.
    EXPECT_EQ(NameAt(list, 0), std::u16string(kNameLength - 1, u'x'));
}

TEST_F(ListControlsTest, TypingSavingAndDeletingSwitchTheActionButton)
{
    CNameList names;
    TestDialog dialog(monitor.get(), kListTemplate);
    CListControl list;
    CActionButton action;
    list.Init(&dialog, 0, 9400, 402, 0, 0, 1, 1, &names);
    // The button registers itself with the list here, so the list must be initialised before it.
    action.Init(&dialog, 0, 9401, 403, 0, 0, 1, 1, &list);
    const HWND window = dialog.Open();
    // The combo box's own edit child sends its change notices to the combo box, where the list
    // control picks them up.
    const HWND edit = GetDlgItem(GetDlgItem(window, 402), kComboEditId);
    ASSERT_TRUE(edit);
    qx::window::Type(u"A name that is longer than thirty-one characters", edit);
    qx::window::PumpMessages();
    // The list is still empty and its selection is 0, which selects the save mode.
    EXPECT_EQ(action.GetMode(), CActionButton::kSave) << "typing with the first entry selected";
    qx::window::Click(GetDlgItem(window, 403));
    qx::window::PumpMessages();
    EXPECT_EQ(action.GetMode(), CActionButton::kDelete);
    ASSERT_EQ(names.GetCount(), 1);
    EXPECT_EQ(NameAt(names, 0), u"A name that is longer than thir") << "31 characters are kept";
    list.AddName(u"Second");
    list.SetValue(1);
    qx::window::Type(u"x", edit);
    qx::window::PumpMessages();
    // With the selection at index 1, typing offers renaming instead of saving.
    EXPECT_EQ(action.GetMode(), CActionButton::kRename);
    qx::window::Click(GetDlgItem(window, 403));
    qx::window::PumpMessages();
    // A click in rename mode takes the deleting branch: "Second" goes, one name is left and the
    // button turns back to save.
    EXPECT_EQ(names.GetCount(), 1);
    EXPECT_EQ(action.GetMode(), CActionButton::kSave);
    WCHAR caption[16];
    GetDlgItemTextW(window, 403, caption, 16);
    EXPECT_FALSE(std::u16string(caption).empty());
    dialog.Close();
}

TEST_F(ListControlsTest, AddUniqueKeepsNamesThatDifferInCase)
{
    CNameList names;
    TestDialog dialog(monitor.get(), kListTemplate);
    CListControl list;
    list.Init(&dialog, 0, 9400, 402, 0, 0, 1, 1, &names);
    const HWND window = dialog.Open();
    list.AddName(u"Name");
    list.AddName(u"Name");
    list.AddName(u"NAME");
    // The repeated "Name" is dropped, while "NAME" is added and selected at index 1. The box count
    // matches because the box is emptied before it is refilled.
    EXPECT_EQ(names.GetCount(), 2);
    EXPECT_EQ(SendDlgItemMessageW(window, 402, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessageW(window, 402, CB_GETCURSEL, 0, 0), 1);
    dialog.Close();
}

} // namespace
} // namespace qx::kit::test

// The settings sheet's fields worked by keys alone: a field reached by Tab takes what is typed
// in place of its text, and a stored Quick Set is chosen by the arrows or from the opened list
// as a click chooses it; the list closed by Escape gives the field back as it was. Enter right
// after a Save, or after a rename given up, keeps the set; after a Delete it closes the sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/wide_string.h"
#include "platform/window/headless.h"
#include "tests/support/machine_root.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/sheet/testing/sheet_script.h"
#include "ui/sheet/testing/sheet_keys.h"
#include "ui/sheet/testing/sheet_test.h"

namespace qx::driverui::test::field_keys {
namespace {

const SheetModel kModels[] = {{kQx7Printer, kQx7Model, "qx7"}, {kQx5Printer, kQx5Model, "qx5"}};

constexpr int kQuickSetBox = 3311, kQuickSetButton = 3312, kCopies = 3711, kLandscape = 3717;
constexpr int kMostPresses = 100;

// Tab from the focus until it is on the item `id` of the page in view.
void TabTo(int id)
{
    for (int i = 0; i < kMostPresses && GetDlgCtrlID(FocusedControl()) != id; ++i)
        Press(VK_TAB);
    ASSERT_EQ(GetDlgCtrlID(FocusedControl()), id) << "Tab reaches item " << id;
}

// "Alpha" typed into the Quick Set box reached by Tab, then Tab to Save and Space.
void SaveAlphaByKeys()
{
    TabTo(kQuickSetBox);
    qx::window::Type(u"Alpha");
    qx::window::PumpMessages();
    Press(VK_TAB);
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), kQuickSetButton);
    Press(VK_SPACE);
}

// Each test on a machine of its own, so that the Quick Sets stored are seen by no other test.
class SheetFieldKeysTest : public SheetTest<SheetModel> {
protected:
    LONG Open(PRIVDEVMODE& out, std::vector<Step> steps)
    {
        const PRIVDEVMODE start = Defaults(GetParam().printer);
        return RunSheet(GetParam().printer, &start, out, std::move(steps));
    }

    // A Quick Set "Sideways" printing landscape, stored by clicks; the record it hands back.
    PRIVDEVMODE StoreSideways()
    {
        PRIVDEVMODE out{};
        EXPECT_EQ(Open(out, {[](HWND f) { ShowPage(f, kBasicsPage); },
                             [](HWND f) { qx::window::Click(ShownItem(f, kLandscape)); },
                             [](HWND f) {
                                 const HWND edit = GetWindow(ShownItem(f, kQuickSetBox), GW_CHILD);
                                 SetFocus(edit);
                                 SendMessageW(edit, EM_SETSEL, 0, -1);
                                 qx::window::Type(u"Sideways", edit);
                             },
                             [](HWND f) { qx::window::Click(ShownItem(f, kQuickSetButton)); },
                             [](HWND dialog) { qx::window::Click(GetDlgItem(dialog, IDOK)); }, PressOk}),
                  IDOK);
        return out;
    }

    qx::test::ScopedMachineRoot root_;
};

TEST_P(SheetFieldKeysTest, ANumberTypedInAFieldReachedByTabReplacesItsText)
{
    PRIVDEVMODE out{};
    ASSERT_EQ(Open(out, {[](HWND) {
                             for (int page = kPaperPage; page < kBasicsPage; ++page)
                                 PressWith(VK_CONTROL, VK_NEXT);
                         },
                         [](HWND f) {
                             ASSERT_EQ(TextOf(ShownItem(f, kCopies)), u"1");
                             TabTo(kCopies);
                             qx::window::Type(u"3");
                             qx::window::PumpMessages();
                             Press(VK_RETURN);
                         }}),
              IDOK);
    EXPECT_EQ(+out.dm.dmCopies, 3);
}

TEST_P(SheetFieldKeysTest, AQuickSetNamedByKeysAfterTabIsStoredUnderExactlyThatName)
{
    PRIVDEVMODE out{};
    ASSERT_EQ(Open(out, {[](HWND f) {
                             ASSERT_EQ(TextOf(ShownItem(f, kQuickSetBox)), u"Untitled");
                             SaveAlphaByKeys();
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

// Enter with the focus on the name box, which shows the set "Alpha" beside Delete: the sheet's OK.
void EnterOnAlpha(HWND frame)
{
    EXPECT_EQ(TextOf(ShownItem(frame, kQuickSetButton)), u"Delete");
    EXPECT_EQ(FocusedControl(), ShownItem(frame, kQuickSetBox));
    EXPECT_EQ(TextOf(GetFocus()), u"Alpha");
    Press(VK_RETURN);
    if (IsWindowVisible(frame)) {
        ADD_FAILURE() << "Enter left the sheet open";
        PressCancel(frame);
    }
}

// The sheet opened on the record OK handed back shows "Alpha" stored and chosen.
void ExpectAlphaKept(std::u16string_view printer, const PRIVDEVMODE& handedBack)
{
    EXPECT_NE(handedBack.pdmQuickSetMarker, 0u) << "the settings name the set";
    const Step look = [](HWND f) {
        const HWND box = ShownItem(f, kQuickSetBox);
        ASSERT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 2) << "Factory Defaults and the set";
        EXPECT_EQ(EntryOf(box, 1), u"Alpha");
        EXPECT_EQ(TextOf(box), u"Alpha") << "the sheet opens on the set OK handed back";
        PressOk(f);
    };
    PRIVDEVMODE again{};
    ASSERT_EQ(RunSheet(printer, &handedBack, again, {look}), IDOK);
}

// Enter right after a Save done by keys is the sheet's OK: the save turns the button into
// Delete, and the focus goes on to the name box, so that the set saved stays stored and chosen.
TEST_P(SheetFieldKeysTest, EnterRightAfterASaveByKeysClosesTheSheetAndKeepsTheSet)
{
    const Step saveByKeys = [](HWND) { SaveAlphaByKeys(); };
    const Step confirmInTheSaveDialog = [](HWND) { Press(VK_RETURN); };
    PRIVDEVMODE out{};
    ASSERT_EQ(Open(out, {saveByKeys, confirmInTheSaveDialog, EnterOnAlpha}), IDOK);
    ExpectAlphaKept(GetParam().printer, out);
}

// A rename given up in the save dialog shows the set chosen again beside Delete: the focus goes
// on to the name box there too, so that Enter is the sheet's OK and the set stays stored.
TEST_P(SheetFieldKeysTest, EnterAfterARenameGivenUpClosesTheSheetAndKeepsTheSet)
{
    PRIVDEVMODE saved{};
    ASSERT_EQ(Open(saved, {[](HWND) { SaveAlphaByKeys(); }, [](HWND) { Press(VK_RETURN); }, PressOk}), IDOK);
    const Step renameByKeys = [](HWND f) {
        TabTo(kQuickSetBox);
        Press(VK_DOWN);
        ASSERT_EQ(TextOf(ShownItem(f, kQuickSetBox)), u"Alpha");
        qx::window::Type(u"Beta");
        qx::window::PumpMessages();
        ASSERT_EQ(TextOf(ShownItem(f, kQuickSetButton)), u"Rename");
        Press(VK_TAB);
        ASSERT_EQ(GetDlgCtrlID(GetFocus()), kQuickSetButton);
        Press(VK_SPACE);
    };
    const Step cancelTheSaveDialog = [](HWND) { Press(VK_ESCAPE); };
    PRIVDEVMODE out{};
    ASSERT_EQ(Open(out, {renameByKeys, cancelTheSaveDialog, EnterOnAlpha}), IDOK);
    ExpectAlphaKept(GetParam().printer, out);
}

// Enter right after a Delete done by keys is the sheet's OK too: the delete turns the button
// into Save beside "Untitled", and the focus goes on to the name box, so that Enter does not
// press Save for a set named "Untitled", which is refused with a message.
TEST_P(SheetFieldKeysTest, EnterRightAfterADeleteByKeysClosesTheSheet)
{
    const Step deleteThenEnter = [](HWND f) {
        Press(VK_TAB);
        ASSERT_EQ(GetDlgCtrlID(GetFocus()), kQuickSetButton) << "Tab from the name box to Delete";
        Press(VK_SPACE);
        EXPECT_EQ(TextOf(ShownItem(f, kQuickSetButton)), u"Save");
        if (FocusedControl() != ShownItem(f, kQuickSetBox)) {
            ADD_FAILURE() << "the focus stayed on Save, where Enter asks for a name";
            PressCancel(f);
            return;
        }
        EXPECT_EQ(TextOf(GetFocus()), u"Untitled");
        Press(VK_RETURN);
        if (IsWindowVisible(f)) {
            ADD_FAILURE() << "Enter left the sheet open";
            PressCancel(f);
        }
    };
    PRIVDEVMODE out{};
    ASSERT_EQ(Open(out, {[](HWND) { SaveAlphaByKeys(); }, [](HWND) { Press(VK_RETURN); }, deleteThenEnter}), IDOK);
    EXPECT_EQ(out.pdmQuickSetMarker, 0u) << "the settings name no set";
}

// The keys that choose a stored set, and the entries clicks choose to the same end. The box
// starts Untitled on entry 0, Factory Defaults: as the sheet opens, or after landscape is
// chosen, or with a name typed in it; the clicks start the same way.
struct KeyChoice {
    const char* name;
    std::vector<int> keys;
    bool altFirst = false; // Alt+Down before the keys
    std::vector<int> clicked;
    std::u16string typed = {};
    bool landscapeFirst = false;
};

const KeyChoice kChoices[] = {
    {"Down", {VK_DOWN}, false, {1}},
    {"Down, then Up over Factory Defaults", {VK_DOWN, VK_UP}, false, {1, 0}},
    {"F4, Down, Enter", {VK_F4, VK_DOWN, VK_RETURN}, false, {1}},
    {"Alt+Down, Down, Enter", {VK_DOWN, VK_RETURN}, true, {1}},
    {"F4, Down, Escape", {VK_F4, VK_DOWN, VK_ESCAPE}, false, {}},
    {"F4, Up, Escape", {VK_F4, VK_UP, VK_ESCAPE}, false, {}},
    {"a name typed, then F4, Down, Up, Escape", {VK_F4, VK_DOWN, VK_UP, VK_ESCAPE}, false, {}, u"Foo"},
    {"after a change, F4, Up, Enter onto Factory Defaults", {VK_F4, VK_UP, VK_RETURN}, false, {0}, {}, true},
};

// Landscape chosen by a click on the Basics page, when the choice asks for it.
void ChangeFirst(const KeyChoice& choice, HWND frame)
{
    if (!choice.landscapeFirst)
        return;
    ShowPage(frame, kBasicsPage);
    qx::window::Click(ShownItem(frame, kLandscape));
}

struct PairState {
    std::u16string shown;
    std::u16string button;
    bool buttonEnabled = false;
};

PairState PairOf(HWND frame)
{
    const HWND button = ShownItem(frame, kQuickSetButton);
    return {TextOf(ShownItem(frame, kQuickSetBox)), TextOf(button), IsWindowEnabled(button) != FALSE};
}

TEST_P(SheetFieldKeysTest, AStoredQuickSetIsChosenByKeysAsByAClick)
{
    const PRIVDEVMODE sideways = StoreSideways();
    ASSERT_EQ(+sideways.dm.dmOrientation, 2);
    for (const KeyChoice& choice : kChoices) {
        SCOPED_TRACE(choice.name);
        PairState byKeys, byClicks;
        PRIVDEVMODE keyed{};
        ASSERT_EQ(Open(keyed, {[&choice](HWND f) { ChangeFirst(choice, f); },
                               [&choice](HWND) {
                                   TabTo(kQuickSetBox);
                                   qx::window::Type(choice.typed);
                                   qx::window::PumpMessages();
                                   if (choice.altFirst)
                                       PressWith(VK_MENU, VK_DOWN);
                                   for (int key : choice.keys)
                                       Press(key);
                               },
                               [&byKeys](HWND f) {
                                   byKeys = PairOf(f);
                                   PressOk(f);
                               }}),
                  IDOK)
            << "the keys leave the sheet open";
        std::vector<Step> clicks{[&choice](HWND f) { ChangeFirst(choice, f); },
                                 [&choice](HWND f) {
                                     if (choice.typed.empty())
                                         return;
                                     const HWND edit = GetWindow(ShownItem(f, kQuickSetBox), GW_CHILD);
                                     SetFocus(edit);
                                     SendMessageW(edit, EM_SETSEL, 0, -1);
                                     qx::window::Type(choice.typed, edit);
                                 }};
        for (int index : choice.clicked)
            clicks.push_back([index](HWND f) { qx::window::Choose(ShownItem(f, kQuickSetBox), index); });
        clicks.push_back([&byClicks](HWND f) {
            byClicks = PairOf(f);
            PressOk(f);
        });
        PRIVDEVMODE clicked{};
        ASSERT_EQ(Open(clicked, clicks), IDOK);
        EXPECT_EQ(BytesOf(keyed), BytesOf(clicked)) << "the record a click gives";
        EXPECT_EQ(byKeys.shown, byClicks.shown);
        EXPECT_EQ(byKeys.button, byClicks.button);
        EXPECT_EQ(byKeys.buttonEnabled, byClicks.buttonEnabled);
        if (choice.clicked == std::vector<int>{1}) {
            EXPECT_EQ(byKeys.shown, u"Sideways");
            EXPECT_EQ(byKeys.button, u"Delete");
            EXPECT_EQ(+keyed.dm.dmOrientation, 2);
            EXPECT_EQ(keyed.pdmQuickSetMarker, sideways.pdmQuickSetMarker);
        }
        if (choice.clicked.empty()) {
            EXPECT_EQ(byKeys.shown, choice.typed.empty() ? u"Untitled" : choice.typed) << "the field given back";
        }
        if (choice.landscapeFirst) {
            EXPECT_EQ(byKeys.shown, u"Factory Defaults");
            EXPECT_EQ(+keyed.dm.dmOrientation, 1) << "the factory settings applied";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SheetFieldKeysTest, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<SheetModel>& info) { return info.param.tag; });

} // namespace
} // namespace qx::driverui::test::field_keys

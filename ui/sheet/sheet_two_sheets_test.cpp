// Two settings sheets open on one printer: when the second renamed or deleted the Quick Set
// the first has chosen, a Delete on the first is refused, and then every page of the first,
// the clicked one included, shows the list as it is stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/message_box.h"
#include "platform/window/headless.h"
#include "tests/support/machine_root.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/sheet/testing/sheet_script.h"
#include "ui/sheet/testing/sheet_keys.h"
#include "ui/sheet/testing/sheet_test.h"

namespace qx::driverui::test::two_sheets {
namespace {

const SheetModel kModels[] = {{kQx7Printer, kQx7Model, "qx7"}, {kQx5Printer, kQx5Model, "qx5"}};

constexpr int kQuickSetBox = 3311, kQuickSetButton = 3312;
constexpr char16_t kChangedElsewhere[] = u"The Quick Sets were changed in another window since this list was shown";

std::vector<std::u16string> EntriesOf(HWND box)
{
    std::vector<std::u16string> entries;
    const LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR text[128] = {};
        SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

// What a page's pair shows: the box's text and list, and the button.
struct Pair {
    std::u16string shown;
    std::vector<std::u16string> entries;
    std::u16string button;
};

Pair PairOn(HWND frame)
{
    const HWND box = ShownItem(frame, kQuickSetBox);
    return {TextOf(box), EntriesOf(box), TextOf(ShownItem(frame, kQuickSetButton))};
}

void TypeName(HWND frame, std::u16string_view name)
{
    const HWND edit = GetWindow(ShownItem(frame, kQuickSetBox), GW_CHILD);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    qx::window::Type(name, edit);
}

void ClickButton(HWND frame) { qx::window::Click(ShownItem(frame, kQuickSetButton)); }

int ChangedElsewhereMessages()
{
    int count = 0;
    for (const auto& box : qx::MessageBoxJournal())
        count += box.text.find(kChangedElsewhere) == 0 ? 1 : 0;
    return count;
}

class TwoSheetsTest : public SheetTest<SheetModel> {
protected:
    // Stores the Quick Sets "First" and "Second" by clicks in a sheet of their own.
    void StoreTwoSets()
    {
        PRIVDEVMODE out{};
        const PRIVDEVMODE start = Defaults(GetParam().printer);
        std::vector<Step> steps;
        for (const char16_t* name : {u"First", u"Second"}) {
            steps.push_back([name](HWND f) { TypeName(f, name); });
            steps.push_back(ClickButton);
            steps.push_back([](HWND dialog) { qx::window::Click(GetDlgItem(dialog, IDOK)); });
            // Factory Defaults chosen again: the next name is saved as a new set, not as a rename.
            steps.push_back([](HWND f) { qx::window::Choose(ShownItem(f, kQuickSetBox), 0); });
        }
        steps.push_back(PressOk);
        ASSERT_EQ(RunSheet(GetParam().printer, &start, out, steps), IDOK);
    }
};

// Sheet A chooses "First"; sheet B, opened beside it, renames it or deletes it and closes
// with OK; A's Paper page is clicked Delete, which is refused with a message. Then every page
// of A shows the stored list and the pair as the store has it, and a second Delete acts on
// what the page shows.
TEST_P(TwoSheetsTest, AfterARefusedDeleteEveryPageShowsTheStoredList)
{
    struct Case {
        const char* name;
        std::vector<Step> inB;
        Pair after;                      // on every page of A
        std::vector<std::u16string> kept; // the entries after a second click on the button
    };
    const Case cases[] = {
        {"B renames",
         {[](HWND f) { qx::window::Choose(ShownItem(f, kQuickSetBox), 1); }, [](HWND f) { TypeName(f, u"Renamed"); },
          ClickButton, [](HWND dialog) { qx::window::Click(GetDlgItem(dialog, IDOK)); }},
         {u"Renamed", {u"Factory Defaults", u"Renamed", u"Second"}, u"Delete"},
         {u"Factory Defaults", u"Second"}},
        {"B deletes",
         {[](HWND f) { qx::window::Choose(ShownItem(f, kQuickSetBox), 1); }, ClickButton},
         {u"Untitled", {u"Factory Defaults", u"Second"}, u"Save"},
         {u"Factory Defaults", u"Second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qx::test::ScopedMachineRoot machine;
        qx::window::ResetForTest();
        InstallPrinter(GetParam().printer, GetParam().model);
        StoreTwoSets();
        const std::u16string printer(GetParam().printer);
        std::vector<Step> steps{
            [](HWND f) { qx::window::Choose(ShownItem(f, kQuickSetBox), 1); },
            [&](HWND) {
                // Sheet B, beside A, takes the next steps until its OK.
                const PRIVDEVMODE start = Defaults(printer);
                PRIVDEVMODE in = start, out{};
                std::u16string name = printer;
                EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name.data(), &out.dm, &in.dm,
                                              DM_COPY | DM_PROMPT | DM_MODIFY),
                          IDOK);
            }};
        steps.insert(steps.end(), c.inB.begin(), c.inB.end());
        steps.push_back(PressOk); // B's
        steps.push_back([](HWND f) {
            qx::ClearMessageBoxJournal();
            ShowPage(f, kPaperPage);
        });
        steps.push_back([](HWND f) {
            EXPECT_EQ(PairOn(f).shown, u"First") << "A still shows what it listed";
            ClickButton(f);
        });
        std::vector<Pair> seen;
        for (Page page : {kPaperPage, kFinishingPage, kColourPage, kBasicsPage, kPaperPage}) {
            steps.push_back([page](HWND f) { ShowPage(f, page); });
            steps.push_back([&seen](HWND f) { seen.push_back(PairOn(f)); });
        }
        int messages = 0;
        std::vector<std::u16string> afterSecond;
        steps.push_back([&](HWND f) {
            messages = ChangedElsewhereMessages();
            ClickButton(f);
        });
        steps.push_back([&afterSecond](HWND f) {
            afterSecond = EntriesOf(ShownItem(f, kQuickSetBox));
            PressOk(f);
        });
        PRIVDEVMODE out{};
        const PRIVDEVMODE start = Defaults(GetParam().printer);
        ASSERT_EQ(RunSheet(GetParam().printer, &start, out, steps), IDOK);
        EXPECT_EQ(messages, 1);
        ASSERT_EQ(seen.size(), 5u);
        for (const Pair& pair : seen) {
            EXPECT_EQ(pair.shown, c.after.shown);
            EXPECT_EQ(pair.entries, c.after.entries);
            EXPECT_EQ(pair.button, c.after.button);
        }
        EXPECT_EQ(afterSecond, c.kept) << "the second click acts on what the page shows";
        EXPECT_EQ(out.pdmQuickSetMarker, 0u) << "the settings name no set";
    }
}

INSTANTIATE_TEST_SUITE_P(Models, TwoSheetsTest, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<SheetModel>& info) { return info.param.tag; });

} // namespace
} // namespace qx::driverui::test::two_sheets

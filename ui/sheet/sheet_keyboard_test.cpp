// The document settings sheet worked by keys alone, as a person without a mouse works it:
// Tab and Shift+Tab reach every control of every page, Ctrl+PageDown turns the pages, the
// arrows choose among the radio buttons of a group, and Enter closes the sheet with what the
// keys set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "platform/win/wide_string.h"
#include "platform/window/headless.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/sheet/testing/sheet_script.h"
#include "ui/sheet/testing/sheet_keys.h"
#include "ui/sheet/testing/sheet_test.h"

namespace qx::driverui::test::keyboard {
namespace {

const SheetModel kModels[] = {{kQx7Printer, kQx7Model, "qx7"}, {kQx5Printer, kQx5Model, "qx5"}};

constexpr int kMostPresses = 200;

bool Usable(HWND window)
{
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool IsTabStop(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_TABSTOP) && Usable(window); }
bool IsRadio(HWND window) { return (SendMessageW(window, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0; }
bool IsChecked(HWND window) { return SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED; }

HWND PageInView(HWND frame)
{
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && GetDlgItem(child, 3311))
            return child;
    return nullptr;
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// The radio buttons of the template group `radio` is in.
std::vector<HWND> GroupOf(HWND radio)
{
    HWND first = radio;
    while (!(GetWindowLongW(first, GWL_STYLE) & WS_GROUP) && GetWindow(first, GW_HWNDPREV))
        first = GetWindow(first, GW_HWNDPREV);
    std::vector<HWND> group;
    for (HWND w = first; w && (w == first || !(GetWindowLongW(w, GWL_STYLE) & WS_GROUP)); w = GetWindow(w, GW_HWNDNEXT))
        if (IsRadio(w))
            group.push_back(w);
    return group;
}

// Where Tab enters the group of a radio tab stop: its checked button, when it has one.
HWND EntryOf(HWND stop)
{
    if (!IsRadio(stop))
        return stop;
    for (HWND radio : GroupOf(stop))
        if (Usable(radio) && IsChecked(radio))
            return radio;
    return stop;
}

// Every place Tab comes to while this page is in view: the frame's and the page's tab stops,
// a radio group at its checked button.
std::set<HWND> TabStops(HWND frame, HWND page)
{
    std::set<HWND> stops;
    for (HWND parent : {frame, page})
        for (HWND child : Children(parent))
            if (IsTabStop(child))
                stops.insert(EntryOf(child));
    return stops;
}

// The controls Tab (or Shift+Tab) goes to from the focus until it is back there.
std::set<HWND> TabRound(bool backwards)
{
    const HWND start = FocusedControl();
    std::set<HWND> seen{start};
    for (int i = 0; i < kMostPresses; ++i) {
        Press(VK_TAB, backwards);
        if (FocusedControl() == start)
            return seen;
        seen.insert(FocusedControl());
    }
    ADD_FAILURE() << "Tab never came back to where it started";
    return seen;
}

// Tab until the focus is on `control`.
void TabTo(HWND control)
{
    for (int i = 0; i < kMostPresses && FocusedControl() != control; ++i)
        Press(VK_TAB);
    ASSERT_EQ(FocusedControl(), control) << "Tab reaches control " << GetDlgCtrlID(control);
}

// The radio buttons a person can reach, by the groups the page's template makes.
std::vector<std::vector<HWND>> RadioGroups(HWND page)
{
    std::vector<std::vector<HWND>> groups(1);
    for (HWND child : Children(page)) {
        if ((GetWindowLongW(child, GWL_STYLE) & WS_GROUP) && !groups.back().empty())
            groups.emplace_back();
        if (IsRadio(child) && Usable(child))
            groups.back().push_back(child);
    }
    return groups;
}

// From the group's tab stop, Down to its last radio button and Up back past its first: each
// radio button the focus comes to is the one chosen in the group.
void ArrowThrough(const std::vector<HWND>& group)
{
    const auto stop = std::find_if(group.begin(), group.end(), IsTabStop);
    ASSERT_NE(stop, group.end()) << "the group of " << GetDlgCtrlID(group.front()) << " has a tab stop";
    TabTo(EntryOf(*stop));
    std::set<HWND> chosen;
    const auto note = [&] {
        const HWND focus = FocusedControl();
        if (std::find(group.begin(), group.end(), focus) == group.end())
            return;
        chosen.insert(focus);
        for (HWND radio : group)
            EXPECT_EQ(IsChecked(radio), radio == focus)
                << GetDlgCtrlID(radio) << " with the focus on " << GetDlgCtrlID(focus);
    };
    for (int i = 0; i < kMostPresses && FocusedControl() != group.back(); ++i) {
        Press(VK_DOWN);
        note();
    }
    for (int i = 0; i < kMostPresses && chosen.size() < group.size(); ++i) {
        Press(VK_UP);
        note();
    }
    EXPECT_EQ(chosen.size(), group.size()) << "the arrows reach every radio button of the group of "
                                           << GetDlgCtrlID(group.front());
}

// What keys change on each page once its walk is done; the paper size is changed last, on
// coming round to its page again, for the layouts on the way would put the paper back.
const std::function<void(HWND page)> kEdits[] = {
    [](HWND) {},
    [](HWND page) { // the layout, one down the list: fitted to the page
        TabTo(GetDlgItem(page, 3411));
        Press(VK_DOWN);
    },
    [](HWND page) { // greyscale
        TabTo(GetDlgItem(page, 3616));
        Press(VK_SPACE);
    },
    [](HWND page) { // landscape
        TabTo(GetDlgItem(page, 3716));
        Press(VK_DOWN);
    },
};

using SheetKeyboardTest = SheetTest<SheetModel>;

TEST_P(SheetKeyboardTest, EveryPageIsWorkedByKeysAlone)
{
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    std::vector<Step> steps;
    for (Page page : {kPaperPage, kFinishingPage, kColourPage, kBasicsPage}) {
        steps.push_back([page](HWND frame) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            if (page == kPaperPage) {
                EXPECT_EQ(FocusedControl(), GetDlgItem(frame, qx::compstui::TabControlId(0)))
                    << "the sheet opens on its first tab";
            } else {
                qx::window::PressKeyWith(VK_CONTROL, VK_NEXT);
                qx::window::PumpMessages();
            }
            const HWND shown = PageInView(frame);
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(GetDlgItem(frame, qx::compstui::TabControlId(page)));
            // What the keys changed on the pages before has Apply join the round.
            const std::set<HWND> forward = TabRound(false);
            EXPECT_EQ(forward, TabStops(frame, shown));
            const std::set<HWND> backward = TabRound(true);
            EXPECT_EQ(backward, TabStops(frame, shown));
            for (const auto& group : RadioGroups(shown))
                if (group.size() > 1)
                    ArrowThrough(group);
            kEdits[page](shown);
        });
    }
    steps.push_back([](HWND frame) {
        qx::window::PressKeyWith(VK_CONTROL, VK_NEXT);
        qx::window::PumpMessages();
        const HWND shown = PageInView(frame);
        ASSERT_TRUE(shown && GetDlgItem(shown, 3327)) << "after the last page the first";
        TabTo(GetDlgItem(shown, 3327));
        Press(VK_DOWN);
        qx::window::PressKey(VK_RETURN);
    });
    PRIVDEVMODE out{};
    ASSERT_EQ(RunSheet(GetParam().printer, &start, out, steps), IDOK) << "Enter is the sheet's OK";
    EXPECT_NE(+out.dm.dmPaperSize, +start.dm.dmPaperSize);
    EXPECT_TRUE(out.pdmLayout == 1 || out.pdmLayout == 2) << out.pdmLayout;
    EXPECT_EQ(+out.pdmColorMode, 1);
    EXPECT_EQ(+out.dm.dmOrientation, 2);
}

INSTANTIATE_TEST_SUITE_P(Models, SheetKeyboardTest, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<SheetModel>& info) { return info.param.tag; });

} // namespace
} // namespace qx::driverui::test::keyboard

namespace qx::driverui::test::keyboard {
namespace {

HWND Apply(HWND frame) { return GetDlgItem(frame, ID_APPLY_NOW); }

// The print quality's radio buttons: the template makes "Best" the group's tab stop, the
// settings check "Normal".
constexpr int kBest = 3335, kNormal = 3336, kEconoFast = 3337;
constexpr int kBeforeQuality = 3331, kAfterQuality = 3332;

TEST_P(SheetKeyboardTest, TabEntersARadioGroupAtItsCheckedButtonAndChoosesNothing)
{
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    PRIVDEVMODE out{};
    const std::vector<Step> steps{[](HWND frame) {
        const HWND page = PageInView(frame);
        ASSERT_NE(page, nullptr);
        const auto item = [page](int id) { return GetDlgItem(page, id); };
        ASSERT_TRUE(IsChecked(item(kNormal)));
        ASSERT_TRUE(IsTabStop(item(kBest)));
        TabTo(item(kBeforeQuality));
        Press(VK_TAB);
        EXPECT_EQ(FocusedControl(), item(kNormal)) << "Tab into the group";
        Press(VK_TAB);
        EXPECT_EQ(FocusedControl(), item(kAfterQuality)) << "Tab out of the group";
        Press(VK_TAB, true);
        EXPECT_EQ(FocusedControl(), item(kNormal)) << "Shift+Tab into the group";
        Press(VK_TAB, true);
        EXPECT_EQ(FocusedControl(), item(kBeforeQuality)) << "Shift+Tab out past the group's tab stop";
        EXPECT_TRUE(IsChecked(item(kNormal)));
        EXPECT_FALSE(IsChecked(item(kBest)));
        EXPECT_FALSE(IsWindowEnabled(Apply(frame))) << "passing by changes nothing";
        Press(VK_TAB);
        Press(VK_DOWN);
        EXPECT_EQ(FocusedControl(), item(kEconoFast));
        EXPECT_TRUE(IsChecked(item(kEconoFast)));
        EXPECT_TRUE(IsTabStop(item(kEconoFast))) << "the chosen button is the group's tab stop";
        EXPECT_FALSE(IsTabStop(item(kBest)));
        Press(VK_TAB);
        Press(VK_TAB, true);
        EXPECT_EQ(FocusedControl(), item(kEconoFast)) << "Tab comes back to the chosen button";
        EXPECT_TRUE(IsWindowEnabled(Apply(frame)));
        PressOk(frame);
    }};
    ASSERT_EQ(RunSheet(GetParam().printer, &start, out, steps), IDOK);
    PRIVDEVMODE untouched{};
    ASSERT_EQ(RunSheet(GetParam().printer, &start, untouched, {[](HWND frame) { PressOk(frame); }}), IDOK);
    EXPECT_NE(+out.pdmPrintQuality, +untouched.pdmPrintQuality) << "the arrow chose another quality";
}

// Tab and Shift+Tab once round every page change no setting: Apply stays greyed, and OK
// hands back what OK at once hands back.
TEST_P(SheetKeyboardTest, TabbingRoundEveryPageChangesNothing)
{
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    std::vector<Step> steps;
    for (Page page : {kPaperPage, kFinishingPage, kColourPage, kBasicsPage}) {
        steps.push_back([page](HWND frame) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            if (page != kPaperPage) {
                qx::window::PressKeyWith(VK_CONTROL, VK_NEXT);
                qx::window::PumpMessages();
            }
            TabRound(false);
            EXPECT_FALSE(IsWindowEnabled(Apply(frame))) << "after a Tab round";
            TabRound(true);
            EXPECT_FALSE(IsWindowEnabled(Apply(frame))) << "after a Shift+Tab round";
        });
    }
    steps.push_back([](HWND frame) { PressOk(frame); });
    PRIVDEVMODE tabbed{};
    ASSERT_EQ(RunSheet(GetParam().printer, &start, tabbed, steps), IDOK);
    PRIVDEVMODE untouched{};
    ASSERT_EQ(RunSheet(GetParam().printer, &start, untouched, {[](HWND frame) { PressOk(frame); }}), IDOK);
    EXPECT_EQ(std::memcmp(&tabbed, &untouched, sizeof tabbed), 0);
}

} // namespace
} // namespace qx::driverui::test::keyboard

namespace qx::driverui::test::keyboard {
namespace {

constexpr int kLayoutList = 3411, kStandardLayout = 3470;

// A layout the list offers beside "Standard layout": its place in the list, the code OK stores
// for it and the controls it shows.
struct ListedLayout {
    const char* name;
    int entry;
    WORD layout;
    std::vector<int> controls;
};

const ListedLayout kQx7Layouts[] = {
    // The scale (3415) is greyed while the page is fitted (3486).
    {"fit to page", 1, kLayoutFitToPaper, {3486, 3449, 3415, 3451}},
    {"pages per sheet", 2, kLayoutPagesPerSheet, {3422, 3493}},
    {"poster", 3, kLayoutPoster, {3414, 3437}},
    {"booklet", 4, kLayoutBooklet, {3435, 3429, 3419, 3441}},
};
const ListedLayout kQx5Layouts[] = {
    {"fit to page", 1, kLayoutFitToPaper, {3486, 3449, 3415}},
    {"pages per sheet", 2, kLayoutPagesPerSheet, {3422, 3493}},
    {"poster", 3, kLayoutPoster, {3414, 3437}},
};

std::vector<ListedLayout> LayoutsOf(const SheetModel& model)
{
    if (std::strcmp(model.tag, "qx7") == 0)
        return {std::begin(kQx7Layouts), std::end(kQx7Layouts)};
    return {std::begin(kQx5Layouts), std::end(kQx5Layouts)};
}

// The Finishing page brought forward by keys, the focus on the layout list, and the arrows
// pressed `down` times there; the entry then chosen is `entry`.
HWND ChooseInLayoutList(HWND frame, int down, int entry)
{
    PressWith(VK_CONTROL, VK_NEXT);
    const HWND page = PageInView(frame);
    if (!page || !GetDlgItem(page, kLayoutList)) {
        ADD_FAILURE() << "the Finishing page is in view";
        return nullptr;
    }
    TabTo(GetDlgItem(page, kLayoutList));
    for (int i = 0; i < down; ++i)
        Press(VK_DOWN);
    EXPECT_EQ(SendMessageW(GetDlgItem(page, kLayoutList), LB_GETCURSEL, 0, 0), entry);
    EXPECT_FALSE(IsChecked(GetDlgItem(page, kStandardLayout)));
    return page;
}

// Tab and Shift+Tab from the layout list pass "Standard layout" by: the layout chosen stays, Tab
// goes on to its own controls (those not greyed), and OK stores it. So too on a sheet opened
// on the layout.
TEST_P(SheetKeyboardTest, TabPastStandardLayoutKeepsTheLayoutChosenInTheList)
{
    for (const ListedLayout& listed : LayoutsOf(GetParam()))
        for (bool opened : {false, true}) {
            SCOPED_TRACE(testing::Message() << listed.name << (opened ? ", opened on it" : ", chosen by keys"));
            PRIVDEVMODE start = Defaults(GetParam().printer);
            if (opened)
                start.pdmLayout = listed.layout;
            PRIVDEVMODE out{};
            const std::vector<Step> steps{[&](HWND frame) {
                const HWND page = ChooseInLayoutList(frame, opened ? 0 : listed.entry, listed.entry);
                ASSERT_NE(page, nullptr);
                const HWND list = GetDlgItem(page, kLayoutList);
                Press(VK_TAB);
                const HWND first = GetDlgItem(page, listed.controls.front());
                EXPECT_EQ(FocusedControl(), first) << "Tab from the list goes on to the layout's first control";
                for (bool backwards : {false, true}) {
                    const std::set<HWND> round = TabRound(backwards);
                    for (int id : listed.controls) {
                        const HWND control = GetDlgItem(page, id);
                        EXPECT_TRUE(IsWindowVisible(control)) << id;
                        EXPECT_EQ(round.contains(control), IsWindowEnabled(control) != FALSE)
                            << id << (backwards ? " by Shift+Tab" : " by Tab");
                    }
                    EXPECT_FALSE(round.contains(GetDlgItem(page, kStandardLayout))) << "while another layout is chosen";
                }
                Press(VK_TAB, true);
                EXPECT_EQ(FocusedControl(), list) << "Shift+Tab from the layout's first control";
                EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), listed.entry);
                EXPECT_TRUE(IsWindowVisible(first)) << "the layout's controls stay shown";
                PressOk(frame);
            }};
            ASSERT_EQ(RunSheet(GetParam().printer, &start, out, steps), IDOK);
            EXPECT_EQ(+out.pdmLayout, listed.layout);
        }
}

// "Standard layout" is still chosen as before: by a click while another layout is chosen, and
// by its entry at the top of the list, after which Tab stops on it again and chooses nothing.
TEST_P(SheetKeyboardTest, StandardLayoutIsChosenByAClickOrFromTheListAndThenTabStopsOnIt)
{
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    const auto backToStandard = [](HWND frame, bool byClick) {
        const HWND page = ChooseInLayoutList(frame, 2, 2);
        ASSERT_NE(page, nullptr);
        const HWND standard = GetDlgItem(page, kStandardLayout);
        if (byClick) {
            qx::window::Click(standard);
            qx::window::PumpMessages();
        } else {
            for (int i = 0; i < 2; ++i)
                Press(VK_UP);
        }
        EXPECT_TRUE(IsChecked(standard));
        EXPECT_EQ(SendMessageW(GetDlgItem(page, kLayoutList), LB_GETCURSEL, 0, 0), 0);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 3422))) << "the layout's controls hide";
        TabTo(GetDlgItem(page, kLayoutList));
        Press(VK_TAB);
        EXPECT_EQ(FocusedControl(), standard) << "Tab stops on the layout chosen";
        EXPECT_TRUE(IsChecked(standard));
        PressOk(frame);
    };
    for (bool byClick : {true, false}) {
        SCOPED_TRACE(byClick ? "by a click" : "from the list");
        PRIVDEVMODE out{};
        ASSERT_EQ(RunSheet(GetParam().printer, &start, out, {[&](HWND frame) { backToStandard(frame, byClick); }}),
                  IDOK);
        EXPECT_EQ(+out.pdmLayout, 0);
    }
}

// A record made for another model may name a layout this printer's list does not offer (the
// banner on both models, the booklet on the QX5). OK stores the plain layout for it, and the
// sheet shows that: the list on its first entry, "Standard layout" checked and Tab's stop
// beside the list, no other layout's controls.
TEST_P(SheetKeyboardTest, ALayoutTheListDoesNotOfferOpensAsStandardLayout)
{
    std::vector<WORD> notOffered{kLayoutBanner};
    if (std::strcmp(GetParam().tag, "qx5") == 0)
        notOffered.push_back(kLayoutBooklet);
    for (WORD layout : notOffered) {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        PRIVDEVMODE start = Defaults(GetParam().printer);
        start.pdmLayout = layout;
        PRIVDEVMODE out{};
        const std::vector<Step> steps{[](HWND frame) {
            PressWith(VK_CONTROL, VK_NEXT);
            const HWND page = PageInView(frame);
            ASSERT_TRUE(page && GetDlgItem(page, kLayoutList)) << "the Finishing page is in view";
            const HWND list = GetDlgItem(page, kLayoutList);
            const HWND standard = GetDlgItem(page, kStandardLayout);
            EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
            EXPECT_TRUE(IsChecked(standard));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 3486))) << "Fit to Page's controls";
            TabTo(list);
            Press(VK_TAB);
            EXPECT_EQ(FocusedControl(), standard);
            PressOk(frame);
        }};
        ASSERT_EQ(RunSheet(GetParam().printer, &start, out, steps), IDOK);
        EXPECT_EQ(+out.pdmLayout, kLayoutNormal);
    }
}

// A click chooses each radio button of every group on every page, the one the layout list
// stands beside included, whatever was chosen in its group before; then the arrows choose in
// each group of more than one. (No radio button of the sheet has a mnemonic.)
TEST_P(SheetKeyboardTest, AClickAndTheArrowsStillChooseInEveryRadioGroup)
{
    const PRIVDEVMODE start = Defaults(GetParam().printer);
    std::vector<Step> steps;
    for (Page page : {kPaperPage, kFinishingPage, kColourPage, kBasicsPage}) {
        steps.push_back([page](HWND frame) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            if (page != kPaperPage)
                PressWith(VK_CONTROL, VK_NEXT);
            const HWND shown = PageInView(frame);
            ASSERT_NE(shown, nullptr);
            if (const HWND list = GetDlgItem(shown, kLayoutList)) {
                TabTo(list);
                Press(VK_DOWN);
            }
            for (const auto& group : RadioGroups(shown)) {
                for (auto radio = group.rbegin(); radio != group.rend(); ++radio) {
                    qx::window::Click(*radio);
                    qx::window::PumpMessages();
                    for (HWND other : group)
                        EXPECT_EQ(IsChecked(other), other == *radio)
                            << GetDlgCtrlID(other) << " after a click on " << GetDlgCtrlID(*radio);
                }
                if (group.size() > 1)
                    ArrowThrough(group);
            }
        });
    }
    steps.push_back([](HWND frame) { PressCancel(frame); });
    PRIVDEVMODE out{};
    EXPECT_EQ(RunSheet(GetParam().printer, &start, out, steps), IDCANCEL);
}

} // namespace
} // namespace qx::driverui::test::keyboard


// Every control of the settings sheet that a person can give a value, on both models, walked
// through the sheet's states: every layout, printing on one side and on both, each page, and
// after a Quick Set was saved and chosen. Each shown, enabled control is given another value
// in turn, as a person would, and Apply pressed: it changes what the sheet keeps (the record,
// or the machine-wide options it writes), changes what a shown list offers, opens a window (a
// dialog, or an information button's message box) or calls for help. A control at its limit
// counts when it moves the other way. A control that does none of these does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/c32/percis.h"
#include "platform/compstui/prsht.h"
#include "platform/module/module.h"
#include "platform/win/message_box.h"
#include "platform/window/headless.h"
#include "tests/support/machine_root.h"
#include "ui/driverui/devmode/settings_image.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/driverui/entry/sheet_image.h"
#include "ui/sheet/settings_sheet.h"
#include "ui/sheet/testing/sheet_script.h"
#include "ui/sheet/testing/sheet_test.h"

namespace qx::driverui::test::every_control {
namespace {

const SheetModel kQx7{kQx7Printer, kQx7Model, "qx7"};
const SheetModel kQx5{kQx5Printer, kQx5Model, "qx5"};

// A state of the sheet that the controls are walked in.
struct State {
    const SheetModel* model;
    int layout; // index in the layout list
    bool twoSided;
    bool quickSet; // a Quick Set saved and chosen first
    const char* name;
};
// Under the sanitizers a sheet costs several times as much: the layouts with the most controls
// of their own stand for the rest, on both sides.
#ifdef QX_SAMPLE_LAYOUTS
const State kStates[] = {{&kQx7, 1, false, false, "qx7_fit_to_page"},
                         {&kQx7, 1, true, false, "qx7_fit_to_page_two_sided"},
                         {&kQx7, 0, false, true, "qx7_quick_set"},
                         {&kQx5, 3, false, false, "qx5_poster"},
                         {&kQx5, 0, true, true, "qx5_two_sided_quick_set"}};
#else
const State kStates[] = {
    {&kQx7, 0, false, false, "qx7_normal"},
    {&kQx7, 0, true, false, "qx7_normal_two_sided"},
    {&kQx7, 1, false, false, "qx7_fit_to_page"},
    {&kQx7, 1, true, false, "qx7_fit_to_page_two_sided"},
    {&kQx7, 2, false, false, "qx7_pages_per_sheet"},
    {&kQx7, 2, true, false, "qx7_pages_per_sheet_two_sided"},
    {&kQx7, 3, false, false, "qx7_poster"},
    {&kQx7, 4, false, false, "qx7_booklet"},
    {&kQx7, 0, false, true, "qx7_quick_set"},
    {&kQx7, 0, true, true, "qx7_two_sided_quick_set"},
    {&kQx5, 0, false, false, "qx5_normal"},
    {&kQx5, 0, true, false, "qx5_normal_two_sided"},
    {&kQx5, 1, false, false, "qx5_fit_to_page"},
    {&kQx5, 1, true, false, "qx5_fit_to_page_two_sided"},
    {&kQx5, 2, false, false, "qx5_pages_per_sheet"},
    {&kQx5, 2, true, false, "qx5_pages_per_sheet_two_sided"},
    {&kQx5, 3, false, false, "qx5_poster"},
    {&kQx5, 0, false, true, "qx5_quick_set"},
    {&kQx5, 0, true, true, "qx5_two_sided_quick_set"},
};
#endif

constexpr Page kPages[] = {kPaperPage, kFinishingPage, kColourPage, kBasicsPage};
constexpr const char* kPageNames[] = {"paper", "finishing", "colour", "basics"};

constexpr int kLayoutChoice = 3411;
constexpr int kStandardLayout = 3470;
constexpr int kTwoSidedCheck = 3487;
constexpr int kQuickSetCombo = 3311;
constexpr int kQuickSetButton = 3312;
constexpr int kLeavingTheState[] = {kQuickSetCombo, kQuickSetButton, kLayoutChoice, kStandardLayout, kTwoSidedCheck};
// The printer services start another program: its window is that program's, out of this
// process's sight. What it is started with is tested with the arguments it builds.
constexpr int kServicesButton = 3721;

// The texts drawn beside a check or radio button stand for it: a click on one clicks it.
struct TextFor {
    int text;
    int button;
};
constexpr TextFor kTexts[] = {{3530, 3488}, {4522, 4520}, {4523, 4521}};

// The machine-wide options that the sheet writes at Apply beside the record.
constexpr const char16_t* kMachineOptions[] = {u"Options", u"PrtResume", u"ShowWarning", u"DispPrinterMsg",
                                               u"ShowStatus"};
using MachineOptions = std::array<WORD, std::size(kMachineOptions)>;

MachineOptions ReadMachineOptions()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    MachineOptions values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = store.RetrieveWord(kMachineOptions[i]);
    return values;
}

// Every run starts from the same options, whatever the run before wrote.
void ResetMachineOptions()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    for (const char16_t* name : kMachineOptions)
        store.StoreWord(name, 1);
}

enum class Kind { Check, Radio, Button, Text, Combo, List, Edit, ScrollBar, Slider, Picture };

// The window's class name in lower case: class names compare without case.
std::u16string ClassOf(HWND window)
{
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    std::u16string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; });
    return lower;
}

const TextFor* TextOf(int item)
{
    const auto* text = std::find_if(std::begin(kTexts), std::end(kTexts), [item](const TextFor& t) { return t.text == item; });
    return text == std::end(kTexts) ? nullptr : text;
}

// What a person can give a value: every button but a group box, every edit, list, combo box
// and scroll bar, and the drawn statics that take the focus (sliders) or report clicks
// (pictures). Texts, and drawn pictures that take neither, are labels.
std::optional<Kind> KindOf(HWND window)
{
    const std::u16string name = ClassOf(window);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    if (name == u"button") {
        switch (style & BS_TYPEMASK) {
        case BS_GROUPBOX: return std::nullopt;
        case BS_AUTORADIOBUTTON:
        case BS_RADIOBUTTON: return Kind::Radio;
        case BS_AUTOCHECKBOX:
        case BS_CHECKBOX: return Kind::Check;
        case BS_OWNERDRAW: return TextOf(GetDlgCtrlID(window)) ? Kind::Text : Kind::Button;
        default: return Kind::Button;
        }
    }
    if (name == u"combobox")
        return Kind::Combo;
    if (name == u"listbox")
        return Kind::List;
    if (name == u"edit")
        return Kind::Edit;
    if (name == u"scrollbar")
        return Kind::ScrollBar;
    if (name == u"static" && (style & SS_TYPEMASK) == SS_OWNERDRAW) {
        if (style & WS_TABSTOP)
            return Kind::Slider;
        if (style & SS_NOTIFY)
            return Kind::Picture;
    }
    return std::nullopt;
}

struct Found {
    int item;
    Kind kind;
};

HWND ShownPage(HWND frame)
{
    for (HWND page = GetWindow(frame, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT))
        if (IsWindowVisible(page) && GetDlgItem(page, 3311))
            return page;
    return nullptr;
}

bool Usable(HWND window) { return IsWindowVisible(window) && IsWindowEnabled(window); }

// The controls shown and enabled on the page in view that take a value.
std::vector<Found> ControlsInView(HWND frame)
{
    std::vector<Found> found;
    const HWND page = ShownPage(frame);
    for (HWND child = page ? GetWindow(page, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!Usable(child) || GetDlgCtrlID(child) == kServicesButton)
            continue;
        if (const auto kind = KindOf(child))
            found.push_back({GetDlgCtrlID(child), *kind});
    }
    return found;
}

// How many entries each shown list of the page in view offers.
std::vector<LRESULT> Offers(HWND frame)
{
    std::vector<LRESULT> counts;
    const HWND page = ShownPage(frame);
    for (HWND child = page ? GetWindow(page, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        const auto kind = IsWindowVisible(child) ? KindOf(child) : std::nullopt;
        if (kind == Kind::Combo || kind == Kind::List)
            counts.push_back(SendMessageW(child, kind == Kind::Combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    }
    return counts;
}

bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Another number for a field: twice its own, a value that every field of the sheet takes.
std::u16string Doubled(HWND field)
{
    WCHAR text[16] = {};
    GetWindowTextW(field, text, 16);
    int now = 0;
    for (const WCHAR* c = text; *c >= u'0' && *c <= u'9'; ++c)
        now = now * 10 + (*c - u'0');
    const std::string digits = std::to_string(std::max(now, 1) * 2);
    return {digits.begin(), digits.end()};
}

// Gives the control another value as a person would; false when it has none to give (a radio
// button already chosen, or the text standing for one, or a list of one entry). A scroll bar
// or slider moves up, or `back` down.
bool GiveAnotherValue(HWND frame, const Found& found, bool back)
{
    const HWND page = ShownPage(frame);
    const HWND control = GetDlgItem(page, found.item);
    RECT box{};
    GetClientRect(control, &box);
    switch (found.kind) {
    case Kind::Radio:
    case Kind::Text: {
        const TextFor* text = TextOf(found.item);
        const HWND button = text ? GetDlgItem(page, text->button) : control;
        if (KindOf(button) == Kind::Radio && Checked(button))
            return false;
        qx::window::Click(control);
        return true;
    }
    case Kind::Check:
    case Kind::Button:
    case Kind::Picture:
        qx::window::Click(control);
        return true;
    case Kind::Combo:
    case Kind::List: {
        const bool combo = found.kind == Kind::Combo;
        const auto count = static_cast<int>(SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
        if (count < 2)
            return false;
        const auto now = static_cast<int>(SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
        qx::window::Choose(control, now == 0 ? 1 : 0);
        return true;
    }
    case Kind::Edit: {
        const std::u16string digits = Doubled(control);
        qx::window::Click(control);
        qx::window::PressKey(VK_END, false, control);
        qx::window::Type(std::u16string(8, u'\b'), control);
        qx::window::Type(digits, control);
        qx::window::PressKey(VK_TAB, false, control);
        return true;
    }
    case Kind::ScrollBar:
        if (GetWindowLongW(control, GWL_STYLE) & SBS_VERT)
            qx::window::ClickAt(control, {box.right / 2, back ? box.bottom - 2 : 1});
        else
            qx::window::ClickAt(control, {back ? 1 : box.right - 2, box.bottom / 2});
        return true;
    case Kind::Slider:
        qx::window::ClickAt(control, {back ? box.right / 4 : box.right * 3 / 4, box.bottom / 2});
        return true;
    }
    return false;
}

// Everything a control can do that a person would notice, taken before and after it acts.
struct Observed {
    std::array<BYTE, sizeof(SHEETSETTINGS)> kept{};
    MachineOptions options{};
    std::vector<LRESULT> offers;
    size_t helpCalls = 0;
    size_t boxes = 0;

    static Observed Of(CSettingsSheet& sheet, HWND frame)
    {
        Observed now;
        std::memcpy(now.kept.data(), sheet.GetSettings(), now.kept.size());
        now.options = ReadMachineOptions();
        now.offers = Offers(frame);
        now.helpCalls = qx::window::HelpJournal().size();
        now.boxes = qx::MessageBoxJournal().size();
        return now;
    }
    bool Differs(const Observed& before) const
    {
        return kept != before.kept || options != before.options || offers != before.offers ||
               helpCalls != before.helpCalls || boxes != before.boxes;
    }
};

// Gives each control of the page in view another value, one after another, and tells of those
// that do nothing; one idle turn at a time, so that a window a control opens can be seen and
// closed. Controls that an earlier one shows join the walk.
class Walker {
public:
    Walker(CSettingsSheet& sheet, HWND frame, std::string where) : sheet_(sheet), frame_(frame), where_(std::move(where))
    {
        Enqueue();
    }

    // One idle turn; false once every control had its turn.
    bool Turn(HWND active)
    {
        if (active != frame_) {
            opened_ = true;
            const HWND cancel = GetDlgItem(active, IDCANCEL);
            if (cancel && Usable(cancel))
                qx::window::Click(cancel);
            else
                qx::window::Close(active);
            return true;
        }
        if (acting_) {
            if (!settled_) {
                settled_ = true; // a window may open a turn late
                return true;
            }
            if (!applied_) {
                applied_ = true;
                if (const HWND apply = GetDlgItem(frame_, ID_APPLY_NOW); apply && Usable(apply))
                    qx::window::Click(apply);
                return true;
            }
            Judge();
            return true;
        }
        while (!queue_.empty() || !last_.empty()) {
            if (queue_.empty())
                queue_.swap(last_);
            const Found found = queue_.front();
            queue_.pop_front();
            const HWND control = GetDlgItem(ShownPage(frame_), found.item);
            if (!control || !Usable(control))
                continue;
            before_ = Observed::Of(sheet_, frame_);
            if (GiveAnotherValue(frame_, found, false)) {
                current_ = found;
                acting_ = true;
                reversed_ = false;
                settled_ = false;
                applied_ = false;
                opened_ = false;
                ++acted_;
                return true;
            }
        }
        return false;
    }

    int Acted() const { return acted_; }

private:
    // What leaves the state (another layout, printing on the other number of sides, another
    // Quick Set) goes last, so that the controls the state shows are walked in it.
    void Enqueue()
    {
        for (const Found& found : ControlsInView(frame_)) {
            const bool leaves = std::ranges::find(kLeavingTheState, found.item) != std::end(kLeavingTheState);
            if (seen_.insert(found.item).second)
                (leaves ? last_ : queue_).push_back(found);
        }
    }

    // Looks at what the control did, once it was applied.
    void Judge()
    {
        const bool did = opened_ || Observed::Of(sheet_, frame_).Differs(before_);
        const bool twoWays = current_.kind == Kind::ScrollBar || current_.kind == Kind::Slider;
        if (!did && twoWays && !reversed_) {
            reversed_ = true;
            settled_ = false;
            applied_ = false;
            GiveAnotherValue(frame_, current_, true);
            return;
        }
        EXPECT_TRUE(did) << where_ << ": item " << current_.item << " does nothing";
        acting_ = false;
        Enqueue();
    }

    CSettingsSheet& sheet_;
    HWND frame_;
    std::string where_;
    std::deque<Found> queue_;
    std::deque<Found> last_;
    std::set<int> seen_;
    Found current_{};
    Observed before_;
    bool acting_ = false;
    bool settled_ = false;
    bool applied_ = false;
    bool reversed_ = false;
    bool opened_ = false;
    int acted_ = 0;
};

// Saves the sheet's settings as a Quick Set named Walk and chooses it from the list.
std::vector<Step> SaveAndChooseQuickSet()
{
    return {[](HWND f) {
                const HWND edit = GetWindow(Item(f, kQuickSetCombo), GW_CHILD);
                SetFocus(edit);
                SendMessageW(edit, EM_SETSEL, 0, -1);
                qx::window::Type(u"Walk", edit);
            },
            [](HWND f) { qx::window::Click(Item(f, kQuickSetButton)); },
            [](HWND dialog) { qx::window::Click(GetDlgItem(dialog, IDOK)); },
            [](HWND f) { qx::window::Choose(Item(f, kQuickSetCombo), 0); },
            [](HWND f) {
                const HWND combo = Item(f, kQuickSetCombo);
                const LRESULT walk = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(u"Walk"));
                ASSERT_GE(walk, 0) << "the saved set is listed";
                qx::window::Choose(combo, static_cast<int>(walk));
            }};
}

class EveryControlTest : public testing::TestWithParam<State> {
protected:
    void SetUp() override
    {
        qx::window::ResetForTest();
        SetCountry(1);
        InstallPrinter(GetParam().model->printer, GetParam().model->model);
        qx::SetMessageBoxAnswerer([](const qx::MessageBoxRecord& box) { return box.answer; });
        // The sheet's own module, for its pictures; the others it loads load once, not once a sheet.
        for (const char* module : {"libqeltagui.so", "libqeltasum.so", "libqeltawin.so"})
            held_.push_back(LoadLibraryW((qx::test::DriverDirectory() / module).u16string().c_str()));
        ASSERT_NE(held_[0], nullptr) << "the sheet's module";
    }
    void TearDown() override
    {
        for (HMODULE module : held_)
            if (module)
                FreeLibrary(module);
        qx::SetMessageBoxAnswerer(nullptr);
        SetCountry(0);
        qx::window::ResetForTest();
    }

    // Opens the sheet on the printer's settings, brings it into the state, shows the page and
    // walks its controls; true when the state can be reached.
    bool Walk(Page page)
    {
        const State& state = GetParam();
        qx::window::ResetForTest();
        qx::ClearMessageBoxJournal();
        qx::window::ClearHelpJournal();
        ResetMachineOptions();
        std::u16string name = state.model->printer;
        DOCUMENTPROPERTYHEADER header{sizeof header, 0, nullptr, name.data(), nullptr, nullptr, 0, DM_PROMPT};
        SHEETSETTINGS image{};
        EXPECT_TRUE(BuildSheetImage(header, image));
        CSettingsSheet sheet(nullptr, held_[0], &image, nullptr, nullptr, 0, nullptr);

        HWND frame = nullptr;
        bool reached = true;
        std::vector<Step> steps = {[&](HWND f) { frame = f; }};
        if (state.quickSet)
            std::ranges::move(SaveAndChooseQuickSet(), std::back_inserter(steps));
        if (state.layout != 0 || state.twoSided)
            steps.push_back([](HWND f) { ShowPage(f, kFinishingPage); });
        if (state.layout != 0)
            steps.push_back([&](HWND f) { qx::window::Choose(Item(f, kLayoutChoice), state.layout); });
        if (state.twoSided)
            steps.push_back([&](HWND f) {
                const HWND check = Item(f, kTwoSidedCheck);
                reached = check && Usable(check) && !Checked(check);
                if (reached)
                    qx::window::Click(check);
            });
        // The state is applied, so that what a control changes is all that changes.
        steps.push_back([page](HWND f) {
            ShowPage(f, page);
            if (const HWND apply = GetDlgItem(f, ID_APPLY_NOW); apply && Usable(apply))
                qx::window::Click(apply);
        });
        std::optional<Walker> walker;
        bool over = false;
        const std::string where = std::string(state.name) + ", " + kPageNames[page] + " page";
        size_t next = 0;
        qx::window::SetIdleScript([&](HWND active) {
            if (!active || over)
                return false;
            if (next < steps.size()) {
                steps[next++](active);
                return true;
            }
            if (reached && !walker)
                walker.emplace(sheet, frame, where);
            if (reached && walker->Turn(active))
                return true;
            if (reached && walker->Acted() == 0)
                ADD_FAILURE() << where << ": no control to give a value";
            over = true;
            PressCancel(frame);
            return true;
        });
        sheet.Run();
        qx::window::SetIdleScript(nullptr);
        EXPECT_EQ(next, steps.size()) << where << ": every step ran";
        return reached;
    }

private:
    std::vector<HMODULE> held_;
};

TEST_P(EveryControlTest, ChangesWhatTheSheetKeepsOrOffersOrOpensAWindow)
{
    for (Page page : kPages)
        ASSERT_TRUE(Walk(page)) << "\"Print on both sides\" cannot be ticked in " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(States, EveryControlTest, testing::ValuesIn(kStates),
                         [](const testing::TestParamInfo<State>& info) { return std::string(info.param.name); });

} // namespace
} // namespace qx::driverui::test::every_control



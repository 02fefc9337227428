// Every control of the settings sheet that a person can give a value, on both models, on every
// page and in every layout: giving it another value changes what the sheet keeps (the record OK
// hands back, or the machine-wide options it writes), changes what a list of the page offers, or
// opens a window (a dialog, or an information button's message box). A control that does none
// of these does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/c32/percis.h"
#include "platform/module/module.h"
#include "platform/win/message_box.h"
#include "platform/window/headless.h"
#include "tests/support/machine_root.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/sheet/testing/sheet_script.h"

namespace qx::driverui::test::every_control {
namespace {

struct Model {
    const char16_t* printer;
    const char16_t* model;
    const char* tag;
};
const Model kQx7{kQx7Printer, kQx7Model, "qx7"};
const Model kQx5{kQx5Printer, kQx5Model, "qx5"};

struct Layout {
    const Model* model;
    int index; // in the layout list
    const char* name;
};
// Under the sanitizers a sheet costs several times as much: the layouts with the most controls
// of their own stand for the rest.
#ifdef QX_SAMPLE_LAYOUTS
const Layout kLayouts[] = {{&kQx7, 1, "fit_to_page"}, {&kQx5, 3, "poster"}};
#else
const Layout kLayouts[] = {{&kQx7, 0, "normal"},          {&kQx7, 1, "fit_to_page"}, {&kQx7, 2, "pages_per_sheet"},
                           {&kQx7, 3, "poster"},          {&kQx7, 4, "booklet"},     {&kQx5, 0, "normal"},
                           {&kQx5, 1, "fit_to_page"},     {&kQx5, 2, "pages_per_sheet"}, {&kQx5, 3, "poster"}};
#endif

constexpr Page kPages[] = {kPaperPage, kFinishingPage, kColourPage, kBasicsPage};

// The printer services start another program: its window is that program's, out of this
// process's sight. What it is started with is tested with the arguments it builds.
constexpr int kServicesButton = 3721;

// The texts drawn beside a check or radio button stand for it: a click on one clicks it.
struct TextFor {
    int text;
    int button;
};
constexpr TextFor kTexts[] = {{3530, 3488}, {4522, 4520}, {4523, 4521}};

// The machine-wide options that the sheet writes at OK beside the record.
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
// button already chosen, or the text standing for one, or a list of one entry).
bool GiveAnotherValue(HWND frame, const Found& found)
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
        qx::window::ClickAt(control, {box.right / 2, 1});
        return true;
    case Kind::Slider:
        qx::window::ClickAt(control, {box.right * 3 / 4, box.bottom / 2});
        return true;
    }
    return false;
}

struct Outcome {
    PRIVDEVMODE record{};
    MachineOptions options{};
    bool opened = false;
    bool offersChanged = false;
};

// Opens the sheet on the printer's defaults, chooses the layout, shows the page, acts there and
// presses OK. A window found above the sheet after the act is noted and cancelled.
Outcome RunSheetIn(const Layout& layout, Page page, const std::function<void(HWND)>& act)
{
    qx::window::ResetForTest();
    qx::ClearMessageBoxJournal();
    ResetMachineOptions();
    Outcome outcome;
    HWND frame = nullptr;
    std::vector<LRESULT> offers;
    const auto settle = [&](HWND active) {
        if (Offers(frame) != offers)
            outcome.offersChanged = true;
        if (!qx::MessageBoxJournal().empty())
            outcome.opened = true;
        if (active == frame)
            return;
        outcome.opened = true;
        const HWND cancel = GetDlgItem(active, IDCANCEL);
        if (cancel && Usable(cancel))
            qx::window::Click(cancel);
        else
            qx::window::Close(active);
    };
    // The sheet opens on the paper page, in the plain layout of the printer's defaults.
    std::vector<Step> steps = {[&](HWND f) { frame = f; }};
    if (layout.index != 0) {
        steps.push_back([](HWND f) { ShowPage(f, kFinishingPage); });
        steps.push_back([&](HWND f) { qx::window::Choose(Item(f, 3411), layout.index); });
    }
    steps.push_back([page](HWND f) { ShowPage(f, page); });
    steps.push_back([&](HWND f) {
        offers = Offers(f);
        act(f);
    });
    steps.insert(steps.end(), {settle, settle, [&](HWND) { PressOk(frame); }});
    const PRIVDEVMODE start = Defaults(layout.model->printer);
    EXPECT_EQ(RunSheet(layout.model->printer, &start, outcome.record, steps), IDOK);
    outcome.options = ReadMachineOptions();
    return outcome;
}

class EveryControlTest : public testing::TestWithParam<Layout> {
protected:
    void SetUp() override
    {
        qx::window::ResetForTest();
        SetCountry(1);
        InstallPrinter(GetParam().model->printer, GetParam().model->model);
        qx::SetMessageBoxAnswerer([](const qx::MessageBoxRecord& box) { return box.answer; });
        // Held for the test's length, the modules a sheet loads load once, not once a sheet.
        for (const char* module : {"libqeltagui.so", "libqeltasum.so", "libqeltawin.so"})
            held_.push_back(LoadLibraryW((qx::test::DriverDirectory() / module).u16string().c_str()));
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

private:
    std::vector<HMODULE> held_;
};

TEST_P(EveryControlTest, ChangesWhatTheSheetKeepsOrOffersOrOpensAWindow)
{
    const Layout& layout = GetParam();
    for (Page page : kPages) {
        std::vector<Found> inView;
        const Outcome unchanged = RunSheetIn(layout, page, [&](HWND f) { inView = ControlsInView(f); });
        ASSERT_FALSE(unchanged.opened || unchanged.offersChanged);
        ASSERT_FALSE(inView.empty()) << page;
        for (const Found& found : inView) {
            SCOPED_TRACE(testing::Message() << "page " << page << ", item " << found.item);
            bool acted = false;
            const Outcome changed = RunSheetIn(layout, page, [&](HWND f) { acted = GiveAnotherValue(f, found); });
            if (!acted)
                continue;
            EXPECT_TRUE(changed.opened || changed.offersChanged || changed.options != unchanged.options ||
                        BytesOf(changed.record) != BytesOf(unchanged.record))
                << "the control does nothing";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryControlTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) {
                             return std::string(info.param.model->tag) + "_" + info.param.name;
                         });

} // namespace
} // namespace qx::driverui::test::every_control

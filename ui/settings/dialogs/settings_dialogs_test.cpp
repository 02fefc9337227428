// The small dialogs of the settings sheet, opened from their buttons and choices on the real
// sheet (through the spooler), driven by script and closed with OK or Cancel; afterwards the
// record the sheet hands back and the machine-wide store show what they stored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/c32/percis.h"
#include "engine/engine_test_support.h"
#include "inc/device_context.h"
#include "platform/module/module.h"
#include "platform/spool/winspool.h"
#include "platform/window/headless.h"
#include "tests/support/machine_root.h"
#include "tests/support/shared_mnemonics.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/driverui/capability_access.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/dialogs/machine_options_dialog.h"
#include "ui/settings/dialogs/notice_dialogs.h"
#include "ui/settings/dialogs/option_dialog.h"
#include "ui/sheet/testing/class_word.h"
#include "ui/sheet/testing/sheet_script.h"

namespace qx::settings::test {
namespace {

using namespace qx::driverui::test;

const std::filesystem::path kSnapshots = QX_SNAPSHOT_DIR;

Step ShowPage(Page page)
{
    // The page is captured by value, because the step runs after this function has returned.
    return [page](HWND f) { qx::driverui::test::ShowPage(f, page); };
}
// The item on the page in view: the printer picture, for one, sits on every page.
HWND ShownItem(HWND frame, int item)
{
    // Walks the frame's direct children and returns the item from the first visible one that has
    // it, or null when none does. Asking the frame by id could find the same item on a hidden
    // page.
    for (HWND page = GetWindow(frame, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT))
        if (IsWindowVisible(page) && GetDlgItem(page, item))
            return GetDlgItem(page, item);
    return nullptr;
}
Step ClickOnPage(int item)
{
    // The item is looked up when the step runs and not when the script is built, since earlier
    // steps decide which page is in view. A failed assertion leaves only this step, before the
    // click.
    return [item](HWND f) {
        ASSERT_NE(ShownItem(f, item), nullptr) << "item " << item << " on the page in view";
        qx::window::Click(ShownItem(f, item));
    };
}

// Chooses the entry `text` of a combo box (or, for a list box, `listBox`) on the sheet.
Step ChooseTextOnPage(int item, std::u16string text, bool listBox = false)
{
    return [item, text, listBox](HWND f) {
        const HWND box = Item(f, item);
        // A start index of -1 searches the whole list. The search ignores case but wants the full
        // text, so part of an entry does not match.
        const auto index = SendMessageW(box, listBox ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(text.c_str()));
        // The entries are gathered only for the failure message below. Each character is cut to
        // one byte, which is enough for plain English entries.
        std::string entries;
        for (int i = 0; i < SendMessageW(box, listBox ? LB_GETCOUNT : CB_GETCOUNT, 0, 0); ++i) {
            WCHAR entry[128] = {};
            SendMessageW(box, listBox ? LB_GETTEXT : CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
            for (const WCHAR* c = entry; *c; ++c)
                entries += static_cast<char>(*c);
            entries += "|";
        }
        // Both messages answer -1 when nothing matches, so this also keeps a missing entry from
        // being chosen as an index.
        ASSERT_GE(index, 0) << "no such entry in " << item << ", which holds " << entries;
        qx::window::Choose(box, static_cast<int>(index));
    };
}
// A click on an item of the dialog, which must be the one with `templateItem`.
Step ClickInDialog(int item)
{
    // Looks among the direct children of the window it is given, so it suits a dialog. Items on
    // the sheet lie inside pages and need ClickOnPage.
    return [item](HWND d) {
        ASSERT_NE(GetDlgItem(d, item), nullptr) << "item " << item << " in the dialog";
        qx::window::Click(GetDlgItem(d, item));
    };
}
Step KeyInDialog(int item, int key, int times = 1)
{
    // All presses happen within one step and go to the item itself, wherever the focus is.
    return [item, key, times](HWND d) {
        for (int i = 0; i < times; ++i)
            qx::window::PressKey(key, false, GetDlgItem(d, item));
    };
}
Step Snapshot(std::string name)
{
    // This is an expectation and not an assertion, so a picture that differs does not stop the
    // script from closing the dialog.
    return [name](HWND d) { EXPECT_TRUE(qx::window::MatchesSnapshot(d, kSnapshots / name)); };
}

bool Checked(HWND window) { return SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool CheckedIn(HWND dialog, int item) { return Checked(GetDlgItem(dialog, item)); }
std::u16string TextOf(HWND window)
{
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// A machine-wide word as stored (a DWORD), or nothing when absent.
std::optional<DWORD> Stored(const char16_t* name)
{
    // Reads the raw bytes, because RetrieveWord gives 0 for an absent value and the tests must
    // tell absent from a stored 0. A value that is not exactly four bytes long also counts as
    // absent.
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    DWORD value = 0;
    DWORD copied = 0;
    if (store.RetrieveGenericBytes(name, &value, sizeof value, &copied) != PerPrinterOK || copied != sizeof value)
        return std::nullopt;
    return value;
}

// The printer's manual feed slot, as the device settings mark it installed.
void InstallManualFeed(std::u16string_view name)
{
    // Writing printer data needs administrative access to the printer, which a handle opened with
    // default access may lack.
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    // A string view need not end in a null and OpenPrinterW takes a pointer to non-const text, so
    // the name is copied first.
    std::u16string printerName(name);
    ASSERT_TRUE(OpenPrinterW(printerName.data(), &printer, &access));
    const std::u16string installed = std::u16string(u"0100") + u'\0';
    SetPrinterDataW(printer, u"ManualFeed", REG_MULTI_SZ, reinterpret_cast<const BYTE*>(installed.data()),
                    static_cast<DWORD>(installed.size() * sizeof(char16_t)));
    ClosePrinter(printer);
}

void Store(const char16_t* name, WORD value)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    store.StoreWord(name, value);
}

void Forget(const char16_t* name)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    store.Delete(name);
}

void ForgetMachineOptions()
{
    // These words belong to the machine and not to a printer, so a fresh printer name does not
    // clear what an earlier case stored.
    for (const char16_t* name : {u"Options", u"PrtResume", u"NShowDupDlg"})
        Forget(name);
}

// A printer of its own for each case: the capabilities, and so the printer class, are kept
// per printer.
std::u16string Numbered(std::u16string_view prefix, int n)
{
    // The number becomes a letter: Held with 0 is "Held A" and with 2 is "Held C".
    return std::u16string(prefix) + u' ' + static_cast<char16_t>(u'A' + n);
}

class SettingsDialogsTest : public testing::Test {
protected:
    // The windows and the country are global state, so each test starts from a reset and TearDown
    // undoes both in reverse order.
    void SetUp() override
    {
        qx::window::ResetForTest();
        qx::driverui::test::SetCountry(1);
    }
    void TearDown() override
    {
        qx::driverui::test::SetCountry(0);
        qx::window::ResetForTest();
    }

    // Opens the settings of a fresh printer on `start` (the driver defaults when absent); each
    // idle turn runs the next step. The answer of DocumentPropertiesW; `out` the record.
    LONG RunSheet(std::u16string_view printer, std::vector<Step> steps, PRIVDEVMODE& out,
                  std::function<void(PRIVDEVMODE&)> edit = {})
    {
        // The order counts: the printer must exist before its slot can be marked, and the defaults
        // are read after both. The edit then changes only the record handed to the sheet.
        InstallPrinter(printer, kQx7Model);
        InstallManualFeed(printer);
        PRIVDEVMODE in = Defaults(printer);
        // An empty function tests false, so callers without changes open the sheet on the plain
        // defaults.
        if (edit)
            edit(in);
        return qx::driverui::test::RunSheet(printer, &in, out, std::move(steps));
    }
};


// While a dialog of the sheet is up, the sheet takes no click: not on its tabs, Apply,
// Cancel or OK, nor on its page. After the dialog the sheet goes on as it was.
TEST_F(SettingsDialogsTest, TheSheetTakesNoClickWhileOneOfItsDialogsIsUp)
{
    // The models' own user interface flag for custom sizes of the user's, which the custom
    // paper button needs.
    constexpr DWORD kUserSizes = 0x8000000;
    const Step nameTheQuickSet = [](HWND f) {
        // The text goes to the first child window of item 3311 and not to the item itself, so that
        // child gets the focus before the typing.
        const HWND edit = GetWindow(ShownItem(f, 3311), GW_CHILD);
        SetFocus(edit);
        qx::window::Type(u"Held", edit);
    };
    // The open steps lead from the page to the dialog, sometimes by way of another click. The
    // flags are extra user interface flags and are 0 for most dialogs.
    struct Case {
        const char* name;
        Page page;
        std::vector<Step> open;
        DWORD uiFlags = 0;
    };
    const Case cases[] = {
        {"About", kBasicsPage, {ClickOnPage(3720)}},
        {"Machine options", kBasicsPage, {ClickOnPage(3719)}},
        {"watermarks", kFinishingPage, {ClickOnPage(3428)}},
        {"Advanced Color", kColourPage, {ClickOnPage(3613), ClickOnPage(3614)}},
        {"custom paper", kPaperPage, {ClickOnPage(3341)}, kUserSizes},
        {"Quick Set save", kColourPage, {nameTheQuickSet, ClickOnPage(3312)}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassWord classes(0x10001, c.uiFlags);
        HWND frame = nullptr;
        // The second step notes the sheet's own window, so the later steps can tell the sheet from
        // a dialog. The variable is captured by reference and outlives RunSheet.
        std::vector<Step> steps = {ShowPage(c.page), [&](HWND f) { frame = f; }};
        steps.insert(steps.end(), c.open.begin(), c.open.end());
        // The target tab must differ from the page in view, or a click that got through would
        // change nothing and go unnoticed.
        const Page other = c.page == kPaperPage ? kBasicsPage : kPaperPage;
        steps.push_back([&, other](HWND d) {
            ASSERT_NE(d, frame) << "the dialog is up";
            EXPECT_FALSE(IsWindowEnabled(frame));
            for (const HWND target : {GetDlgItem(frame, qx::compstui::TabControlId(other)),
                                      GetDlgItem(frame, ID_APPLY_NOW), GetDlgItem(frame, IDCANCEL),
                                      GetDlgItem(frame, IDOK), ShownItem(frame, 3312)})
                qx::window::Click(target);
        });
        // This is a step of its own, so the sheet has had an idle turn in which to react to the
        // clicks before the dialog is looked at again.
        steps.push_back([&](HWND d) {
            ASSERT_NE(d, frame) << "the dialog is still up";
            qx::window::Close(d);
        });
        // Had OK or Cancel been taken, the sheet would be gone by now. Had the tab been taken,
        // another page would be in view.
        steps.push_back([&, c](HWND f) {
            ASSERT_EQ(f, frame) << "the sheet is back, and still open";
            EXPECT_TRUE(IsWindowEnabled(f));
            // The array is indexed by the page value, so its items must stand in the order of the
            // enumerators: paper, finishing, colour, basics.
            const int itemOfPage[] = {3341, 3428, 3614, 3720};
            EXPECT_TRUE(ShownItem(f, itemOfPage[c.page])) << "its page in view";
            PressOk(f);
        });
        PRIVDEVMODE out{};
        EXPECT_EQ(RunSheet(Numbered(u"Held", n++), steps, out), IDOK);
    }
}

// Class (1,0) keeps two-sided printing in its layout modes: OK hands back the binding it read.
// The plain layout read with two-sided printing shows as the two-sided layout and keeps it.
TEST_F(SettingsDialogsTest, ClassOneKeepsTheTwoSidedBindingOfItsLayoutModes)
{
    // The layout is given as the id of its control and is turned into the record's layout bits
    // below, while duplex and expected are values of pdmDuplex.
    struct Case {
        WORD layout;
        WORD duplex;
        WORD expected;
    };
    const Case cases[] = {{3463, 2, 2}, {3463, 3, 3}, {3463, 1, 1}, {3466, 2, 2}, {3466, 3, 3}, {3461, 2, 2}};
    ClassWord classes(0x2);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " " << c.duplex);
        PRIVDEVMODE out{};
        ASSERT_EQ(RunSheet(Numbered(u"Modes", n++), {PressOk}, out,
                           [&](PRIVDEVMODE& in) {
                               in.pdmLayout = CCapabilityAccess::GetLayoutBits(c.layout, false);
                               in.pdmDuplex = c.duplex;
                           }),
                  IDOK);
        // The unary plus hands the macro a promoted copy of the field instead of a reference to
        // it. The other checks on record fields do the same.
        EXPECT_EQ(+out.pdmDuplex, c.expected);
    }
    // Another layout puts the mode check back, and with it two-sided printing.
    PRIVDEVMODE out{};
    // The record starts with the same layout and a binding of 2 that was kept above. Choosing
    // entry 0 of the layout list is what turns the result into 1.
    ASSERT_EQ(RunSheet(Numbered(u"Modes", n++),
                       {ShowPage(kFinishingPage), [](HWND f) { qx::window::Choose(Item(f, 3411), 0); }, PressOk}, out,
                       [](PRIVDEVMODE& in) {
                           in.pdmLayout = CCapabilityAccess::GetLayoutBits(3463, false);
                           in.pdmDuplex = 2;
                       }),
              IDOK);
    EXPECT_EQ(+out.pdmDuplex, 1);
}

TEST_F(SettingsDialogsTest, TheLevelDialogSetsTheLowestLevelOfTheImage)
{
    struct Case {
        const char* name;
        Step close;
        DWORD levels;
    };
    // The close step ends only the dialog, and the sheet is ended with OK in both cases. The
    // Cancel row therefore shows that the dialog kept its change to itself: 0x4442 comes back
    // although the slider had moved.
    const Case cases[] = {{"OK", PressOk, 0x4444}, {"Cancel", PressCancel, 0x4442}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> steps = {ShowPage(kColourPage), ClickOnPage(3613), ClickOnPage(3614)};
        // The picture is taken once, before any key moves the slider, so it shows the level as it
        // was loaded.
        if (n == 0)
            steps.push_back(Snapshot("level_3605"));
        // From 2, two steps up reach 4: the slider loaded the level.
        steps.insert(steps.end(), {KeyInDialog(4329, VK_RIGHT, 2), c.close, PressOk});
        PRIVDEVMODE out{};
        const std::u16string printer = Numbered(u"Colour", n++);
        ASSERT_EQ(RunSheet(printer, steps, out, [](PRIVDEVMODE& in) { in.pdmLevels = 0x4442; }), IDOK);
        EXPECT_EQ(+out.pdmLevels, c.levels);
    }
}

// The level slider is a tab stop, the first: the level is set by keys alone.
TEST_F(SettingsDialogsTest, TheLevelDialogIsWorkedByKeysAlone)
{
    // This builds a step that checks the focus by control id. The keys of the next helper name no
    // target window, so they depend on the focus being where the previous check found it.
    const auto focused = [](int item) { return [item](HWND) { EXPECT_EQ(GetDlgCtrlID(GetFocus()), item); }; };
    const auto press = [](int key) { return [key](HWND) { qx::window::PressKey(key); }; };
    std::vector<Step> steps = {ShowPage(kColourPage), ClickOnPage(3613), ClickOnPage(3614), focused(4329)};
    // Four tabs go through OK, Cancel and Help and come back to the slider. The full round shows
    // that the dialog has no other tab stops.
    for (int item : {IDOK, IDCANCEL, 3130, 4329})
        steps.insert(steps.end(), {press(VK_TAB), focused(item)});
    // Two steps right take the level from 2 to 4. Return then ends the dialog while the slider
    // still has the focus, and the last step ends the sheet.
    steps.insert(steps.end(), {press(VK_RIGHT), press(VK_RIGHT), press(VK_RETURN), PressOk});
    PRIVDEVMODE out{};
    ASSERT_EQ(RunSheet(u"Level by keys", steps, out, [](PRIVDEVMODE& in) { in.pdmLevels = 0x4442; }), IDOK);
    EXPECT_EQ(+out.pdmLevels, 0x4444);
}

// The options level slider is a tab stop: Tab reaches it from the dialog's first control and
// the arrows move it.
TEST_F(SettingsDialogsTest, TheMachineOptionsLevelIsWorkedByKeysAlone)
{
    ClassWord classes(0x20001); // the class whose dialog edits the level
    ForgetMachineOptions();
    // All these keys are sent within a single step, so the messages are pumped after each one
    // before the focus is checked again.
    const auto press = [](int key) {
        qx::window::PressKey(key);
        qx::window::PumpMessages();
    };
    const std::vector<Step> steps = {ShowPage(kBasicsPage), ClickOnPage(3719), [&](HWND d) {
                                         const HWND level = GetDlgItem(d, 4510);
                                         ASSERT_TRUE(level && IsWindowVisible(level));
                                         // The limit of 20 turns a slider that Tab cannot reach
                                         // into a failed assertion instead of an endless loop.
                                         for (int i = 0; i < 20 && GetFocus() != level; ++i)
                                             press(VK_TAB);
                                         ASSERT_EQ(GetFocus(), level) << "Tab reaches the level";
                                         press(VK_RIGHT);
                                         press(VK_RIGHT);
                                         EXPECT_EQ(GetFocus(), level);
                                         qx::window::PressKey(VK_RETURN);
                                     },
                                     PressOk};
    PRIVDEVMODE out{};
    ASSERT_EQ(RunSheet(u"Level of options by keys", steps, out, [](PRIVDEVMODE& in) { in.pdmOptionsLevel = 3; }),
              IDOK);
    // The slider loads 3, and two steps right make it 5.
    EXPECT_EQ(+out.pdmOptionsLevel, 5);
}

// Alt and a letter reach one control: in no dialog of the settings, nor on any page of the
// sheet, do two shown labels or buttons share a mnemonic.
TEST_F(SettingsDialogsTest, NoTwoShownControlsShareAMnemonic)
{
    // The templates are read straight from the resource library, so the check needs neither a
    // sheet nor a printer and covers pages whatever the printer class.
    const HMODULE resources = LoadLibraryW((qx::test::DriverDirectory() / "libqeltares.so").u16string().c_str());
    ASSERT_NE(resources, nullptr) << "the driver's resource library";
    // The pages need a window to lie in; the dialogs stand on their own.
    const HWND host = CreateWindowExW(0, u"static", u"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    const WORD pages[] = {3300, 3401, 3600, 3700, 3607, 4300};
    const WORD dialogs[] = {3605, 4400, 3730, 3740, 3741, 3760, 3761, 3803, 3960, 4001, 3315, 3316};
    for (WORD id : pages)
        EXPECT_THAT(qx::test::SharedMnemonics(resources, id, host), testing::IsEmpty());
    for (WORD id : dialogs)
        EXPECT_THAT(qx::test::SharedMnemonics(resources, id), testing::IsEmpty());
    // The checks above are expectations, which do not leave the test, so the window and the
    // library are released even when a mnemonic is shared.
    DestroyWindow(host);
    FreeLibrary(resources);
}

TEST_F(SettingsDialogsTest, TheOptionDialogChoosesOneOfTwoBitsForItsCheck)
{
    ClassWord classes(0x3); // the check is offered beside classes (0,0) and (1,0)
    // Follows one check box from disabled to enabled, through its dialog, and through OK and
    // Cancel. What the dialog stored is seen only by opening it again. The check opens the dialog
    // when it is clicked while set, and a click while it is clear merely sets it. The last Cancel
    // ends the sheet.
    const std::vector<Step> steps = {
        [](HWND f) {
            EXPECT_TRUE(Checked(Item(f, 3334))) << "class (1,0) starts with the check set";
            EXPECT_FALSE(IsWindowEnabled(Item(f, 3334))) << "plain paper offers no options";
        },
        ChooseTextOnPage(3329, u"Transparency Film"),
        ClickOnPage(3336),
        [](HWND f) { EXPECT_FALSE(IsWindowEnabled(Item(f, 3334))) << "only the best quality offers the options"; },
        ClickOnPage(3335),
        [](HWND f) { EXPECT_TRUE(IsWindowEnabled(Item(f, 3334))) << "transparencies at the best quality offer them"; },
        Snapshot("paper_page_options_pressed"),
        ClickOnPage(3334),
        [](HWND d) {
            // The dialog tests only the second choice's bit, so a word with neither bit shows the
            // first radio set.
            EXPECT_TRUE(CheckedIn(d, 4402)) << "an empty word selects the first choice";
            EXPECT_FALSE(CheckedIn(d, 4403));
        },
        Snapshot("option_4400"),
        ClickInDialog(4405),
        [](HWND d) { EXPECT_TRUE(CheckedIn(d, 4403)) << "the label selects its radio button"; },
        ClickInDialog(4404),
        [](HWND d) { EXPECT_TRUE(CheckedIn(d, 4402)) << "the label selects its radio button"; },
        ClickInDialog(4405),
        PressOk,
        [](HWND f) { EXPECT_FALSE(Checked(Item(f, 3334))) << "OK clears the check"; },
        ClickOnPage(3334),
        [](HWND f) { EXPECT_TRUE(Checked(Item(f, 3334))) << "a click on the cleared check sets it, with no dialog"; },
        ClickOnPage(3334),
        [](HWND d) { EXPECT_TRUE(CheckedIn(d, 4403)) << "the check keeps the word OK gave it"; },
        PressCancel,
        [](HWND f) { EXPECT_TRUE(Checked(Item(f, 3334))) << "Cancel sets the check again"; },
        PressCancel,
    };
    PRIVDEVMODE out{};
    // The sheet itself was cancelled, so its answer is checked and the record is not.
    EXPECT_EQ(RunSheet(u"Options A", steps, out), IDCANCEL);
}

TEST_F(SettingsDialogsTest, TheOptionDialogMadeDirectlyEditsOnlyItsTwoBits)
{
    struct Case {
        const char* name;
        WORD flags;
        bool ok;
        WORD after;
        int cancelled;
    };
    // The first row loads the second choice, and OK then drops 0x400, giving 0x0081. The second
    // row keeps 0x1000, which is not the dialog's own. The third shows that both bits stay in
    // place until OK writes the word.
    const Case cases[] = {
        {"both bits load the second choice", 0x0481, true, 0x0081, 0},
        {"the first bit alone loads the first choice", 0x1400, true, 0x1400, 0},
        {"Cancel keeps the word", 0x0481, false, 0x0481, 1},
    };
    CMonitorClient monitor(u"Dialogs", u"Options B", u"LPT1:", u"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog edits only the word it is given, so it can be made without a parent, settings
        // or capabilities.
        CDialog4400 dialog(nullptr, nullptr, nullptr, nullptr, &monitor, 21, c.flags);
        // Run does not return until the dialog ends, so the click has to be set up beforehand as
        // an idle script.
        qx::window::SetIdleScript([&](HWND d) {
            qx::window::Click(GetDlgItem(d, c.ok ? IDOK : IDCANCEL));
            return true;
        });
        dialog.Run();
        // The script refers to the loop's variables, so it is taken away before they go out of
        // scope.
        qx::window::SetIdleScript(nullptr);
        EXPECT_EQ(dialog.GetFlags(), c.after);
        EXPECT_EQ(dialog.IsCancelled(), c.cancelled);
    }
}

TEST_F(SettingsDialogsTest, TheVersionDialogNamesThePrinterByClass)
{
    struct Case {
        const char* name;
        DWORD classWord;
        const char16_t* printer;
        int opener;
        const char16_t* nameLine;
    };
    // The first two rows share a class and differ in what is clicked, the button or the printer
    // picture. Only class (0,1) adds "Series" to the name.
    const Case cases[] = {
        {"class (0,1) from the button", 0x10001, u"Version A", 3720, u"Version A Series"},
        {"class (0,1) from the picture", 0x10001, u"Version B", 3338, u"Version B Series"},
        {"class (1,0)", 0x2, u"Version C", 3720, u"Version C"},
        {"class (0,2)", 0x20001, u"Version D", 3720, u"Version D"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassWord classes(c.classWord);
        std::vector<Step> steps = {ShowPage(kBasicsPage), ClickOnPage(c.opener), [&](HWND d) {
                                       EXPECT_EQ(TextOf(GetDlgItem(d, 3734)), c.nameLine);
                                       EXPECT_EQ(TextOf(GetDlgItem(d, 3735)), u"Printer driver v 3.2  ");
                                       EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDCANCEL)));
                                   }};
        if (first)
            steps.push_back(Snapshot("version_3730"));
        first = false;
        // OK closes the version dialog and Cancel then closes the sheet, which is why the answer
        // below is IDCANCEL.
        steps.insert(steps.end(), {PressOk, PressCancel});
        PRIVDEVMODE out{};
        EXPECT_EQ(RunSheet(c.printer, steps, out), IDCANCEL);
    }
}

// The first three words are the store before the dialog opens and the last three the store
// afterwards. An empty one means absent, both when set up and when checked. The radios and the two
// boxes in between are what the dialog must show before the clicks.
struct MachineCase {
    const char* name;
    std::optional<WORD> options;
    std::optional<WORD> resume;
    std::optional<WORD> noDuplicateNotice;
    std::vector<int> radiosSet;
    bool resumeSet;
    bool noticeSet;
    std::vector<int> clicks;
    bool ok;
    std::optional<DWORD> optionsAfter;
    std::optional<DWORD> resumeAfter;
    std::optional<DWORD> noDuplicateNoticeAfter;
};

TEST_F(SettingsDialogsTest, TheMachineOptionsDialogKeepsTheMachineWideWords)
{
    // The first row shows that opening alone stores Options and PrtResume as 1, while the notice's
    // word, which is read without storing, stays absent. In the third row 7 selects no radio and
    // OK stores 1. Clicks on the two boxes toggle them, so 4504 clears a resume that was set.
    const MachineCase cases[] = {
        {"nothing stored, cancelled", {}, {}, {}, {4501}, true, true, {}, false, 1, 1, {}},
        {"nothing stored, OK", {}, {}, {}, {4501}, true, true, {}, true, 1, 1, 0},
        {"an unknown choice sets no radio and stores the first", 7, 1, 0, {}, true, true, {}, true, 1, 1, 0},
        {"the preview with resume cleared", 1, 1, 0, {4501}, true, true, {4502, 4504}, true, 2, 0, 0},
        {"the print options", 2, 0, 1, {4502}, false, false, {4503}, true, 3, 0, 1},
        {"the duplicate notice box inverts its word", 3, 1, 1, {4503}, true, false, {4524}, true, 3, 1, 0},
        {"Cancel stores nothing", 3, 0, 0, {4503}, false, true, {4501, 4524}, false, 3, 0, 0},
    };
    int n = 0;
    for (const MachineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A word without a value is deleted and not skipped, because the store still holds what
        // the previous case left.
        for (auto [name, value] : {std::pair{u"Options", c.options}, std::pair{u"PrtResume", c.resume},
                                   std::pair{u"NShowDupDlg", c.noDuplicateNotice}})
            value ? Store(name, *value) : Forget(name);
        std::vector<Step> steps = {ShowPage(kBasicsPage), ClickOnPage(3719), [&](HWND d) {
                                       for (int radio : {4501, 4502, 4503})
                                           EXPECT_EQ(CheckedIn(d, radio),
                                                     std::count(c.radiosSet.begin(), c.radiosSet.end(), radio) == 1)
                                               << radio;
                                       EXPECT_EQ(CheckedIn(d, 4504), c.resumeSet);
                                       EXPECT_EQ(CheckedIn(d, 4524), c.noticeSet);
                                   }};
        for (int item : c.clicks)
            steps.push_back(ClickInDialog(item));
        // The first step closes the dialog and the second cancels the sheet. Words that changed in
        // spite of that show that the dialog writes them to the store itself, without waiting for
        // the sheet's OK.
        steps.insert(steps.end(), {c.ok ? PressOk : PressCancel, PressCancel});
        PRIVDEVMODE out{};
        const std::u16string printer = Numbered(u"Machine", n++);
        EXPECT_EQ(RunSheet(printer, steps, out), IDCANCEL);
        EXPECT_EQ(Stored(u"Options"), c.optionsAfter);
        EXPECT_EQ(Stored(u"PrtResume"), c.resumeAfter);
        EXPECT_EQ(Stored(u"NShowDupDlg"), c.noDuplicateNoticeAfter);
    }
}

TEST_F(SettingsDialogsTest, TheMachineOptionsTemplateAndLevelFollowThePrinterClass)
{
    // The level has three states: absent from the small template, present but hidden in the large
    // one, and shown. The template and the visibility therefore need a flag each.
    struct Case {
        const char* name;
        DWORD classWord;
        const char16_t* printer;
        bool smallTemplate;
        bool levelShown;
        BYTE levelAfter;
        const char* snapshot;
    };
    // The three classes without a visible level must return the 3 they were given. Class (0,2)
    // moves the slider two steps and returns 5.
    const Case cases[] = {
        {"class (0,1)", 0x10001, u"Template A", true, false, 3, "machine_options_3741"},
        {"class (0,5)", 0x100001, u"Template B", true, false, 3, nullptr},
        {"class (0,0) alone", 0x1, u"Template C", false, false, 3, nullptr},
        {"class (0,2) edits the level", 0x20001, u"Template D", false, true, 5, "machine_options_3740"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassWord classes(c.classWord);
        ForgetMachineOptions();
        std::vector<Step> steps = {ShowPage(kBasicsPage), ClickOnPage(3719), [&](HWND d) {
                                       const HWND level = GetDlgItem(d, 4510);
                                       // The small template has no item 4510 at all, so the handle
                                       // itself tells the two templates apart.
                                       EXPECT_EQ(level == nullptr, c.smallTemplate);
                                       EXPECT_EQ(level && IsWindowVisible(level), c.levelShown);
                                   }};
        if (c.snapshot)
            steps.push_back(Snapshot(c.snapshot));
        // Where the level is not shown no key is sent, and OK has to write back the level that was
        // loaded.
        if (c.levelShown)
            steps.push_back(KeyInDialog(4510, VK_RIGHT, 2));
        // The first OK stores the level in the sheet's settings, and the second makes the sheet
        // hand those back in the record.
        steps.insert(steps.end(), {PressOk, PressOk});
        PRIVDEVMODE out{};
        ASSERT_EQ(RunSheet(c.printer, steps, out, [](PRIVDEVMODE& in) { in.pdmOptionsLevel = 3; }), IDOK);
        EXPECT_EQ(+out.pdmOptionsLevel, c.levelAfter);
    }
}

// The second entry serves to move the list away, so that the first can be chosen afresh and the
// notice asked for again.
struct NoticeCase {
    const char* name;
    const char16_t* valueName;
    int choiceItem;
    const char16_t* entry;
    const char16_t* otherEntry;
    const char* snapshot;
};

const NoticeCase kNotices[] = {
    {"media", u"DontShowONDlg", 3329, u"Iron-On T-Shirt Transfer", u"Plain Paper", "notice_3760"},
    {"manual feed", u"DontShowMFDlg", 3331, u"Manual Feed", u"Automatically Select", "notice_3761"},
};

// Notices are shown on printer class (0,2).
TEST_F(SettingsDialogsTest, ANoticeHidesItselfOnlyWhenItsBoxIsSet)
{
    ClassWord classes(0x20001);
    int n = 0;
    for (const NoticeCase& c : kNotices) {
        SCOPED_TRACE(c.name);
        // The value is machine-wide, and a 1 left by another test would keep the first notice from
        // showing.
        Forget(c.valueName);
        // The box with id 3764 belongs to the notices, so finding it tells that the window on top
        // is a notice and not the sheet.
        const auto noticeShown = [](HWND d) { EXPECT_NE(GetDlgItem(d, 3764), nullptr) << "the notice is up"; };
        // The entry is chosen three times: with the box left clear, with the box set, and with no
        // notice expected. The 0 found after the first round comes from the sheet's choice, since
        // the dialog itself writes nothing but 1.
        const std::vector<Step> steps = {
            ChooseTextOnPage(c.choiceItem, c.entry),
            noticeShown,
            Snapshot(c.snapshot),
            PressOk,
            [&](HWND) { EXPECT_EQ(Stored(c.valueName), DWORD{0}) << "the choice stored the default"; },
            ChooseTextOnPage(c.choiceItem, c.otherEntry),
            ChooseTextOnPage(c.choiceItem, c.entry),
            noticeShown,
            ClickInDialog(3764),
            PressOk,
            [&](HWND) { EXPECT_EQ(Stored(c.valueName), DWORD{1}); },
            ChooseTextOnPage(c.choiceItem, c.otherEntry),
            ChooseTextOnPage(c.choiceItem, c.entry),
            [](HWND f) { EXPECT_EQ(GetDlgItem(f, 3764), nullptr) << "no notice any more"; },
            PressCancel,
        };
        PRIVDEVMODE out{};
        const std::u16string printer = Numbered(u"Notice", n++);
        EXPECT_EQ(RunSheet(printer, steps, out), IDCANCEL);
    }
}

TEST_F(SettingsDialogsTest, ANoticeMadeDirectlyNeverStoresThatItShows)
{
    CMonitorClient monitor(u"Dialogs", u"Notice", u"LPT1:", u"");
    // The two values start differently, one at 1 and one absent. This way a dialog that wrote 0
    // for a clear box would be caught in both.
    Store(u"DontShowONDlg", 1);
    Forget(u"DontShowMFDlg");
    CNoticeDialogON media(nullptr, nullptr, nullptr, nullptr, &monitor, 0, nullptr);
    CNoticeDialogMF manualFeed(nullptr, nullptr, nullptr, nullptr, &monitor, 0, nullptr);
    // One script serves both dialogs, as the first Run has ended before the second begins.
    qx::window::SetIdleScript([](HWND d) {
        qx::window::Click(GetDlgItem(d, IDOK));
        return true;
    });
    media.Run();
    manualFeed.Run();
    qx::window::SetIdleScript(nullptr);
    EXPECT_EQ(Stored(u"DontShowONDlg"), DWORD{1}) << "a clear box leaves the 1";
    EXPECT_EQ(Stored(u"DontShowMFDlg"), std::nullopt) << "a clear box writes nothing";
}

RECT PlaceOf(HWND dialog, int item)
{
    // The rectangle is in screen coordinates, which is enough for comparing cells with each other.
    RECT place{};
    GetWindowRect(GetDlgItem(dialog, item), &place);
    return place;
}

// Poster layout with the tile-count entry `tiles`, then the tile dialog.
std::vector<Step> OpenTiles(const char16_t* tiles, bool landscape = false)
{
    std::vector<Step> steps;
    // The orientation is set first, on the basics page, because the dialog that the last step
    // opens lays out its cells by the paper.
    if (landscape)
        steps.insert(steps.end(), {ShowPage(kBasicsPage), ClickOnPage(3717)});
    // Item 3411 is a list box and item 3414 a combo box, and they take different messages, hence
    // the extra argument for the first. The poster layout is chosen before its tile count.
    steps.insert(steps.end(), {ShowPage(kFinishingPage), ChooseTextOnPage(3411, u"Poster", true),
                               ChooseTextOnPage(3414, tiles), ClickOnPage(3437)});
    return steps;
}

int CellsShown(HWND dialog)
{
    int shown = 0;
    // The 25 cells have consecutive ids from 3810 to 3834, enough for 5 x 5. Smaller grids hide
    // the cells they do not need.
    for (int item = 3810; item < 3835; ++item)
        shown += IsWindowVisible(GetDlgItem(dialog, item)) ? 1 : 0;
    return shown;
}

TEST_F(SettingsDialogsTest, TheTileDialogWritesTheChosenTilesOfTheGrid)
{
    std::vector<Step> steps = OpenTiles(u"2 x 2");
    steps.insert(steps.end(), {
        [](HWND d) {
            EXPECT_EQ(CellsShown(d), 4);
            // Item 3813 is the fourth cell, so a 2 x 2 grid uses the first four ids and not a
            // square cut out of the 5 x 5 grid.
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 3813)));
            EXPECT_EQ(TextOf(GetDlgItem(d, 3844)), u"4 of the tiles will print");
        },
        ClickInDialog(3811),
        [](HWND d) { EXPECT_EQ(TextOf(GetDlgItem(d, 3844)), u"3 of the tiles will print"); },
        Snapshot("tiles_2x2"),
        PressOk,
        PressOk,
    });
    PRIVDEVMODE out{};
    // The mask starts with all 32 bits set. Four tiles leave 0xF, and clicking 3811, the second
    // tile, clears bit 1, which gives 0xD.
    ASSERT_EQ(RunSheet(u"Tiles A", steps, out, [](PRIVDEVMODE& in) { in.pdmTileMask = 0xFFFFFFFF; }), IDOK);
    EXPECT_EQ(+out.pdmTileMask, 0xDu) << "tile 2 cleared, tiles 5 and up dropped";
}

TEST_F(SettingsDialogsTest, TheTileDialogOffersOkOnlyWithATileChosen)
{
    // The sheet opens on a 3 x 3 poster already, so only the dialog could mark it changed.
    const auto applyOffered = [](HWND f) { return IsWindowEnabled(GetDlgItem(f, ID_APPLY_NOW)) != 0; };
    // Item 3843 clears all the tiles and item 3842 chooses them all. The dialog is opened three
    // times: cancelled, closed with the mask unchanged, and closed with one tile less. Only the
    // last may make Apply available.
    const std::vector<Step> steps = {
        ShowPage(kFinishingPage),
        ClickOnPage(3437),
        ClickInDialog(3843),
        [](HWND d) {
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDOK)));
            EXPECT_EQ(TextOf(GetDlgItem(d, 3844)), u"0 of the tiles will print");
        },
        ClickInDialog(3818),
        [](HWND d) { EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK))) << "one tile is enough"; },
        PressCancel,
        [&](HWND f) { EXPECT_FALSE(applyOffered(f)) << "Cancel keeps the mask"; },
        ClickOnPage(3437),
        ClickInDialog(3843),
        ClickInDialog(3842),
        PressOk,
        [&](HWND f) { EXPECT_FALSE(applyOffered(f)) << "all nine chosen again: the mask is as it was"; },
        ClickOnPage(3437),
        ClickInDialog(3810),
        PressOk,
        [&](HWND f) { EXPECT_TRUE(applyOffered(f)); },
        PressOk,
    };
    PRIVDEVMODE out{};
    // A 3 x 3 poster has nine tiles, so 0x1FF is the mask with all of them chosen.
    ASSERT_EQ(RunSheet(u"Tiles B", steps, out, [](PRIVDEVMODE& in) {
                  in.pdmLayout = kLayoutPoster;
                  in.pdmPosterSize = 3;
                  in.pdmTileMask = 0x1FF;
              }),
              IDOK);
    // Only the first tile, bit 0, was clicked off before the last OK, so 0x1FF becomes 0x1FE.
    EXPECT_EQ(+out.pdmTileMask, 0x1FEu);
}

TEST_F(SettingsDialogsTest, TheTileGridFollowsTheTileCountAndThePaper)
{
    // Besides the number of visible cells, each case brings its own check of where they lie.
    struct Case {
        const char* name;
        const char16_t* tiles;
        bool landscape;
        int shown;
        std::function<void(HWND)> expect;
        const char* snapshot;
    };
    const Case cases[] = {
        {"two tiles on portrait paper stand one above the other", u"Fit the poster", false, 2,
         [](HWND d) {
             // Neighbouring cells share an edge without a gap, so their coordinates can be
             // compared for equality.
             const RECT first = PlaceOf(d, 3810), second = PlaceOf(d, 3811);
             EXPECT_EQ(second.left, first.left);
             EXPECT_EQ(second.top, first.bottom);
         },
         "tiles_1x2"},
        {"two tiles on landscape paper stand side by side", u"Fit the poster", true, 2,
         [](HWND d) {
             const RECT first = PlaceOf(d, 3810), second = PlaceOf(d, 3811);
             EXPECT_EQ(second.top, first.top);
             EXPECT_EQ(second.left, first.right);
         },
         nullptr},
        {"5 x 5 fills every cell by rows", u"5 x 5", false, 25,
         [](HWND d) {
             // Cells count from 3810 by rows of five, so 3815 is the sixth tile and must lie
             // straight below the first.
             EXPECT_EQ(PlaceOf(d, 3815).left, PlaceOf(d, 3810).left) << "tile 6 starts the second row";
             EXPECT_EQ(PlaceOf(d, 3815).top, PlaceOf(d, 3810).bottom);
             // Items 3830 and 3834 are the first and last cells of the fifth row, so they share a
             // top edge.
             EXPECT_EQ(PlaceOf(d, 3834).top, PlaceOf(d, 3830).top);
         },
         "tiles_5x5"},
        {"landscape letter paper makes wide cells", u"2 x 2", true, 4,
         [](HWND d) {
             const RECT cell = PlaceOf(d, 3810);
             const double ratio = double(cell.right - cell.left) / double(cell.bottom - cell.top);
             // Letter paper on its side is 11 by 8.5 inches, a ratio of about 1.29. The tolerance
             // leaves room for cells measured in whole pixels.
             EXPECT_NEAR(ratio, 11.0 / 8.5, 0.05);
         },
         nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> steps = OpenTiles(c.tiles, c.landscape);
        steps.push_back([&](HWND d) {
            EXPECT_EQ(CellsShown(d), c.shown);
            c.expect(d);
        });
        if (c.snapshot)
            steps.push_back(Snapshot(c.snapshot));
        // The first Cancel closes the tile dialog and the second closes the sheet.
        steps.insert(steps.end(), {PressCancel, PressCancel});
        PRIVDEVMODE out{};
        const std::u16string printer = Numbered(u"Grid", n++);
        EXPECT_EQ(RunSheet(printer, steps, out), IDCANCEL);
    }
}

// The options word a job's device context takes from the machine-wide store at its start.
DWORD JobOptions(std::u16string_view printerName)
{
    const auto printer = qx::engine::test::OpenPrinter(printerName);
    const qx::engine::test::JobRecord job = qx::engine::test::PlainJob();
    DeviceContext dc{};
    EXPECT_EQ(DCCreate(kDCCreateNew | kDCCreateDirectCapabilities, kDCFinishReturn, &dc, printer.get(), job.At239(),
                       &job.fields, job.At224()),
              0);
    // The word is copied out before DCDestroy takes the context apart.
    const DWORD options = dc.dwOptions;
    DCDestroy(&dc, 1);
    return options;
}

// The QX7's user-interface flags offer the print-time choices (0x6000); the plain job asks for
// no application fix, so none is skipped.
TEST_F(SettingsDialogsTest, AJobStartsWithTheMachineOptionsChosenInTheDialog)
{
    constexpr DWORD kTimeout = kDCOptionTimeoutMask;
    // The comparison is limited to the time-out and the three dialog bits, so other options that a
    // job may carry do not disturb it.
    constexpr DWORD kAsked = kTimeout | kDCOptionPreview | kDCOptionPrintDialog | kDCOptionDuplexDialog;
    struct Case {
        const char* name;
        std::vector<int> clicks;
        DWORD options;
    };
    // Starting from an empty store: print at once, resume set, duplicate notice shown.
    const Case cases[] = {
        {"print at once: no time-out", {}, kDCOptionDuplexDialog},
        {"preview, resuming after 60 s", {4502}, kDCOptionPreview | 60 | kDCOptionDuplexDialog},
        {"print options, waiting, no notice", {4503, 4504, 4524}, kDCOptionPrintDialog | 60000},
        {"preview without the notice", {4502, 4524}, kDCOptionPreview | 60},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetMachineOptions();
        std::vector<Step> steps = {ShowPage(kBasicsPage), ClickOnPage(3719)};
        // The clicks start from the defaults of an empty store, so one click on 4504 clears
        // resuming and one on 4524 turns the notice off.
        for (int item : c.clicks)
            steps.push_back(ClickInDialog(item));
        // OK stores the dialog's words although the sheet is then cancelled, so the job below
        // finds them in the store alone.
        steps.insert(steps.end(), {PressOk, PressCancel});
        PRIVDEVMODE out{};
        const std::u16string printer = Numbered(u"Job", n++);
        EXPECT_EQ(RunSheet(printer, steps, out), IDCANCEL);
        // The job starts only after the sheet has closed, because its context takes the options
        // when it is created.
        EXPECT_EQ(JobOptions(printer) & kAsked, c.options);
    }
}

TEST_F(SettingsDialogsTest, TheMachineOptionsDefaultsFollowTheModelsFirstChoice)
{
    struct Case {
        const char* name;
        DWORD uiFlagsOn;
        DWORD uiFlagsOff;
        int radio;
        bool resume;
    };
    // The first row leaves the model's own flags, which include 0x1, so print at once wins and
    // resuming is clear. The second swaps 0x1 for 0x2 and gets the preview. The third removes both
    // and falls through to the print options.
    const Case cases[] = {
        {"print at once offered first", 0, 0, 4501, false},
        {"the preview offered first", 0x2, 0x1, 4502, true},
        {"neither: the print options", 0, 0x3, 4503, true},
    };
    CMonitorClient monitor(u"Dialogs", u"Defaults", u"LPT1:", u"");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassWord flags(0x10001, c.uiFlagsOn, c.uiFlagsOff);
        const std::u16string printer = Numbered(u"Defaults", n++);
        // The printer must be installed under the changed flags before the capabilities are bound
        // to it, as the dialog takes its default choice from them.
        InstallPrinter(printer, kQx7Model);
        CCapabilityAccess capabilities(u"QELTAWIN.DLL");
        ASSERT_TRUE(capabilities.Bind(printer.c_str(), u"LPT1:"));
        // The constructor loads these two words: the preview with resuming clear. No case expects
        // that pair, so a dialog that still showed the stored values would fail in each of them.
        Store(u"Options", 2);
        Store(u"PrtResume", 0);
        CMachineOptionsDialog dialog(nullptr, nullptr, nullptr, &capabilities, &monitor, 20, nullptr);
        // The defaults replace the loaded values before the dialog has a window, so the script
        // sees them as soon as it is up.
        dialog.SetControlDefaults();
        qx::window::SetIdleScript([&](HWND d) {
            for (int radio : {4501, 4502, 4503})
                EXPECT_EQ(CheckedIn(d, radio), radio == c.radio) << radio;
            EXPECT_EQ(CheckedIn(d, 4504), c.resume) << "resuming is offered with a dialog to wait on";
            // Cancel skips StoreControls, so the 2 stored above must still be there afterwards.
            qx::window::Click(GetDlgItem(d, IDCANCEL));
            return true;
        });
        dialog.Run();
        qx::window::SetIdleScript(nullptr);
        EXPECT_EQ(Stored(u"Options"), DWORD{2}) << "defaults are not stored";
    }
}

} // namespace
} // namespace qx::settings::test

// The common controls' property sheet by its behaviour: pages made when first shown, the
// notifications of activation, leaving, apply and reset in order, and the sheet's result.
#include "platform/compstui/prsht.h"
#include "platform/compstui/sheet_frame.h"
#include "platform/module/module.h"
#include "platform/window/headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Control 100 marks the first page and 110 the second; PageInView and the focus checks tell the
// pages apart by these ids.
constexpr char kFirst[] = "DIALOG 0 0 120 40\nSTYLE WS_CHILD\nCAPTION \"First\"\nFONT 8 \"MS Shell Dlg\"\n"
                          "CONTROL \"Check\" 100 button WS_TABSTOP|BS_AUTOCHECKBOX 7 7 80 10\n";
constexpr char kSecond[] = "DIALOG 0 0 180 60\nSTYLE WS_CHILD\nCAPTION \"Second\"\nFONT 8 \"MS Shell Dlg\"\n"
                           "CONTROL \"Other\" 110 button WS_TABSTOP|BS_AUTOCHECKBOX 7 7 80 10\n";

// Records what the pages receive, in order, as entries such as "init 0" or "apply 1 ok". The tests
// compare it with the whole expected sequence, so an extra or misplaced notification fails too.
std::vector<std::string> journal;
// What each page answers to PSN_APPLY and PSN_KILLACTIVE, by its lParam.
LRESULT applyAnswer[2] = {};
LRESULT leaveAnswer[2] = {};

const char* CodeName(UINT code)
{
    switch (code) {
    case PSN_SETACTIVE: return "setactive";
    case PSN_KILLACTIVE: return "killactive";
    case PSN_APPLY: return "apply";
    case PSN_RESET: return "reset";
    case PSN_HELP: return "help";
    default: return "other";
    }
}

// Serves both pages. The record's lParam is the page's number; it is kept in DWLP_USER and later
// picks the page's entry in the answer arrays.
INT_PTR PageProc(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, record->lParam);
        journal.push_back("init " + std::to_string(record->lParam));
        return TRUE;
    }
    if (message != WM_NOTIFY)
        return FALSE;
    const auto index = GetWindowLongPtrW(window, DWLP_USER);
    const auto& notice = *reinterpret_cast<const PSHNOTIFY*>(lParam);
    std::string entry = std::string(CodeName(notice.hdr.code)) + " " + std::to_string(index);
    // PSHNOTIFY's lParam tells the two kinds of apply apart: nonzero when the sheet is closing
    // through OK, zero for Apply Now.
    if (notice.hdr.code == PSN_APPLY)
        entry += notice.lParam ? " ok" : " now";
    journal.push_back(entry);
    LRESULT answer = 0;
    if (notice.hdr.code == PSN_APPLY)
        answer = applyAnswer[index];
    if (notice.hdr.code == PSN_KILLACTIVE)
        answer = leaveAnswer[index];
    // The answer travels through DWLP_MSGRESULT, since the procedure's own return value only says
    // that the message was handled.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, answer);
    return TRUE;
}

class PropertySheetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The window state, the journal and the answers are global and outlast a single test, so
        // each test starts by clearing them.
        qx::window::ResetForTest();
        journal.clear();
        applyAnswer[0] = applyAnswer[1] = 0;
        leaveAnswer[0] = leaveAnswer[1] = 0;
        for (int i = 0; i < 2; ++i) {
            pages[i] = {};
            pages[i].dwSize = sizeof(PROPSHEETPAGEW);
            pages[i].dwFlags = PSP_DLGINDIRECT;
            pages[i].pResource = i == 0 ? kFirst : kSecond;
            pages[i].pfnDlgProc = &PageProc;
            pages[i].lParam = i;
        }
        header.dwSize = sizeof header;
        // PSH_NOAPPLYNOW is left out, so the sheet has the Apply button that some tests use.
        header.dwFlags = PSH_PROPSHEETPAGE;
        header.pszCaption = u"Sheet";
        header.nPages = 2;
        header.ppsp = pages;
    }
    void TearDown() override { qx::window::ResetForTest(); }

    // Runs the sheet, loaded by name as the settings sheet loads it; each idle turn runs
    // the next step on the frame.
    INT_PTR Run(std::vector<std::function<void(HWND)>> steps)
    {
        size_t next = 0;
        // The script takes the place of a user while the modal sheet runs. It returns false when
        // there is no frame or no step left, which says it has nothing more to do.
        qx::window::SetIdleScript([&](HWND frame) {
            if (!frame || next == steps.size())
                return false;
            steps[next++](frame);
            return true;
        });
        HMODULE comctl = LoadLibraryW(u"COMCTL32.DLL");
        EXPECT_NE(comctl, nullptr);
        using Runner = INT_PTR (*)(const PROPSHEETHEADERW*);
        auto run = reinterpret_cast<Runner>(GetProcAddress(comctl, "PropertySheetW"));
        EXPECT_NE(run, nullptr);
        // -2 is none of the results the tests expect from a sheet, so a missing export can't pass
        // for one of them.
        const INT_PTR result = run ? run(&header) : -2;
        FreeLibrary(comctl);
        // Catches a sheet that closes early, which would leave the later steps and their checks
        // unrun.
        EXPECT_EQ(next, steps.size()) << "every step ran";
        return result;
    }

    static void Press(HWND frame, int id) { qx::window::Click(GetDlgItem(frame, id)); }

    PROPSHEETPAGEW pages[2]{};
    PROPSHEETHEADERW header{};
};

TEST_F(PropertySheetTest, PagesAreMadeWhenShownAndOkAppliesEveryMadePage)
{
    const INT_PTR result = Run({
        [](HWND frame) { Press(frame, qx::compstui::TabControlId(1)); },
        [](HWND frame) { Press(frame, IDOK); },
    });
    EXPECT_EQ(result, 1);
    // Page 1 gets its "init" only when its tab is pressed. OK first asks the page in view whether
    // it may be left, then applies the pages in order.
    const std::vector<std::string> expected = {"init 0",   "setactive 0", "killactive 0", "init 1",
                                               "setactive 1", "killactive 1", "apply 0 ok",  "apply 1 ok"};
    EXPECT_EQ(journal, expected);
}

TEST_F(PropertySheetTest, CancelResetsTheMadePagesOnlyAndAppliesNothing)
{
    EXPECT_EQ(Run({[](HWND frame) { Press(frame, IDCANCEL); }}), 0);
    // Page 1 was never shown, so it has no window and gets no reset; the page in view is not asked
    // for leave either.
    EXPECT_EQ(journal, (std::vector<std::string>{"init 0", "setactive 0", "reset 0"}));
}

TEST_F(PropertySheetTest, ApplyNowCountsAsAppliedEvenWhenTheSheetIsCancelledAfterwards)
{
    const INT_PTR result = Run({
        [](HWND frame) {
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(frame, ID_APPLY_NOW))) << "nothing changed yet";
            // The test takes the frame's first child to be the page in view, which PSM_CHANGED
            // names as its sender.
            const HWND page = GetWindow(frame, GW_CHILD);
            SendMessageW(frame, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(frame, ID_APPLY_NOW)));
            Press(frame, ID_APPLY_NOW);
        },
        [](HWND frame) { qx::window::Close(frame); },
    });
    // The result is 1 because something was applied, although the sheet was then closed without
    // OK. The final reset still reaches the page.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"init 0", "setactive 0", "apply 0 now", "reset 0"}));
}

TEST_F(PropertySheetTest, APageThatRefusesKeepsTheSheetOpen)
{
    // Each page refuses in its own way: page 0 rejects the apply, and page 1 refuses to lose
    // activation.
    applyAnswer[0] = PSNRET_INVALID;
    leaveAnswer[1] = TRUE;
    const INT_PTR result = Run({
        [](HWND frame) { Press(frame, qx::compstui::TabControlId(1)); },
        [](HWND frame) {
            Press(frame, IDOK); // page 1 refuses to be left
        },
        [](HWND frame) {
            // Page 1 now lets go, so this OK gets as far as the apply, where page 0 refuses.
            leaveAnswer[1] = FALSE;
            Press(frame, IDOK); // page 0 refuses the apply and is shown again
        },
        [](HWND frame) {
            applyAnswer[0] = PSNRET_NOERROR;
            Press(frame, IDOK);
        },
    });
    EXPECT_EQ(result, 1);
    // The first OK adds a single "killactive 1". The second adds "killactive 1", "apply 0 ok",
    // "killactive 1" and "setactive 0": page 1 is not applied after the refusal, and page 0 comes
    // back without a second "init". The third goes through, leaving page 0 and applying both
    // pages.
    const std::vector<std::string> expected = {
        "init 0",     "setactive 0", "killactive 0", "init 1",       "setactive 1",  "killactive 1",
        "killactive 1", "apply 0 ok", "killactive 1", "setactive 0", "killactive 0", "apply 0 ok",
        "apply 1 ok"};
    EXPECT_EQ(journal, expected);
}

TEST_F(PropertySheetTest, BadHeadersAndPagesAreRefused)
{
    // Loads the module by its bare lower-case name, where Run uses capitals and the extension.
    HMODULE comctl = LoadLibraryW(u"comctl32");
    ASSERT_NE(comctl, nullptr);
    EXPECT_NE(GetProcAddress(comctl, "CreatePropertySheetPageW"), nullptr);
    FreeLibrary(comctl);

    EXPECT_EQ(PropertySheetW(nullptr), -1);
    header.nPages = 0;
    EXPECT_EQ(PropertySheetW(&header), -1);
    header.nPages = 2;
    // PSP_DLGINDIRECT is still set, so a null pResource leaves the page with no template to find.
    pages[1].pResource = nullptr;
    EXPECT_EQ(PropertySheetW(&header), -1) << "a page without its template";
    // 12 bytes is shorter than PROPSHEETPAGEW, so PropertyPage::Copy refuses the record.
    pages[1].dwSize = 12;
    EXPECT_EQ(CreatePropertySheetPageW(&pages[1]), nullptr);
    // Page 0 was valid throughout, so an empty journal shows that the refusals came before any
    // page window was made.
    EXPECT_TRUE(journal.empty());
}

// The test does not destroy the handles itself: the sheet frees them once it has run, and a second
// destroy would free them twice.
TEST_F(PropertySheetTest, PagesMadeByHandleBelongToTheSheet)
{
    HPROPSHEETPAGE handles[2] = {CreatePropertySheetPageW(&pages[0]), CreatePropertySheetPageW(&pages[1])};
    ASSERT_NE(handles[0], nullptr);
    // Without PSH_PROPSHEETPAGE the header's page pointer is read as an array of handles.
    header.dwFlags = 0;
    header.phpage = handles;
    header.nStartPage = 1;
    EXPECT_EQ(Run({[](HWND frame) { Press(frame, IDOK); }}), 1);
    // The sheet opens on page 1, so page 0 is never made and has no entry, not even for the apply.
    EXPECT_EQ(journal, (std::vector<std::string>{"init 1", "setactive 1", "killactive 1", "apply 1 ok"}));
}

// Pages narrower than a row of full-width tabs share the frame's width among their tabs: every
// tab stays inside the frame, side by side.
TEST_F(PropertySheetTest, TabsShareANarrowFrame)
{
    PROPSHEETPAGEW four[4]{};
    for (int i = 0; i < 4; ++i)
        four[i] = pages[0];
    header.nPages = 4;
    header.ppsp = four;
    const INT_PTR result = Run({
        [](HWND frame) {
            RECT client{};
            GetClientRect(frame, &client);
            // Holds the right edge of the previous tab. A tab that starts before it overlaps its
            // neighbour, and for the first tab the limit is the frame's left edge.
            LONG right = 0;
            for (int i = 0; i < 4; ++i) {
                const HWND tab = GetDlgItem(frame, qx::compstui::TabControlId(static_cast<size_t>(i)));
                ASSERT_NE(tab, nullptr);
                RECT box{};
                GetWindowRect(tab, &box);
                POINT left{box.left, box.top};
                POINT end{box.right, box.bottom};
                // GetWindowRect gives screen coordinates, so both corners are converted before
                // they are compared with the client area.
                ScreenToClient(frame, &left);
                ScreenToClient(frame, &end);
                EXPECT_GE(left.x, right) << "tab " << i;
                EXPECT_LE(end.x, client.right) << "tab " << i;
                right = end.x;
            }
        },
        [](HWND frame) { Press(frame, IDCANCEL); },
    });
    EXPECT_EQ(result, 0);
}

// The page in view, told by the check box it holds.
int PageInView(HWND frame)
{
    // Tabs and buttons are children of the frame too; looking for a check box inside each visible
    // child passes over them. The result is -1 when no page is showing.
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && (GetDlgItem(child, 100) || GetDlgItem(child, 110)))
            return GetDlgItem(child, 100) ? 0 : 1;
    return -1;
}

TEST_F(PropertySheetTest, TabGoesThroughThePageInViewAndCtrlTabTurnsThePages)
{
    using qx::compstui::TabControlId;
    // Makes a step that presses one key. A modifier of 0 means none, and Shift is held around the
    // whole press so that it can be combined with Ctrl.
    const auto key = [](int modifier, int key, bool shift = false) {
        return [=](HWND) {
            if (shift)
                qx::window::KeyDown(VK_SHIFT);
            if (modifier)
                qx::window::PressKeyWith(modifier, key);
            else
                qx::window::PressKey(key);
            if (shift)
                qx::window::KeyUp(VK_SHIFT);
        };
    };
    // Makes a checking step. It is separate from the key press, so it runs on a later idle turn,
    // after the sheet has had the key.
    const auto expect = [](int page, int focus) {
        return [=](HWND frame) {
            EXPECT_EQ(PageInView(frame), page);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), focus);
        };
    };
    std::vector<std::function<void(HWND)>> steps = {expect(0, TabControlId(0))};
    // The page follows the tabs; Apply is greyed and passed over.
    for (int id : {TabControlId(1), 100, IDOK, IDCANCEL, TabControlId(0)}) {
        // Five presses go once round the tab order and end on the first tab, where they began.
        steps.push_back(key(0, VK_TAB));
        steps.push_back(expect(0, id));
    }
    // Ctrl+Tab keeps the focus on the tabs when it starts there, but goes to the new page's first
    // control when it starts inside a page. With two pages, Ctrl+Shift+Tab from page 0 wraps to
    // page 1, and Ctrl+Page Down from page 1 wraps to page 0. Shift+Tab back to a tab moves the
    // focus without turning the page.
    const std::vector<std::pair<std::function<void(HWND)>, std::function<void(HWND)>>> turns = {
        {key(VK_CONTROL, VK_TAB), expect(1, TabControlId(1))},
        {key(0, VK_TAB), expect(1, 110)},
        {key(VK_CONTROL, VK_PRIOR), expect(0, 100)},
        {key(VK_CONTROL, VK_TAB, true), expect(1, 110)},
        {key(VK_CONTROL, VK_NEXT), expect(0, 100)},
        {key(0, VK_TAB, true), expect(0, TabControlId(1))},
        // An arrow goes on from the tab that has the focus, round the row.
        {key(0, VK_RIGHT), expect(0, TabControlId(0))},
        {key(0, VK_LEFT), expect(1, TabControlId(1))},
    };
    // Each check depends on the page and focus left by the rows before it, so the order of the
    // table matters.
    for (const auto& [press, check] : turns) {
        steps.push_back(press);
        steps.push_back(check);
    }
    steps.push_back([](HWND frame) { Press(frame, IDCANCEL); });
    EXPECT_EQ(Run(steps), 0);
}

// A page that comes forward by keys gives its first tab stop the focus as a dialog does: a
// field's text is selected, so that typing replaces it.
TEST_F(PropertySheetTest, CtrlTabToAPageThatStartsOnAFieldSelectsItsText)
{
    constexpr char kFieldFirst[] = "DIALOG 0 0 180 60\nSTYLE WS_CHILD\nCAPTION \"Second\"\nFONT 8 \"MS Shell Dlg\"\n"
                                   "CONTROL \"Old\" 111 edit WS_TABSTOP|WS_BORDER 7 7 80 12\n";
    // Replaces the second page's template before the sheet runs, so that its first tab stop is an
    // edit field and not a check box.
    pages[1].pResource = kFieldFirst;
    std::u16string typed;
    // Two Tabs move the focus from the first tab past the second and into page 0. Ctrl+Tab then
    // starts inside a page, which makes it land on the next page's first control.
    EXPECT_EQ(Run({[](HWND) { qx::window::PressKey(VK_TAB); },
                   [](HWND) { qx::window::PressKey(VK_TAB); },
                   [](HWND) { qx::window::PressKeyWith(VK_CONTROL, VK_TAB); },
                   [](HWND) { qx::window::Type(u"New"); },
                   [&](HWND) {
                       WCHAR text[32] = {};
                       GetWindowTextW(GetFocus(), text, 32);
                       typed = text;
                       EXPECT_EQ(GetDlgCtrlID(GetFocus()), 111);
                   },
                   [](HWND frame) { Press(frame, IDCANCEL); }}),
              0);
    // If the field had the focus but no selection, the typed text would join "Old" instead of
    // replacing it.
    EXPECT_EQ(typed, u"New");
}

} // namespace

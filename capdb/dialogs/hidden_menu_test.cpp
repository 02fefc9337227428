// The monitor's dialog framework and the hidden configuration menu, driven by script, with
// pictures of each dialog as fixtures.
#include "capdb/capdb_test_support.h"
#include "capdb/dialogs/hidden_menu.h"
#include "common/c32/percis.h"
#include "inc/monitor.h"
#include "platform/window/headless.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::capdb::test {
namespace {

const std::filesystem::path kSnapshots = QX_SNAPSHOT_DIR;
// SetUp deletes these values, so a switch that a test changes must be listed here or its value
// carries over into the next test.
constexpr const char16_t* kSwitchesNT[] = {u"ScaleHatch", u"TreatBlack", u"OptimizeBest", u"UserModeText"};

// Opens the store anew on each call, so the result is what was really written and not a copy held
// by the menu. A deleted value reads as 0, which the tests below use as the sign that nothing was
// stored.
WORD StoredWord(const char16_t* name)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    return store.RetrieveWord(name);
}

class HiddenMenuTest : public testing::Test {
protected:
    // Runs once for the suite; the name and port must match those that Run passes to the menu.
    static void SetUpTestSuite() { InstallPrinter(u"Hidden QX7", kQx7Model, u"LPT1:"); }

    void SetUp() override
    {
        qx::window::ResetForTest();
        ClearMessageBoxJournal();
        context = MonUseMonitor(u"Hidden menu test");
        PerPrinterErr error = PerPrinterOK;
        PerMachine store(error);
        // With the words gone, each test begins from the menu's defaults and does not depend on
        // the order of the tests.
        for (const char16_t* name : kSwitchesNT)
            store.Delete(name);
    }
    void TearDown() override
    {
        // The context made in SetUp is released here, before the window state is reset.
        MonFreeMonitor(context);
        qx::window::ResetForTest();
    }

    // Runs the menu with one script step per dialog that waits for input.
    int Run(std::function<void(HWND dialog, int step)> step)
    {
        // Counts the script's calls and not the dialogs: a dialog that stays open after a click
        // gets the next number on the following call.
        int steps = 0;
        qx::window::SetIdleScript([&](HWND active) {
            // Without an active dialog there is nothing to click, so the call is declined and the
            // step number is not used up.
            if (!active)
                return false;
            step(active, steps++);
            return true;
        });
        // The arguments are writable arrays because HACKER_MENU takes non-const pointers.
        WCHAR printer[] = u"Hidden QX7";
        WCHAR port[] = u"LPT1:";
        return HACKER_MENU(printer, port, context, nullptr, "ignored");
    }

    void* context = nullptr;
};

// Step 0 confirms the notice, step 1 checks the menu and clears the second switch, step 2
// confirms. The second run then proves that the stored word comes back and that the defaults
// button restores it.
TEST_F(HiddenMenuTest, OnNtTheMenuOffersFourSwitchesStoredAsMachineWords)
{
    bool sawMenu = false;
    const int result = Run([&](HWND dialog, int step) {
        if (step == 0) {
            EXPECT_TRUE(qx::window::MatchesSnapshot(dialog, kSnapshots / "hidden_menu_notice"));
            qx::window::Click(GetDlgItem(dialog, IDOK));
            return;
        }
        if (step == 1) {
            sawMenu = true;
            // Four switches are offered, so boxes 3103 to 3106 are visible and 3107 to 3117 are
            // hidden.
            for (int box = kFirstSwitchBox; box <= kLastSwitchBox; ++box)
                EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, box)) != 0, box < kFirstSwitchBox + 4) << box;
            EXPECT_EQ(IsDlgButtonChecked(dialog, kFirstSwitchBox + 1), BST_CHECKED) << "TreatBlack defaults on";
            EXPECT_TRUE(qx::window::MatchesSnapshot(dialog, kSnapshots / "hidden_menu"));
            // The click leaves the menu open, so the script is called again with step 2 for the
            // same dialog.
            qx::window::Click(GetDlgItem(dialog, kFirstSwitchBox + 1));
            return;
        }
        qx::window::Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_TRUE(sawMenu);
    EXPECT_EQ(result, 0) << "no switch needs a log-off";
    // Only the clicked switch turns to 0; the untouched ones are stored with their default of 1.
    EXPECT_EQ(StoredWord(u"TreatBlack"), 0);
    EXPECT_EQ(StoredWord(u"ScaleHatch"), 1);
    EXPECT_EQ(StoredWord(u"UserModeText"), 1);
    EXPECT_TRUE(qx::window::ExitRequests().empty());

    // Opened again, the menu reads the word back.
    Run([&](HWND dialog, int step) {
        // Step 0 of this run has no branch of its own and falls through to the OK click at the
        // end, which confirms the notice.
        if (step == 1) {
            EXPECT_EQ(IsDlgButtonChecked(dialog, kFirstSwitchBox + 1), BST_UNCHECKED);
            qx::window::Click(GetDlgItem(dialog, kDefaultsButton));
            return;
        }
        if (step == 2) {
            // Read before OK is clicked, so it shows that the defaults button changes the box
            // itself and not just the stored word.
            EXPECT_EQ(IsDlgButtonChecked(dialog, kFirstSwitchBox + 1), BST_CHECKED);
        }
        qx::window::Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(StoredWord(u"TreatBlack"), 1);
}

TEST_F(HiddenMenuTest, CancellingTheNoticeOpensNoMenu)
{
    int steps = 0;
    const int result = Run([&](HWND dialog, int) {
        ++steps;
        qx::window::Click(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(result, IDCANCEL);
    // One call means that the notice was the only dialog that waited for input.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(StoredWord(u"TreatBlack"), 0) << "nothing was stored";
}

TEST_F(HiddenMenuTest, HelpButtonOpensTopic30)
{
    Run([&](HWND dialog, int step) {
        if (step == 1) {
            qx::window::Click(GetDlgItem(dialog, kHelpButton));
            return;
        }
        // Step 0 confirms the notice; step 2 cancels the menu, which is still open after the help
        // click.
        qx::window::Click(GetDlgItem(dialog, step == 0 ? IDOK : IDCANCEL));
    });
    const auto journal = qx::window::HelpJournal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].command, HELP_CONTEXT);
    EXPECT_EQ(journal[0].data, 30u);
}

TEST_F(HiddenMenuTest, AMissingTemplateCountsAsCancel)
{
    // Template 3199 is none of the menu's three templates, 3100 to 3102.
    HACKER_MsgDlgProc notice(3199, nullptr, nullptr, context, 0xC1F00000, nullptr);
    EXPECT_EQ(notice.DoModal(), IDCANCEL);
}

TEST_F(HiddenMenuTest, WithoutAUserTheMenuEndsUnconfirmed)
{
    // An empty script means that nobody answers the dialogs, so the menu has to end by itself and
    // must not report 1.
    qx::window::SetIdleScript({});
    WCHAR printer[] = u"Hidden QX7";
    WCHAR port[] = u"LPT1:";
    EXPECT_NE(HACKER_MENU(printer, port, context, nullptr, nullptr), 1);
    EXPECT_EQ(StoredWord(u"TreatBlack"), 0);
}

// Takes over the fixture's context and clean-up. The inherited SetUpTestSuite runs for this suite
// as well, so its tests can run alone.
class DialogFrameworkTest : public HiddenMenuTest {};

TEST_F(DialogFrameworkTest, CodesWithoutBit30MakeNoDialogAndASecondReplacesTheFirst)
{
    // The leading digit decides: 8 has bit 31 set and bit 30 clear, while C and 4 both have bit 30
    // set. The next call has a good code but no context.
    EXPECT_EQ(InfoDlgProc::CreateDlgProc(context, 0x81100000, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(InfoDlgProc::CreateDlgProc(nullptr, 0xC1100000, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    InfoDlgProc* first = InfoDlgProc::CreateDlgProc(context, 0xC1100000, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    InfoDlgProc* second = InfoDlgProc::CreateDlgProc(context, 0x41F00000, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(InfoDlgProc::GetDlgProc(context), second);
    EXPECT_EQ(InfoDlgProc::CreateDlgProc(context, 0xC3300000, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr)
        << "an unknown kind";
    // The failed call has also dropped the second dialog, so a caller must not go on using an
    // earlier pointer after a new CreateDlgProc.
    EXPECT_EQ(InfoDlgProc::GetDlgProc(context), nullptr);
}

// A window procedure cannot capture, so the result passes through this global; its initial 0
// differs from IDCANCEL, which is 2.
WPARAM g_closeResult = 0;

LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The closing dialog sends its button id in wParam of this message.
    if (message == 1040)
        g_closeResult = wParam;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(DialogFrameworkTest, AModelessDialogClosingPostsItsResultToTheOwner)
{
    // The static makes the registration happen once per process, because registering the same
    // class name again fails.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = OwnerProc;
        windowClass.lpszClassName = u"QxFrameworkOwner";
        return RegisterClassW(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
    const HWND owner =
        CreateWindowExW(0, u"QxFrameworkOwner", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    InfoDlgProc* dialog = InfoDlgProc::CreateDlgProc(context, 0x41F00000, owner, nullptr, nullptr, nullptr, nullptr);
    // For this modeless code DoDlg returns the window handle and not a button id, hence the cast.
    const auto window = reinterpret_cast<HWND>(dialog->DoDlg());
    ASSERT_TRUE(IsWindow(window));
    // The notice's template is not visible by itself: a modeless caller shows it.
    ShowWindow(window, SW_SHOW);
    qx::window::Click(GetDlgItem(window, IDCANCEL));
    // The result is posted and not sent, so the owner sees it only once the queue has been pumped.
    qx::window::PumpMessages();
    EXPECT_EQ(g_closeResult, static_cast<WPARAM>(IDCANCEL));
    EXPECT_FALSE(IsWindow(window));
    // The dialog object outlives its window and still holds the answer.
    EXPECT_EQ(dialog->ReturnedButtonID(), IDCANCEL);
    EXPECT_TRUE(dialog->IsValidReturnedValue());
}

TEST_F(DialogFrameworkTest, AModalMessageBoxShowsTheGivenCaptionAndText)
{
    qx::window::SetIdleScript([&](HWND active) {
        if (!active)
            return false;
        WCHAR caption[64], text[128];
        GetWindowTextW(active, caption, 64);
        GetDlgItemTextW(active, 3221, text, 128);
        EXPECT_EQ(std::u16string(caption), u"Printer QX7");
        EXPECT_EQ(std::u16string(text), u"The ink cartridge is almost empty.");
        EXPECT_TRUE(qx::window::MatchesSnapshot(active, kSnapshots / "message_box"));
        qx::window::Click(GetDlgItem(active, IDOK));
        return true;
    });
    // MsgBox itself reports only TRUE; the button pressed is asked of the context's current dialog
    // afterwards.
    EXPECT_EQ(InfoDlgProc::MsgBox(context, u"Printer QX7", u"The ink cartridge is almost empty.", nullptr, nullptr,
                                  TRUE, 0, 0),
              TRUE);
    EXPECT_EQ(InfoDlgProc::GetDlgProc(context)->ReturnedButtonID(), IDOK);
}

TEST_F(DialogFrameworkTest, BitmapsFitTheirRectangle)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP target = CreateCompatibleBitmap(GetDC(nullptr), 120, 120);
    SelectObject(dc, target);
    const HBITMAP bitmap = CreateCompatibleBitmap(GetDC(nullptr), 50, 40);
    {
        const HDC source = CreateCompatibleDC(nullptr);
        SelectObject(source, bitmap);
        RECT all{0, 0, 50, 40};
        FillRect(source, &all, StockObjectAs<HBRUSH>(BLACK_BRUSH));
        // A bitmap can be selected into one device context at a time, so this one is released
        // before DrawBitmap uses it.
        DeleteDC(source);
    }
    InfoDlgProc* dialog = InfoDlgProc::CreateDlgProc(context, 0xC1100000, nullptr, nullptr, nullptr, nullptr, nullptr);
    RECT white{0, 0, 120, 120};
    FillRect(dc, &white, StockObjectAs<HBRUSH>(WHITE_BRUSH));
    RECT room{0, 0, 100, 100};
    dialog->DrawBitmap(dc, &room, bitmap);
    // A bitmap smaller than the room keeps its size and is centred: (100 - 50) / 2 = 25 and (100 -
    // 40) / 2 = 30, so black runs from (25, 30) to (74, 69). The neighbouring pixels must stay
    // white.
    EXPECT_EQ(GetPixel(dc, 25, 30), 0u);
    EXPECT_EQ(GetPixel(dc, 24, 30), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 74, 69), 0u);
    EXPECT_EQ(GetPixel(dc, 75, 69), 0xFFFFFFu);
    FillRect(dc, &white, StockObjectAs<HBRUSH>(WHITE_BRUSH));
    RECT small{0, 0, 40, 40};
    dialog->DrawBitmap(dc, &small, bitmap);
    // 72 percent: 36 x 28, centred at (2, 6).
    EXPECT_EQ(GetPixel(dc, 2, 6), 0u);
    EXPECT_EQ(GetPixel(dc, 1, 6), 0xFFFFFFu);
    // The last black pixel is at 2 + 36 - 1 = 37 and 6 + 28 - 1 = 33.
    EXPECT_EQ(GetPixel(dc, 37, 33), 0u);
    EXPECT_EQ(GetPixel(dc, 38, 33), 0xFFFFFFu);
    // The context goes first, since a bitmap still selected into one cannot be deleted.
    DeleteDC(dc);
    DeleteObject(target);
    DeleteObject(bitmap);
}

} // namespace
} // namespace qx::capdb::test

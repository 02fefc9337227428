// The common property sheet by its behaviour: the caller's function through its reasons in
// order, its dialog pages and option pages in one sheet, results reported by the pages, and
// what OK, Cancel and a read-only option page do.
#include "platform/compstui/common_property_sheet.h"
#include "platform/module/module.h"
#include "platform/window/headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using qx::compstui::OptionControlId;

// Plays a printer driver's property-sheet function, and a folder's function that adds it, against
// the common property sheet, and checks which reasons reach them, in what order and with what
// results. The sheet call does not return until the sheet closes, so the tests act on its windows
// from an idle script set beforehand. Driver and Folder append a text for each reason or callback
// they get, and these lists are compared once the call has returned. Both functions find their
// object through the initial parameter, which therefore has to outlive the sheet.
constexpr char kPage[] = "DIALOG 0 0 120 40\nSTYLE WS_CHILD\nCAPTION \"Paper\"\nFONT 8 \"MS Shell Dlg\"\n";

// A printer driver's property-sheet function with one dialog page and one option page.
struct Driver {
    // Set before a run, these two choose what INIT adds; with both false the sheet has no page to
    // show.
    bool addDialogPage = true;
    bool addOptions = true;
    // What INIT returns. The sheet goes on only for a value above 0, so 0 makes INIT fail after
    // its pages were already added.
    LONG initAnswer = 1;
    std::vector<std::string> calls;
    std::vector<std::string> callbacks;

    // The option records take non-const text pointers, hence writable arrays. The records below
    // point into this same object, so a copied Driver would still refer to the one it came from.
    WCHAR trayName[8] = u"Tray 1";
    WCHAR duplexName[8] = u"Duplex";
    WCHAR paperNames[3][8] = {u"None", u"Letter", u"A4"};
    WCHAR helpFile[12] = u"PRINTER.HLP";
    OPTPARAM paperParams[3]{};
    OPTPARAM stateParams[2]{};
    OPTTYPE types[2]{};
    OPTITEM items[3]{};
    COMPROPSHEETUI options{};
    PROPSHEETPAGEW page{};

    Driver()
    {
        for (int i = 0; i < 3; ++i)
            paperParams[i] = {sizeof(OPTPARAM), 0, 0, paperNames[i], 0, 0, {}};
        // A value below 0x10000 in a text field is a string id, not an address. These two ids are
        // among compstui's own texts, so no caller instance has to supply them.
        stateParams[0] = {sizeof(OPTPARAM), 0, 0, reinterpret_cast<LPWSTR>(64731), 0, 0, {}};
        stateParams[1] = {sizeof(OPTPARAM), 0, 0, reinterpret_cast<LPWSTR>(64730), 0, 0, {}};
        types[0] = {sizeof(OPTTYPE), TVOT_COMBOBOX, 0, 3, 0, paperParams, 0, {}, {}};
        types[1] = {sizeof(OPTTYPE), TVOT_2STATES, 0, 2, 0, stateParams, 0, {}, {}};
        // Without a type this item is only a header over the two that follow. Its id gives the
        // label "Form To Tray Assignment".
        items[0].pName = reinterpret_cast<LPWSTR>(64798);
        items[1].pName = trayName;
        items[1].pOptType = &types[0];
        items[1].DMPubID = 101;
        items[1].HelpIndex = 1001;
        items[2].pName = duplexName;
        items[2].pOptType = &types[1];
        items[2].DMPubID = 120;
        // Starts on the second state, so the button of part 2, id 0x400 + 2 * 4 + 2 = 0x40A, is
        // the checked one.
        items[2].Sel = 1;
        for (OPTITEM& item : items) {
            item.cbSize = sizeof(OPTITEM);
            // Gives the levels 0, 1, 1, which puts both choices under the header.
            item.Level = item.pOptType ? 1 : 0;
        }
        options.cbSize = sizeof options;
        options.Flags = CPSUIF_UPDATE_PERMISSION;
        options.pCallerName = trayName;
        options.pOptItemName = duplexName;
        options.UserData = reinterpret_cast<ULONG_PTR>(this);
        options.pHelpFile = helpFile;
        options.pfnCallBack = &Callback;
        options.pOptItem = items;
        options.cOptItem = 3;
        page.dwSize = sizeof page;
        // Makes pResource the dialog template itself and not the name of a resource.
        page.dwFlags = PSP_DLGINDIRECT;
        page.pResource = kPage;
        page.pfnDlgProc = &PageProc;
        page.lParam = reinterpret_cast<LPARAM>(this);
    }

    static LONG Callback(CPSUICBPARAM* param)
    {
        // UserData comes back unchanged from the option record, which is how a static callback
        // reaches its Driver.
        auto& driver = *reinterpret_cast<Driver*>(param->UserData);
        // By now Sel holds the new choice and OldSel the former one: going from entry 0 to entry 2
        // of the tray item logs "sel 101 0->2". Other reasons are logged by number, so applying
        // gives "reason 8".
        if (param->Reason == CPSUICB_REASON_SEL_CHANGED)
            driver.callbacks.push_back("sel " + std::to_string(param->pCurItem->DMPubID) + " " +
                                       std::to_string(param->OldSel) + "->" + std::to_string(param->pCurItem->Sel));
        else
            driver.callbacks.push_back("reason " + std::to_string(param->Reason));
        return CPSUICB_ACTION_NONE;
    }

    // The dialog page reports OK through the block after its record, as a settings page does.
    static INT_PTR PageProc(HWND window, UINT message, WPARAM, LPARAM lParam)
    {
        if (message == WM_INITDIALOG) {
            // At WM_INITDIALOG lParam is the page's own record. Later messages do not carry it, so
            // it is kept in the window for PSN_APPLY.
            SetWindowLongPtrW(window, DWLP_USER, lParam);
            return TRUE;
        }
        if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code != PSN_APPLY)
            return FALSE;
        auto* record = reinterpret_cast<BYTE*>(GetWindowLongPtrW(window, DWLP_USER));
        // The sheet's copy of the record is followed directly by the PSPINFO that AddPage filled
        // in, so it is found dwSize bytes after the start. The Driver's original record has no
        // such block behind it.
        const auto* info = reinterpret_cast<const PSPINFO*>(record + reinterpret_cast<PROPSHEETPAGEW*>(record)->dwSize);
        // This calls back into Sheet with SET_RESULT before it returns, so the result is logged
        // while the page is still handling PSN_APPLY.
        info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(info->hCPSUIPage),
                              CPSUI_OK);
        // A dialog procedure answers a notification through DWLP_MSGRESULT; the TRUE below only
        // says that the message was handled.
        SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    }

    static LONG Sheet(PROPSHEETUI_INFO* info, LPARAM lParam)
    {
        // The object is taken from lParamInit because lParam changes its meaning with the reason:
        // a header, a SETRESULT_INFO or the applied flag.
        auto& driver = *reinterpret_cast<Driver*>(info->lParamInit);
        switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            driver.calls.push_back("init");
            // The dialog page goes in first, which makes the option page the second tab; the
            // fixture's Run counts on that order.
            if (driver.addDialogPage) {
                EXPECT_NE(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                                reinterpret_cast<LPARAM>(&driver.page), 0),
                          0);
            }
            INSERTPSUIPAGE_INFO insert{sizeof insert, PSUIPAGEINSERT_PCOMPROPSHEETUI, INSPSUIPAGE_MODE_LAST_CHILD,
                                       reinterpret_cast<ULONG_PTR>(&driver.options), 0, 0};
            if (driver.addOptions) {
                // This function takes its record as the second parameter, while
                // CPSFUNC_ADD_PROPSHEETPAGEW takes it as the first.
                EXPECT_NE(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_INSERT_PSUIPAGEW, 0,
                                                reinterpret_cast<LPARAM>(&insert)),
                          0);
            }
            return driver.initAnswer;
        }
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
            driver.calls.push_back("header");
            auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
            // PSUIHDRF_PROPTITLE appends " Properties" to the title below, and PSUIHDRF_NOAPPLYNOW
            // leaves out the Apply button.
            header->Flags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
            header->pTitle = u"Printer";
            return 1;
        }
        case PROPSHEETUI_REASON_SET_RESULT: {
            const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
            driver.calls.push_back("result " + std::to_string(result->Result));
            // The sheet hands this field to the caller's *result at the end, and to the parent
            // when this function was added by another. Left unset, both would see 0.
            info->Result = static_cast<ULONG_PTR>(result->Result);
            return 1;
        }
        case PROPSHEETUI_REASON_DESTROY:
            // lParam is 1 when the sheet closed with its changes applied, and 0 after a cancel or
            // a failure.
            driver.calls.push_back("destroy " + std::to_string(lParam));
            return 1;
        default:
            return -1;
        }
    }
};

class CommonSheetTest : public testing::Test {
protected:
    // The window layer's state does not belong to the fixture, so it is reset on both sides of a
    // test.
    void SetUp() override { qx::window::ResetForTest(); }
    void TearDown() override { qx::window::ResetForTest(); }

    // Runs the sheet through compstui loaded by name; each idle turn runs the next step on
    // the frame and the option page (the sheet's second page, shown by its tab first).
    LONG Run(std::vector<std::function<void(HWND frame, HWND options)>> steps, DWORD* result)
    {
        size_t next = 0;
        // The script captures locals by reference, which holds because the sheet call below ends
        // before this function returns.
        qx::window::SetIdleScript([&](HWND frame) {
            if (!frame || next == steps.size())
                return false;
            HWND options = nullptr;
            // The option page is the child that has control 0x405 (0x400 + 1 * 4 + 1), the tray
            // item's combo box; the dialog page's template has no controls.
            for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                if (GetDlgItem(child, OptionControlId(1, 1)))
                    options = child;
            // With both pages present, the option page has no window until its tab is clicked.
            // That click takes up this turn without advancing `next`, so the same step runs on a
            // later turn with the page found. With a single page no click is needed.
            if (!options && driver.addOptions && driver.addDialogPage) {
                qx::window::Click(GetDlgItem(frame, 0x3101));
                return true;
            }
            // The index moves on before the step runs, so an idle turn arising inside a step could
            // not start that step again.
            steps[next++](frame, options);
            return true;
        });
        HMODULE compstui = LoadLibraryW(u"compstui.dll");
        using Runner = LONG (*)(HWND, PFNPROPSHEETUI, LPARAM, DWORD*);
        auto run = reinterpret_cast<Runner>(GetProcAddress(compstui, "CommonPropertySheetUIW"));
        EXPECT_NE(run, nullptr);
        // -99 is none of the sheet's results, so a missing export fails the test's comparison
        // instead of calling a null pointer.
        const LONG answer = run ? run(nullptr, &Driver::Sheet, reinterpret_cast<LPARAM>(&driver), result) : -99;
        FreeLibrary(compstui);
        return answer;
    }

    Driver driver;
};

TEST_F(CommonSheetTest, OkReportsEveryPagesResultBeforeDestroy)
{
    // 7 is a value the sheet does not produce here, so the check below proves that *result was
    // written.
    DWORD result = 7;
    const LONG answer = Run(
        {
            [](HWND frame, HWND options) {
                WCHAR caption[64] = {};
                GetWindowTextW(frame, caption, 64);
                EXPECT_EQ(std::u16string(caption), u"Printer Properties");
                EXPECT_EQ(GetDlgItem(frame, ID_APPLY_NOW), nullptr);
                WCHAR text[64] = {};
                GetDlgItemTextW(options, OptionControlId(0, 0), text, 64);
                EXPECT_EQ(std::u16string(text), u"Form To Tray Assignment");
                EXPECT_EQ(SendDlgItemMessageW(options, OptionControlId(1, 1), CB_GETCOUNT, 0, 0), 3);
                EXPECT_EQ(IsDlgButtonChecked(options, OptionControlId(2, 2)), BST_CHECKED);
                // The two changes come in this order in the callback list: the tray goes from 0 to
                // 2, then Duplex from 1 to 0 through its first button.
                qx::window::Choose(GetDlgItem(options, OptionControlId(1, 1)), 2);
                qx::window::Click(GetDlgItem(options, OptionControlId(2, 1)));
            },
            [](HWND frame, HWND) { qx::window::Click(GetDlgItem(frame, IDOK)); },
        },
        &result);
    EXPECT_EQ(answer, CPSUI_OK);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    // There are two results because both pages were shown: PageProc reports for the dialog page,
    // and the sheet itself reports for the option page once it is applied.
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"init", "header", "result 1", "result 1", "destroy 1"}));
    EXPECT_EQ(driver.callbacks, (std::vector<std::string>{"sel 101 0->2", "sel 120 1->0", "reason 8"}));
    // Choices are written into the caller's own item array, so they can still be read after the
    // sheet is gone.
    EXPECT_EQ(driver.items[1].Sel, 2);
    EXPECT_EQ(driver.items[2].Sel, 0);
}

TEST_F(CommonSheetTest, CancelReportsNoResult)
{
    DWORD result = 7;
    const LONG answer = Run({[](HWND frame, HWND) { qx::window::Close(frame); }}, &result);
    EXPECT_EQ(answer, CPSUI_CANCEL);
    // *result is written after a cancel too. No page reported anything, so the function's Result
    // still has its initial 0, which replaces the 7.
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"init", "header", "destroy 0"}));
    EXPECT_TRUE(driver.callbacks.empty());
}

// A printer folder's function that adds the driver's function: the folder's header captions
// the sheet, the driver is never asked for one, and the driver's results reach the folder.
struct Folder {
    // Not owned; it has to be set before the sheet runs, as INIT passes it on as the driver's
    // initial parameter.
    Driver* driver = nullptr;
    std::vector<std::string> calls;

    static LONG Sheet(PROPSHEETUI_INFO* info, LPARAM lParam)
    {
        auto& folder = *reinterpret_cast<Folder*>(info->lParamInit);
        switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT:
            folder.calls.push_back("init");
            // The driver's INIT runs inside this call. A zero handle means it failed, and
            // answering -1 then makes the folder's INIT fail as well, which ends the whole sheet.
            return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                         reinterpret_cast<LPARAM>(&Driver::Sheet),
                                         reinterpret_cast<LPARAM>(folder.driver)) != 0
                       ? 1
                       : -1;
        case PROPSHEETUI_REASON_GET_INFO_HEADER:
            folder.calls.push_back("header");
            reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->pTitle = u"Office";
            // Without PSUIHDRF_NOAPPLYNOW the sheet keeps its Apply button, unlike the one the
            // driver's own header would ask for.
            reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->Flags = PSUIHDRF_PROPTITLE;
            return 1;
        case PROPSHEETUI_REASON_SET_RESULT:
            folder.calls.push_back("result " + std::to_string(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result));
            // The result arrives here by way of the driver: the sheet calls the driver first, then
            // passes the driver's Result on to the function that added it.
            info->Result = static_cast<ULONG_PTR>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
            return 1;
        case PROPSHEETUI_REASON_DESTROY:
            folder.calls.push_back("destroy " + std::to_string(lParam));
            return 1;
        default:
            return -1;
        }
    }
};

TEST_F(CommonSheetTest, AnAddedFunctionsPagesJoinTheSheetOfItsCaller)
{
    Folder folder;
    folder.driver = &driver;
    std::u16string caption;
    bool apply = false;
    qx::window::SetIdleScript([&](HWND frame) {
        if (!frame)
            return false;
        WCHAR text[64] = {};
        GetWindowTextW(frame, text, 64);
        // Caption and button are noted while the frame exists, since it is gone by the time the
        // checks run.
        caption = text;
        apply = GetDlgItem(frame, ID_APPLY_NOW) != nullptr;
        qx::window::Click(GetDlgItem(frame, IDOK));
        return true;
    });
    DWORD result = 7;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, &Folder::Sheet, reinterpret_cast<LPARAM>(&folder), &result), CPSUI_OK);
    EXPECT_EQ(caption, u"Office Properties");
    EXPECT_TRUE(apply) << "the folder's header, not the driver's, decides";
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    // One result and not two: this script never opens the option page's tab, so only the dialog
    // page reports. No "header" appears because only the first function is asked for one.
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"init", "result 1", "destroy 1"}));
    EXPECT_EQ(folder.calls, (std::vector<std::string>{"init", "header", "result 1", "destroy 1"}));

    // A driver whose INIT fails leaves no page behind.
    driver.calls.clear();
    folder.calls.clear();
    // The driver still adds both pages before it answers 0, so there is something for the sheet to
    // take back.
    driver.initAnswer = 0;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, &Folder::Sheet, reinterpret_cast<LPARAM>(&folder), &result),
              ERR_CPSUI_GETLASTERROR);
    // A single "destroy 0": the failed function is ended and removed at once, so the final round
    // of DESTROY calls no longer reaches it.
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"init", "destroy 0"}));
    EXPECT_EQ(folder.calls, (std::vector<std::string>{"init", "destroy 0"}));
}

TEST_F(CommonSheetTest, WithoutUpdatePermissionTheItemsCannotChange)
{
    driver.options.Flags = 0;
    // Leaves the option page as the first page, so the steps reach it without a tab click.
    driver.addDialogPage = false;
    DWORD result = 0;
    Run(
        {
            [](HWND, HWND options) {
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(options, OptionControlId(1, 1))));
                // Being disabled does not stop a combo box from taking CB_SETCURSEL, and that
                // message sends no notification, so CBN_SELCHANGE is sent by hand. The page has to
                // put the selection back to 0.
                SendDlgItemMessageW(options, OptionControlId(1, 1), CB_SETCURSEL, 1, 0);
                SendMessageW(options, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(OptionControlId(1, 1)), CBN_SELCHANGE),
                             0);
                EXPECT_EQ(SendDlgItemMessageW(options, OptionControlId(1, 1), CB_GETCURSEL, 0, 0), 0);
            },
            [](HWND frame, HWND) { qx::window::Click(GetDlgItem(frame, IDOK)); },
        },
        &result);
    EXPECT_EQ(driver.items[1].Sel, 0);
    // Applying is still reported for a read-only page; only the selection changes are missing.
    EXPECT_EQ(driver.callbacks, (std::vector<std::string>{"reason 8"}));
}

TEST_F(CommonSheetTest, HelpOnAnItemOpensItsTopicInTheCallersHelpFile)
{
    driver.addDialogPage = false;
    DWORD result = 0;
    Run(
        {
            [](HWND, HWND options) { qx::window::AskHelp(GetDlgItem(options, OptionControlId(1, 1))); },
            [](HWND frame, HWND) { qx::window::Close(frame); },
        },
        &result);
    const auto journal = qx::window::HelpJournal();
    // Stops the test here if the journal is empty, since the lines below index its first entry.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].file, u"PRINTER.HLP");
    EXPECT_EQ(journal[0].command, HELP_CONTEXT);
    // 1001 is the HelpIndex of the tray item, whose combo box was asked for help.
    EXPECT_EQ(journal[0].data, 1001u);
}

TEST_F(CommonSheetTest, FailuresEndTheFunctionWithDestroy)
{
    DWORD result = 0;
    driver.initAnswer = 0;
    // No steps are needed, as the sheet fails before any window is shown.
    EXPECT_EQ(Run({}, &result), ERR_CPSUI_GETLASTERROR);
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"init", "destroy 0"}));

    driver.calls.clear();
    driver.initAnswer = 1;
    driver.addDialogPage = driver.addOptions = false;
    EXPECT_EQ(Run({}, &result), ERR_CPSUI_NO_PROPSHEETPAGE);
    // "header" is present because the sheet asks for it before it checks whether there are pages.
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"init", "header", "destroy 0"}));

    EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, 0, &result), ERR_CPSUI_GETLASTERROR);
}

TEST_F(CommonSheetTest, UnusableRecordsAndHandlesAreRefused)
{
    // A lambda converts to a plain function pointer only without captures, so the driver and the
    // answers are reached through statics.
    static Driver* current = nullptr;
    current = &driver;
    static LONG_PTR answers[4] = {};
    auto sheet = [](PROPSHEETUI_INFO* info, LPARAM) -> LONG {
        if (info->Reason != PROPSHEETUI_REASON_INIT)
            return 1;
        // Claims a size too small for COMPROPSHEETUI, so no option page can be made from it.
        current->options.cbSize = 16;
        INSERTPSUIPAGE_INFO insert{sizeof insert, PSUIPAGEINSERT_PCOMPROPSHEETUI, INSPSUIPAGE_MODE_LAST_CHILD,
                                   reinterpret_cast<ULONG_PTR>(&current->options), 0, 0};
        answers[0] = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_INSERT_PSUIPAGEW, 0,
                                           reinterpret_cast<LPARAM>(&insert));
        // The handle is looked up among the live callers before it is used as a pointer, so a
        // made-up value gets 0.
        answers[1] = info->pfnComPropSheet(reinterpret_cast<HANDLE>(0x1234), CPSFUNC_ADD_PROPSHEETPAGEW,
                                           reinterpret_cast<LPARAM>(&current->page), 0);
        // Here the sheet's handle is valid, but no page has the handle 0x1234, so no SET_RESULT is
        // sent.
        answers[2] = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0x1234, CPSUI_OK);
        // A record of 4 bytes is too short to hold a page.
        current->page.dwSize = 4;
        answers[3] = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                           reinterpret_cast<LPARAM>(&current->page), 0);
        return 1;
    };
    DWORD result = 0;
    // INIT answered 1, yet nothing was added, so the sheet ends for lack of pages and not as a
    // failed INIT.
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, sheet, 0, &result), ERR_CPSUI_NO_PROPSHEETPAGE);
    for (LONG_PTR answer : answers)
        EXPECT_EQ(answer, 0);
}

} // namespace

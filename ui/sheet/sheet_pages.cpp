// The settings sheet's property pages: their records, their creation inside the common
// property sheet or alone, the one dialog procedure of every page, and what the sheet does
// with each page message and property sheet notification.
#include "ui/sheet/settings_sheet.h"

#include "common/csstring.h"
#include "platform/module/resource.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/global_mem.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/quickset/quickset_item_drawing.h"

namespace {

// Builds the property page records, shows them and routes their messages to the sheet. Run points
// each record at its CPageDesc; PageDialogProc follows that pointer at WM_INITDIALOG, registers
// the window in SheetPageMap, and finds the sheet by lookup for later messages. HandleMessage
// passes control messages to the controls and notifications to OnNotify. Controls must be bound to
// a page before its unbound items are hidden. Activation settles which page is current, and only
// that page carries out an apply.
constexpr WCHAR kEmptyTitle[] = u"";
constexpr WCHAR kCaptionSuffix[] = u" - v 3.2  ";
constexpr int kCaptionChars = 160;

// The last page window and child window looked up, and the sheet they belong to.
struct PageCache {
    // A lookup through a parent fills both handles. A later hit on one clears the other, so that
    // window goes through the map again next time.
    HWND page = nullptr;
    HWND child = nullptr;
    CDialogBase* sheet = nullptr;
};
// One cache serves all sheets in the process, which is why it records the sheet beside the
// windows.
PageCache& Cache()
{
    static PageCache cache;
    return cache;
}

// An item a person can use: any button but a group box, and the lists, fields and bars.
bool IsLiveItem(HWND item)
{
    WCHAR name[32] = {};
    GetClassNameW(item, name, 32);
    // Group boxes are of the button class too, so the type in the low four style bits has to tell
    // them apart. Labels and other classes fall through to false and are never hidden.
    if (CSiStrcmpi(name, u"button") == 0)
        return (GetWindowLongW(item, GWL_STYLE) & 0xF) != BS_GROUPBOX;
    for (const WCHAR* live : {u"combobox", u"listbox", u"edit", u"scrollbar"})
        if (CSiStrcmpi(name, live) == 0)
            return true;
    return false;
}

// OnInitPage passes the window of such a page to SetExemptWindow. The ids are not a full range:
// 3701 and 3704 are left out.
bool IsAlwaysUsablePage(short templateId)
{
    switch (templateId) {
    case 3700:
    case 3702:
    case 3703:
    case 3705:
    case 3706:
    case 3707:
    case 3708:
        return true;
    default:
        return false;
    }
}

// Tries the cache, then the map for the window itself, then the map for its parent. fromChild is 1
// only when the window is a direct child of a page. Windows nested deeper are not found and give
// null.
CDialogBase* FindSheet(HWND window, int* fromChild)
{
    PageCache& cache = Cache();
    *fromChild = 0;
    if (cache.page && window == cache.page) {
        cache.child = nullptr;
        return cache.sheet;
    }
    if (cache.child && window == cache.child) {
        cache.page = nullptr;
        *fromChild = 1;
        return cache.sheet;
    }
    CDialogBase* sheet = nullptr;
    if (SheetPageMap().Lookup(window, &sheet)) {
        cache = {window, nullptr, sheet};
        return sheet;
    }
    const HWND parent = GetParent(window);
    if (parent && IsWindow(parent) && SheetPageMap().Lookup(parent, &sheet)) {
        cache = {parent, window, sheet};
        *fromChild = 1;
        return sheet;
    }
    return nullptr;
}

INT_PTR PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialogBase* sheet = nullptr;
    int fromChild = 0;
    if ((message & 0xFFFF) == WM_INITDIALOG) {
        const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        // The property sheet passes the page record as lParam, and the record's own lParam is the
        // CPageDesc pointer Run put there.
        const auto* page = record ? reinterpret_cast<const CPageDesc*>(record->lParam) : nullptr;
        if (!page || !page->GetOwner())
            return 0;
        sheet = page->GetOwner();
        sheet->SetWindow(window);
        // A reused window handle must never find a sheet through a stale cache entry.
        Cache() = {};
        // Registered before WindowProc runs, so that messages arriving while the page is still
        // being set up already find their sheet.
        SheetPageMap().Register(window, sheet);
    } else {
        sheet = FindSheet(window, &fromChild);
    }
    // Returning 0 leaves the message to the default dialog handling, both for unknown windows and
    // while the sheet is busy.
    if (!sheet || sheet->IsBusy())
        return 0;
    return sheet->WindowProc(fromChild, window, message & 0xFFFF, wParam, lParam);
}

// A dialog procedure's return value only says that a notification was handled. The answer itself
// travels in DWLP_MSGRESULT, so OnNotify sets it here and returns 1.
void SetResult(HWND page, LRESULT result) { SetWindowLongW(page, DWLP_MSGRESULT, result); }

} // namespace

void CSettingsSheet::ForgetPageWindow(HWND pageWindow)
{
    if (!pageWindow)
        return;
    SheetPageMap().Unregister(pageWindow);
    PageCache& cache = Cache();
    // The test on the sheet also catches an entry that holds just a child window of the page,
    // whose handle would not match pageWindow.
    if (cache.page == pageWindow || cache.sheet == this)
        cache = {};
}

// Returns 2 when the sheet is not ready, 0 when a page template cannot be loaded or the
// stand-alone sheet fails, and 1 otherwise. The records are held in a member, so they remain after
// this returns.
int CSettingsSheet::Run()
{
    if (!IsReady())
        return 2;
    pageRecords_ = std::make_unique<PROPSHEETPAGEW[]>(pageCount_);
    for (short i = 0; i < pageCount_; ++i) {
        PROPSHEETPAGEW& record = pageRecords_[i];
        CPageDesc& page = pages_[i];
        record.pResource = nullptr;
        page.SetTemplateHandle(monitor_->LoadTemplate(static_cast<WORD>(page.GetTemplateId())));
        // PSP_DLGINDIRECT takes a template in memory instead of a resource id, so each one is
        // loaded and locked here.
        const void* locked = page.GetTemplateHandle() ? LockResource(page.GetTemplateHandle()) : nullptr;
        if (!locked)
            return 0;
        record.dwSize = sizeof(PROPSHEETPAGEW);
        record.dwFlags = PSP_DLGINDIRECT | PSP_HASHELP | (leftToRight_ ? 0 : PSP_RTLREADING);
        record.hInstance = instance_;
        record.pResource = locked;
        record.hIcon = nullptr;
        record.pszTitle = kEmptyTitle;
        record.pfnDlgProc = &PageDialogProc;
        // This is a pointer into pages_, so the descriptions must not move or go away while a page
        // can still be created from its record.
        record.lParam = reinterpret_cast<LPARAM>(&page);
        record.pfnCallback = nullptr;
        record.pcRefParent = nullptr;
    }
    if (!commonSheet_)
        return ShowAlone();
    // Pages are added in a second loop, so a template that fails to load ends Run before the
    // common sheet has received any page.
    for (short i = 0; i < pageCount_; ++i)
        commonInfo_->pfnComPropSheet(commonInfo_->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                     reinterpret_cast<LPARAM>(&pageRecords_[i]), 0);
    return 1;
}

int CSettingsSheet::ShowAlone()
{
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // PSH_PROPSHEETPAGE makes ppsp an array of nPages records. Without PSH_MODELESS the
    // PropertySheet call returns only once the sheet is closed.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_HASHELP | (leftToRight_ ? 0 : PSH_RTLREADING);
    header.hwndParent = parentWindow_;
    header.hInstance = instance_;
    header.pszCaption = title_;
    header.nPages = static_cast<UINT>(pageCount_);
    header.nStartPage = static_cast<UINT>(currentPage_);
    header.ppsp = pageRecords_.get();
    CComCtlLibrary comctl(u"COMCTL32.DLL");
    if (comctl.IsUsable() && comctl.PropertySheet(&header) == -1)
        return 0;
    return 1;
}

LRESULT CSettingsSheet::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitPage(window, reinterpret_cast<const PROPSHEETPAGEW*>(lParam));
    case WM_COMMAND: {
        // Controls are addressed by id or by window handle through the same pointer argument. The
        // last argument of DispatchToControl is 0 for an id, as here, and 1 for a handle.
        const auto item = reinterpret_cast<const void*>(static_cast<uintptr_t>(LOWORD(wParam)));
        // Code 1 is the selection change of combo boxes and list boxes alike, and 0 is a button
        // click. Other codes are swallowed.
        if (HIWORD(wParam) == 1)
            DispatchToControl(item, window, kCommandRefresh, 0, 0, 0);
        else if (HIWORD(wParam) == 0)
            DispatchToControl(item, window, kCommandClick, 0, 0, 0);
        return 1;
    }
    case WM_HELP: {
        const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
        // For a menu, hItemHandle is not a window, so only HELPINFO_WINDOW goes on to a control.
        if (help && help->iContextType == HELPINFO_WINDOW) {
            HWND control = static_cast<HWND>(help->hItemHandle);
            if (GetControlHandle(&control))
                DispatchToControl(control, window, kCommandHelp, 0, 0, 1);
        }
        return 1;
    }
    case WM_CONTEXTMENU: {
        HWND control = reinterpret_cast<HWND>(wParam);
        if (GetControlHandle(&control))
            DispatchToControl(control, window, kCommandContextMenu, 0, 0, 1);
        return 1;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
        // lParam names the scroll bar control. wParam is handed over whole, with the scroll code
        // in its low word and the position in its high word.
        HWND bar = reinterpret_cast<HWND>(lParam);
        if (GetControlHandle(&bar))
            DispatchToControl(bar, window, message == WM_VSCROLL ? kCommandVScroll : kCommandHScroll,
                              static_cast<int>(wParam), lParam, 1);
        return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return OnColour(window, reinterpret_cast<HDC>(wParam));
    case WM_DRAWITEM:
        // The Quick Set list is painted here, and the message then still goes to the controls like
        // that of any other owner-drawn item.
        if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            item && item->CtlType == ODT_COMBOBOX && item->CtlID == kQuickSetComboItem)
            DrawQuickSetItem(*item, instance_, GetQuickSetStore());
        DispatchToControl(reinterpret_cast<const void*>(static_cast<uintptr_t>(wParam)), window, kCommandDrawItem, 0,
                          lParam, 0);
        return 1;
    case WM_SYSCOLORCHANGE:
        return 1;
    case WM_MOUSEMOVE:
        CDialogBase::OnMouseMove(0);
        return 1;
    case WM_NOTIFY:
        return OnNotify(window, reinterpret_cast<const NMHDR*>(lParam));
    default:
        return 0;
    }
}

LRESULT CSettingsSheet::OnInitPage(HWND page, const PROPSHEETPAGEW* record)
{
    const int index = GetPageIndexOfPsp(record);
    // A record that matches none of the sheet's pages ends the setup before pages_ is indexed.
    if (index < 0 || index >= pageCount_)
        return 0;
    CPageDesc& desc = pages_[index];
    desc.SetPageWindow(page);
    if (IsAlwaysUsablePage(desc.GetTemplateId()))
        SetExemptWindow(page);
    // Only the common property sheet puts its block after the page record.
    if (commonSheet_)
        desc.SetCommonInfo(reinterpret_cast<PSPINFO*>(reinterpret_cast<uintptr_t>(record) + record->dwSize));
    if (GetUILevel() != 310) {
        SetWindowLongW(page, GWL_EXSTYLE, GetWindowLongW(page, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
        // titlePatched_ lets only the first page to get here extend the caption; each later page
        // would otherwise add the suffix again.
        if (commonSheet_ && !titlePatched_)
            PatchFrameCaption(page);
    }
    UpdatePreview();
    // The record lives on the stack for the length of the broadcast, so a control may copy its
    // fields but must not keep its address.
    BINDREC bind{desc.GetIndex(), page, reinterpret_cast<WNDPROC>(&PageDialogProc)};
    Broadcast(nullptr, kCommandBind, 0, reinterpret_cast<LPARAM>(&bind));
    // Must follow the bind: until the controls hold their window handles, every live item would
    // look unbound and vanish.
    HideUnboundItems(page);
    controls_.layoutChoice9403.PassLayoutQuick();
    // Only controls on this page are disabled; those on other pages get their turn when their own
    // page is initialised.
    if (!IsEditable())
        for (short i = 0; i < childCount_; ++i)
            if (children_[i]->IsParentHwnd(page))
                children_[i]->SetEnabled(0);
    return 1;
}

// A live item of the template that no control took on this printer would do nothing when
// used: it does not show.
void CSettingsSheet::HideUnboundItems(HWND page)
{
    // Walks the direct children only, so the edit field inside a combo box is not judged on its
    // own.
    for (HWND item = ::GetWindow(page, GW_CHILD); item; item = ::GetWindow(item, GW_HWNDNEXT)) {
        if (!IsLiveItem(item))
            continue;
        bool bound = false;
        for (short i = 0; i < childCount_ && !bound; ++i)
            bound = children_[i]->GetHwnd() == item;
        if (!bound)
            ShowWindow(item, SW_HIDE);
    }
}

void CSettingsSheet::PatchFrameCaption(HWND page)
{
    const HWND frame = GetParent(page);
    WCHAR caption[kCaptionChars] = {};
    GetWindowTextW(frame, caption, kCaptionChars);
    const size_t used = CSiStrlen(caption);
    size_t n = used;
    // Stops one short of the buffer to leave room for the terminator. A caption of 155 characters
    // takes four more of the suffix and the zero lands at index 159.
    for (const WCHAR* c = kCaptionSuffix; *c != 0 && n + 1 < kCaptionChars; ++c)
        caption[n++] = *c;
    caption[n] = 0;
    SetWindowTextW(frame, caption);
    titlePatched_ = 1;
}

LRESULT CSettingsSheet::OnColour(HWND page, HDC dc)
{
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, colors_.face);
    UnrealizeObject(colors_.faceBrush);
    POINT origin{0, 0};
    ClientToScreen(page, &origin);
    SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
    // The colour messages are an exception among dialog messages: the brush is returned directly
    // and not through DWLP_MSGRESULT. The system does not destroy it, so the same brush can be
    // handed out each time.
    return reinterpret_cast<LRESULT>(colors_.faceBrush);
}

LRESULT CSettingsSheet::OnNotify(HWND page, const NMHDR* header)
{
    if (!header)
        return 1;
    switch (header->code) {
    case PSN_SETACTIVE:
        // Keeps the current page in step with the tabs; OnApply later compares against it. The
        // FALSE result accepts the activation.
        SetCurrentPage(page);
        SetResult(page, FALSE);
        ShowCurrentQuickSets();
        break;
    case PSN_KILLACTIVE:
        // FALSE lets the page lose the activation; no check holds the user back here.
        SetResult(page, FALSE);
        break;
    case PSN_APPLY:
        OnApply(page);
        SetResult(page, PSNRET_NOERROR);
        break;
    case PSN_RESET:
        if (monitor_)
            monitor_->CloseHelp();
        SetResult(page, 0);
        // An apply has already set keyId_ to 1, and cancelling afterwards must not take that back.
        // Only a sheet closed without any apply ends with 2.
        if (keyId_ != 1)
            keyId_ = 2;
        break;
    case PSN_HELP:
        ShowPageHelp(page);
        break;
    default:
        break;
    }
    return 1;
}

// Every page hears the apply; the page activated last does the work, once.
void CSettingsSheet::OnApply(HWND page)
{
    CheckQuickSetName();
    const int index = GetPageIndex(page);
    if (index < 0 || index != currentPage_)
        return;
    // A read-only sheet hands back what it was given and changes nothing on the machine.
    if (IsEditable()) {
        // The order matters: the controls are read back first, the settings are then built from
        // them, and SavePenState takes its bit from those settings.
        Broadcast(nullptr, kCommandReadBack, 0, 0);
        SettingsFromControls();
        WriteStatusOptions();
        SavePenState();
    }
    OnControlsUnmodified();
    // Set by OnInitPage only inside the common property sheet. A sheet shown alone has none and
    // reports no result this way.
    if (PSPINFO* info = pages_[index].GetCommonInfo())
        info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(info->hCPSUIPage),
                              CPSUI_OK);
    if (monitor_)
        monitor_->CloseHelp();
    // Copied last, so the baseline holds the settings as just applied.
    baseline_ = *settings_;
    keyId_ = 1;
}

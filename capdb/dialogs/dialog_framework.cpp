// The monitor's dialog class library: message dispatch, dialogs bound to monitor contexts,
// and the message box on a dialog template.
#include "capdb/dialogs/dialog_framework.h"

#include "capdb/dialogs/hidden_menu.h"
#include "common/c32/cswindow.h"
#include "inc/monitor.h"
#include "platform/module/resource.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>

namespace {

// Runs the monitor's dialogs from creation to deletion. CreateDlgProc makes an object for a
// context and puts it in a registry, and DoDlg opens its template as a modal or modeless window.
// Windows then calls DialogProc, which finds the object in the registry and passes the message to
// ProcessMsg and on to one handler. The object must be registered before DoDlg, because
// WM_INITDIALOG looks it up by context. Handlers share the handled_ flag: clearing it asks for
// default processing. CloseDialog ends the window and records the answer; DeleteDlgProc frees the
// object.
constexpr UINT kDefaultNotifyCreate = 1041;
constexpr UINT kDefaultNotifyClose = 1040;
constexpr WORD kMessageTemplate = 3220;
constexpr WORD kMessageControl = 3221;
constexpr WORD kMessageFontControls[] = {kMessageControl, 0};
// The OK and Cancel buttons close every dialog of this library.
constexpr WORD kCloseIds[] = {IDOK, IDCANCEL, 0};
constexpr WORD kNoControls[] = {0};

// Maps each monitor context to its one dialog object. The map holds plain pointers, which
// DeleteDlgProc deletes. The lock guards the map, not the dialogs in it.
struct Registry {
    std::mutex lock;
    std::map<const void*, InfoDlgProc*> dialogs;
};

// Destroyed when the library is unloaded, with nothing left behind it.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Searches a list that ends with 0. A null list counts as empty, and id 0 can never match.
bool InList(const WORD* list, WORD id)
{
    for (; list && *list; ++list)
        if (*list == id)
            return true;
    return false;
}

// Picks the class and template from the kind held in the code. The result is null for an unknown
// kind and also when memory runs out, because of nothrow. MsgBox casts the result to
// SimpleDlgProc, so kKindMessage must keep making that class.
InfoDlgProc* Make(void* context, DWORD code, HWND owner, const WCHAR* printerName, const WCHAR* port)
{
    switch (DialogKind(code)) {
    case kKindMessage:
        return new (std::nothrow) SimpleDlgProc(kMessageTemplate, kMessageFontControls, kCloseIds, context, code, owner);
    case kKindHackerNotice:
        return new (std::nothrow) HACKER_MsgDlgProc(kHackerNoticeTemplate, kNoControls, kCloseIds, context, code, owner);
    case kKindHackerConfig:
        return new (std::nothrow)
            HACKER_ConfigDlgProc(printerName, port, kHackerMenuTemplate, kNoControls, kCloseIds, context, code, owner);
    case kKindLogOff:
        return new (std::nothrow) HACKER_MsgDlgProc(kHackerLogOffTemplate, kNoControls, kCloseIds, context, code, owner);
    default:
        return nullptr;
    }
}

} // namespace

// Starts by assuming the message will be handled; a handler that clears handled_ sends it on to
// DefProcessMsg at the end. A handler should clear the flag after any call that can send this
// object another message, since the nested call sets the flag again. Cases that return a handler's
// value directly do not look at the flag.
LRESULT CSWndProc::ProcessMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int save)
{
    handled_ = 1;
    if (save)
        SaveLastMsg(window, message, wParam, lParam);
    // These macros keep the sign, so a point left of or above the primary screen stays negative.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_CREATE:
        // OnCreate reports success as nonzero, while Windows expects 0 to go on and -1 to give up
        // the window.
        return OnCreate(window, reinterpret_cast<CREATESTRUCTW*>(lParam)) == 0 ? -1 : 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(window, reinterpret_cast<HDC>(wParam));
    case WM_QUERYDRAGICON:
        return OnQueryDragIcon(window);
    case WM_NCACTIVATE:
        return OnNCActivate(window, static_cast<BOOL>(wParam));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return OnCtlColor(window, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message);
    case WM_DESTROY:
        OnDestroy(window);
        break;
    case WM_SIZE:
        OnSize(window, wParam, x, y);
        break;
    case WM_ACTIVATE:
        OnActivate(window, LOWORD(wParam), lParam, HIWORD(wParam));
        break;
    case WM_SETFOCUS:
        OnSetFocus(window, reinterpret_cast<HWND>(wParam));
        break;
    case WM_PAINT:
        OnPaint(window);
        break;
    case WM_CLOSE:
        OnClose(window);
        break;
    case WM_QUIT:
        OnQuit(window, static_cast<int>(wParam));
        break;
    case WM_SYSCOLORCHANGE:
        OnSysColorChange(window);
        break;
    case WM_SHOWWINDOW:
        OnShowWindow(window, static_cast<BOOL>(wParam), lParam);
        break;
    case WM_WININICHANGE:
        OnWinIniChange(window, reinterpret_cast<LPCWSTR>(lParam));
        break;
    case WM_DRAWITEM:
        OnDrawItem(window, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_NCDESTROY:
        OnNCDestroy(window);
        break;
    case WM_NCLBUTTONDOWN:
        OnNCLButtonDown(window, 0, x, y, static_cast<UINT>(wParam));
        break;
    case WM_COMMAND:
        OnCommand(window, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        break;
    case WM_SYSCOMMAND:
        OnSysCommand(window, wParam, x, y);
        break;
    case WM_TIMER:
        OnTimer(window, wParam);
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(window, 0, x, y, static_cast<UINT>(wParam));
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(window, 0, x, y, static_cast<UINT>(wParam));
        break;
    case WM_DROPFILES:
        OnDropFiles(window, reinterpret_cast<HANDLE>(wParam));
        break;
    default:
        handled_ = 0;
        break;
    }
    return handled_ ? 0 : DefProcessMsg(window, message, wParam, lParam);
}

// The default for plain windows. CSDlgProc replaces it, because a dialog procedure must not call
// DefWindowProcW.
LRESULT CSWndProc::DefProcessMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Any of the pointers may be null when the caller does not need that part.
void CSWndProc::GetLastMsg(HWND* window, UINT* message, WPARAM* wParam, LPARAM* lParam)
{
    if (window)
        *window = lastWindow_;
    if (message)
        *message = lastMessage_;
    if (wParam)
        *wParam = lastWParam_;
    if (lParam)
        *lParam = lastLParam_;
}

void CSWndProc::SaveLastMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    lastWindow_ = window;
    lastMessage_ = message;
    lastWParam_ = wParam;
    lastLParam_ = lParam;
}

// The base handlers without a result only clear handled_, so a message that no derived class takes
// up gets its default processing.
void CSWndProc::OnActivate(HWND, WORD, LPARAM, WORD) { handled_ = 0; }
void CSWndProc::OnClose(HWND) { handled_ = 0; }
void CSWndProc::OnCommand(HWND, WORD, HWND, WORD) { handled_ = 0; }

// Turns the 0 that means success in default processing into the 1 that ProcessMsg expects.
LRESULT CSWndProc::OnCreate(HWND window, CREATESTRUCTW* create)
{
    return DefProcessMsg(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(create)) == 0 ? 1 : 0;
}

// Packs the arguments back into message form. The result is the brush, so it has to reach Windows
// unchanged.
LRESULT CSWndProc::OnCtlColor(HWND window, HDC dc, HWND control, UINT message)
{
    return DefProcessMsg(window, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
}

void CSWndProc::OnDestroy(HWND) { handled_ = 0; }
void CSWndProc::OnDrawItem(HWND, const DRAWITEMSTRUCT*) { handled_ = 0; }
void CSWndProc::OnDropFiles(HWND, HANDLE) { handled_ = 0; }

LRESULT CSWndProc::OnEraseBkgnd(HWND window, HDC dc)
{
    return DefProcessMsg(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
}

void CSWndProc::OnLButtonDown(HWND, int, int, int, UINT) { handled_ = 0; }
void CSWndProc::OnRButtonDown(HWND, int, int, int, UINT) { handled_ = 0; }
void CSWndProc::OnNCDestroy(HWND) { handled_ = 0; }
void CSWndProc::OnQuit(HWND, int) { handled_ = 0; }
LRESULT CSWndProc::OnNCActivate(HWND window, BOOL active) { return DefProcessMsg(window, WM_NCACTIVATE, active, 0); }
void CSWndProc::OnNCLButtonDown(HWND, int, int, int, UINT) { handled_ = 0; }
void CSWndProc::OnPaint(HWND) { handled_ = 0; }
LRESULT CSWndProc::OnQueryDragIcon(HWND window) { return DefProcessMsg(window, WM_QUERYDRAGICON, 0, 0); }
void CSWndProc::OnSetFocus(HWND, HWND) { handled_ = 0; }
void CSWndProc::OnShowWindow(HWND, BOOL, LPARAM) { handled_ = 0; }
void CSWndProc::OnSize(HWND, WPARAM, int, int) { handled_ = 0; }
void CSWndProc::OnSysColorChange(HWND) { handled_ = 0; }
void CSWndProc::OnSysCommand(HWND, WPARAM, int, int) { handled_ = 0; }
void CSWndProc::OnTimer(HWND, UINT_PTR) { handled_ = 0; }
void CSWndProc::OnWinIniChange(HWND, LPCWSTR) { handled_ = 0; }

// Saves the message here and passes 0 for save, so the base does not store it a second time.
// WM_INITDIALOG is taken out first because the base switch has no case for it.
LRESULT CSDlgProc::ProcessMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int save)
{
    if (save)
        SaveLastMsg(window, message, wParam, lParam);
    if (message == WM_INITDIALOG)
        return OnInitDialog(window, reinterpret_cast<HWND>(wParam), lParam);
    return CSWndProc::ProcessMsg(window, message, wParam, lParam, 0);
}

// In a dialog procedure, 0 leaves the message to the dialog manager, which does the default work
// itself.
LRESULT CSDlgProc::DefProcessMsg(HWND, UINT, WPARAM, LPARAM) { return 0; }

void CSDlgProc::OnCommand(HWND window, WORD id, HWND, WORD)
{
    if (id == IDOK)
        OnOK(window);
    else if (id == IDCANCEL)
        OnCancel(window);
}

LRESULT CSDlgProc::OnInitDialog(HWND, HWND, LPARAM) { return 0; }
void CSDlgProc::OnOK(HWND) {}
void CSDlgProc::OnCancel(HWND) {}

// The two id lists are kept as pointers, so they must outlive the object; the lists used by Make
// are static. The background brush is created here and released by the destructor.
InfoDlgProc::InfoDlgProc(SHORT templateId, const WORD* fontControls, const WORD* closeIds, void* context,
                         DWORD dialogCode, HWND owner)
    : templateId_(templateId)
{
    record_.context = context;
    record_.dialogCode = dialogCode;
    record_.owner = owner;
    record_.background = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    record_.notifyCreate = kDefaultNotifyCreate;
    record_.notifyClose = kDefaultNotifyClose;
    record_.returnedButton = IDOK;
    record_.fontControls = fontControls;
    record_.closeIds = closeIds;
}

// Releases the font and brush, which the window uses while it is open. DeleteDlgProc therefore
// closes a running dialog before it deletes the object.
InfoDlgProc::~InfoDlgProc()
{
    if (record_.font)
        DeleteObject(record_.font);
    if (record_.background)
        DeleteObject(record_.background);
    record_.dialog = nullptr;
}

// Any notification from a control in closeIds closes the dialog with that id as a valid answer.
// The notification code is not looked at.
void InfoDlgProc::OnCommand(HWND, WORD id, HWND, WORD)
{
    if (InList(record_.closeIds, id))
        CloseDialog(id, TRUE);
}

// Edit and list boxes keep their system colours, since 0 means no brush is supplied. The others
// draw text transparently over the returned brush. That brush still belongs to the record and must
// live as long as the window.
LRESULT InfoDlgProc::OnCtlColor(HWND, HDC dc, HWND, UINT message)
{
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX)
        return 0;
    SetBkMode(dc, TRANSPARENT);
    if (CSIsMonochromeScreen())
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    return reinterpret_cast<LRESULT>(record_.background);
}

// These empty handlers leave handled_ at 1, so unlike the base versions they stop the default
// processing.
void InfoDlgProc::OnDrawItem(HWND, const DRAWITEMSTRUCT*) {}
void InfoDlgProc::OnLButtonDown(HWND, int, int, int, UINT) {}
void InfoDlgProc::OnRButtonDown(HWND, int, int, int, UINT) {}
void InfoDlgProc::OnSysColorChange(HWND) {}

void InfoDlgProc::OnSysCommand(HWND, WPARAM command, int, int)
{
    // Windows uses the low four bits of the command itself, so they are masked off: 0xF063 still
    // counts as SC_CLOSE, 0xF060. Closing from the system menu answers like the OK button.
    if ((command & 0xFFF0) == SC_CLOSE)
        CloseDialog(IDOK, TRUE);
    else
        handled_ = 0;
}

// Prepares the window before it is shown: stores the handle, sets the fonts, centres it and brings
// it forward. Setting running here means that DeleteDlgProc closes only dialogs that got this far.
// Returning 1 lets Windows put the focus on the first control.
LRESULT InfoDlgProc::OnInitDialog(HWND window, HWND, LPARAM)
{
    record_.dialog = window;
    LoadBitmaps();
    if (!record_.font)
        record_.font = CreateDlgFont(window, FW_NORMAL);
    if (record_.font && record_.fontControls)
        SetDlgItemsFont(window, record_.fontControls, record_.font);
    record_.running = TRUE;
    CSCenterWindow(window, nullptr);
    CSBringToForeground(window);
    return 1;
}

// Returns null when the template cannot be loaded. Otherwise the caller passes the handle in
// loaded to FreeResource once the dialog call is over.
const void* InfoDlgProc::LockedTemplate(HGLOBAL* loaded) const
{
    *loaded = Monitor::MonLoadTemplate(MAKEINTRESOURCEW(static_cast<WORD>(templateId_)));
    return *loaded ? LockResource(*loaded) : nullptr;
}

// The result depends on the mode: a modal dialog gives TRUE or FALSE after it has closed, a
// modeless one gives its window handle at once. Zero means that nothing was opened.
INT_PTR InfoDlgProc::DoDlg()
{
    if (!(record_.dialogCode & kDialogValid))
        return 0;
    if (record_.dialogCode & kDialogModal)
        return DoModalDlg();
    return reinterpret_cast<INT_PTR>(DoModelessDlg());
}

// Blocks until the dialog ends. TRUE only says that the box ran; the button pressed is read from
// ReturnedButtonID. The context travels as the init parameter, by which DialogProc finds this
// object.
BOOL InfoDlgProc::DoModalDlg()
{
    HGLOBAL loaded = nullptr;
    const void* locked = LockedTemplate(&loaded);
    if (!locked)
        return FALSE;
    const INT_PTR result = DialogBoxIndirectParamW(Monitor::hInst, locked, record_.owner, DialogProc,
                                                   reinterpret_cast<LPARAM>(record_.context));
    FreeResource(loaded);
    return result != -1 ? TRUE : FALSE;
}

// The window gets no owner window; record_.owner is only told about it. The message is sent, not
// posted, so the owner has dealt with the new handle before this returns.
HWND InfoDlgProc::DoModelessDlg()
{
    HGLOBAL loaded = nullptr;
    const void* locked = LockedTemplate(&loaded);
    if (!locked)
        return nullptr;
    const HWND window =
        CreateDialogIndirectParamW(Monitor::hInst, locked, nullptr, DialogProc, reinterpret_cast<LPARAM>(record_.context));
    if (window && record_.notifyCreate && IsWindow(record_.owner))
        SendMessageW(record_.owner, record_.notifyCreate, reinterpret_cast<WPARAM>(window), 0);
    FreeResource(loaded);
    return window;
}

// Zero turns a notification off. The create message has to be set before DoDlg, which uses it as
// soon as a modeless window exists.
void InfoDlgProc::SetNotifyCreateMsg(UINT message) { record_.notifyCreate = message; }
void InfoDlgProc::SetNotifyCloseMsg(UINT message) { record_.notifyClose = message; }
HWND InfoDlgProc::GetDlgWnd() { return record_.dialog; }
void InfoDlgProc::SetDlgWnd(HWND window) { record_.dialog = window; }
DWORD InfoDlgProc::GetDlgCode() { return record_.dialogCode; }
BOOL InfoDlgProc::IsDialogBoxRunning() { return record_.running; }
BOOL InfoDlgProc::IsValidReturnedValue() { return record_.resultValid; }
// Holds IDOK before any answer is given, and 0 after DeleteDlgProc has closed the dialog, so check
// IsValidReturnedValue first.
INT_PTR InfoDlgProc::ReturnedButtonID() { return record_.returnedButton; }

// A modal dialog must end through EndDialog and a modeless one through DestroyWindow. The record
// is written after those calls, so no handler they trigger may delete this object.
void InfoDlgProc::CloseDialog(INT_PTR result, BOOL valid)
{
    if (record_.dialogCode & kDialogModal) {
        EndDialog(record_.dialog, result);
    } else {
        // Posted, so the owner's handler does not run inside this call.
        if (record_.notifyClose && IsWindow(record_.owner))
            PostMessageW(record_.owner, record_.notifyClose, static_cast<WPARAM>(result), 0);
        if (IsWindow(record_.dialog))
            DestroyWindow(record_.dialog);
    }
    record_.returnedButton = result;
    record_.resultValid = valid;
    record_.running = FALSE;
}

void InfoDlgProc::LoadBitmaps() {}

// Copies the window's own font with another weight. The result is null when the window reports no
// font, and OnInitDialog then leaves the controls alone.
HFONT InfoDlgProc::CreateDlgFont(HWND window, int weight)
{
    const auto current = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW font{};
    if (!current || !GetObjectW(current, sizeof font, &font))
        return current;
    font.lfWeight = weight;
    return CreateFontIndirectW(&font);
}

void InfoDlgProc::SetDlgItemsFont(HWND window, const WORD* controls, HFONT font)
{
    for (; controls && *controls; ++controls)
        SendDlgItemMessageW(window, *controls, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// Draws at full size, x and y pixels from the corner of rect, without clipping to it. The old
// bitmap goes back into the memory DC before the DC is deleted, which frees the caller's bitmap
// for other use.
void InfoDlgProc::DrawBitmap(HDC dc, const RECT* rect, HBITMAP bitmap, int x, int y)
{
    if (!dc || !rect || !bitmap)
        return;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, rect->left + x, rect->top + y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void InfoDlgProc::DrawBitmap(HDC dc, const RECT* rect, HBITMAP bitmap)
{
    if (!dc || !rect || !bitmap)
        return;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    if (info.bmWidth <= 0 || info.bmHeight <= 0)
        return;
    const LONG width = rect->right - rect->left;
    const LONG height = rect->bottom - rect->top;
    // With at least 3 pixels to spare both ways, the bitmap is centred at its own size.
    if (width - info.bmWidth >= 3 && height - info.bmHeight >= 3) {
        DrawBitmap(dc, rect, bitmap, (width - info.bmWidth) / 2, (height - info.bmHeight) / 2);
        return;
    }
    // Percentage that fits the bitmap with 4 pixels to spare, the smaller of both directions to
    // keep its shape. A 200 x 50 bitmap in a 104 x 54 rect gives min(50, 100) = 50, so it is drawn
    // 100 x 25 at offset 2, 14. The scale stays below 100 here, as one direction has less than 3
    // pixels of slack.
    const LONG scale = std::min((width * 100 - 400) / info.bmWidth, (height * 100 - 400) / info.bmHeight);
    const LONG w = info.bmWidth * scale / 100;
    const LONG h = info.bmHeight * scale / 100;
    if (w <= 0 || h <= 0)
        return;
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    StretchBlt(dc, rect->left + (width - w) / 2, rect->top + (height - h) / 2, w, h, memory, 0, 0, info.bmWidth,
               info.bmHeight, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

// A context has at most one dialog: an earlier one is closed and deleted first, so pointers to it
// become invalid. The registry keeps the new object, and the caller must release it through
// DeleteDlgProc instead of delete.
InfoDlgProc* InfoDlgProc::CreateDlgProc(void* context, DWORD code, HWND owner, void*, const WCHAR* printerName,
                                        const WCHAR* port, void*)
{
    if (!context || !(code & kDialogValid))
        return nullptr;
    DeleteDlgProc(context);
    InfoDlgProc* dialog = Make(context, code, owner, printerName, port);
    if (dialog) {
        std::lock_guard guard(TheRegistry().lock);
        TheRegistry().dialogs[context] = dialog;
    }
    return dialog;
}

InfoDlgProc* InfoDlgProc::CreateDlgProcEx(void* context, DWORD code, HWND owner, void* spare,
                                          const WCHAR* printerName, const WCHAR* port, void* spare2, void*, void*)
{
    return CreateDlgProc(context, code, owner, spare, printerName, port, spare2);
}

// The lock is released on return, so the pointer holds only until the context's dialog is deleted
// or replaced.
InfoDlgProc* InfoDlgProc::GetDlgProc(void* context)
{
    std::lock_guard guard(TheRegistry().lock);
    const auto it = TheRegistry().dialogs.find(context);
    return it == TheRegistry().dialogs.end() ? nullptr : it->second;
}

void InfoDlgProc::DeleteDlgProc(void* context)
{
    InfoDlgProc* dialog = nullptr;
    {
        // The lock covers only the removal from the map. Closing the window below sends messages
        // to DialogProc, which takes the same lock, and std::mutex cannot be locked twice by one
        // thread. As the entry is already gone, those messages find no object and get 0.
        std::lock_guard guard(TheRegistry().lock);
        const auto it = TheRegistry().dialogs.find(context);
        if (it == TheRegistry().dialogs.end())
            return;
        dialog = it->second;
        TheRegistry().dialogs.erase(it);
    }
    if (dialog->IsDialogBoxRunning())
        dialog->CloseDialog(0, FALSE);
    delete dialog;
}

// Returns what DoDlg returns, not the button pressed. The object stays registered after a modal
// box has closed, so the answer can still be read through GetDlgProc and ReturnedButtonID.
INT_PTR InfoDlgProc::MsgBox(void* context, const WCHAR* caption, const WCHAR* text, HWND owner,
                            const WORD* buttonIds, BOOL modal, UINT notifyCreate, UINT notifyClose)
{
    const DWORD code = (modal ? kDialogModal : 0) | kDialogValid | (kKindMessage << 20);
    auto* dialog = static_cast<SimpleDlgProc*>(CreateDlgProc(context, code, owner, nullptr, nullptr, nullptr, nullptr));
    if (!dialog)
        return 0;
    dialog->SetButtonStrIDs(buttonIds);
    dialog->SetNotifyCreateMsg(notifyCreate);
    dialog->SetNotifyCloseMsg(notifyClose);
    // Set before the box runs, so a modal box shows them too: it applies them as it opens.
    dialog->SetCaption(caption);
    dialog->SetMessage(text);
    return dialog->DoDlg();
}

// WM_INITDIALOG brings the context in lParam; the window handle is stored then, and later messages
// are matched by handle. Messages that arrive before it match nothing and get 0, as does a context
// that is no longer live. The lock is released before ProcessMsg, whose handlers may need the
// registry themselves.
INT_PTR InfoDlgProc::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    InfoDlgProc* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        void* context = reinterpret_cast<void*>(lParam);
        if (!MonIsLiveContext(context) || !(dialog = GetDlgProc(context)))
            return 0;
        dialog->SetDlgWnd(window);
    } else {
        std::lock_guard guard(TheRegistry().lock);
        for (const auto& [context, candidate] : TheRegistry().dialogs)
            if (candidate->GetDlgWnd() == window)
                dialog = candidate;
    }
    return dialog ? dialog->ProcessMsg(window, message, wParam, lParam, 1) : 0;
}

SimpleDlgProc::SimpleDlgProc(SHORT templateId, const WORD* fontControls, const WORD* closeIds, void* context,
                             DWORD dialogCode, HWND owner)
    : InfoDlgProc(templateId, fontControls, closeIds, context, dialogCode, owner)
{
}

SimpleDlgProc::~SimpleDlgProc() = default;

// Texts that were never set leave the template's own caption and message in place.
LRESULT SimpleDlgProc::OnInitDialog(HWND window, HWND focus, LPARAM param)
{
    const LRESULT result = InfoDlgProc::OnInitDialog(window, focus, param);
    if (haveCaption_)
        SetWindowTextW(window, caption_.c_str());
    if (haveMessage_)
        SetDlgItemTextW(window, kMessageControl, message_.c_str());
    return result;
}

// Stores the text for OnInitDialog and also applies it at once if the window is open. Null before
// opening keeps the template's caption; null on an open window empties it.
void SimpleDlgProc::SetCaption(const WCHAR* text)
{
    caption_ = text ? std::u16string(text) : std::u16string();
    haveCaption_ = text != nullptr;
    if (IsWindow(GetDlgWnd()))
        SetWindowTextW(GetDlgWnd(), caption_.c_str());
}

// Follows the same rules as SetCaption, but for the text control kMessageControl.
void SimpleDlgProc::SetMessage(const WCHAR* text)
{
    message_ = text ? std::u16string(text) : std::u16string();
    haveMessage_ = text != nullptr;
    if (IsWindow(GetDlgWnd()))
        SetDlgItemTextW(GetDlgWnd(), kMessageControl, message_.c_str());
}

void SimpleDlgProc::SetButtonStrIDs(const WORD* ids) { buttonIds_ = ids; }

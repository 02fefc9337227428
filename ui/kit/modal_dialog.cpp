// Modal dialogs and the buttons that end them or open their help.
#include "ui/kit/modal_dialog.h"

#include "platform/module/resource.h"
#include "ui/kit/monitor_client.h"

#include <algorithm>

namespace {

// Runs a dialog from a template and answers its messages, passing clicks, scrolling, drawing and
// help on to the controls. A close button sends the registered terminate message to its parent,
// and HandleMessage ends the dialog on it; closing from the system menu ends it directly. Derived
// classes must set the template id and dialog procedure before Run. The dialog owns the font it
// makes and removes itself from the dialog map when destroyed.
constexpr short kClassicUILevel = 310;

} // namespace

void CCloseButton::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                        int visible, int enabled)
{
    CPushButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    // Registering the same name gives the same number as in the dialog. Registered messages lie
    // between 0xC000 and 0xFFFF, so the WORD loses nothing.
    terminateMessage_ = static_cast<WORD>(RegisterWindowMessageW(kTerminateMessageName));
}

void CCloseButton::OnClick(int activate)
{
    if (activate != 1 || !Attached() || !GetParentHwnd())
        return;
    if (owner_) {
        // Help is closed first, while the parent window still stands; the message sent below ends
        // the dialog.
        if (CMonitorClient* monitor = owner_->GetMonitorClient())
            monitor->ShowHelp(GetParent(window_), kCloseHelpTopic);
    }
    // The item id goes along in wParam so that a derived dialog can tell OK from Cancel. The base
    // handler ends the dialog with IDOK for either.
    SendMessageW(GetParentHwnd(), terminateMessage_, static_cast<WPARAM>(GetItemId()), 0);
}

void CHelpButton::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                       int visible, int enabled, short spare)
{
    CPushButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    spare_ = spare;
}

void CHelpButton::OnClick(int activate)
{
    if (activate != 1 || !Attached() || !owner_)
        return;
    const short topic = owner_->GetHelpTopic();
    // Topics 10 to 39 are passed on: 20 opens help, 9 and 40 do nothing. The check also keeps
    // negative numbers away from the WORD cast below.
    if (topic < 10 || topic > 39)
        return;
    if (CMonitorClient* monitor = owner_->GetMonitorClient())
        monitor->ShowHelp(GetParent(window_), static_cast<WORD>(topic));
}

CModalDialog::CModalDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                           CMonitorClient* monitor, short helpTopic)
{
    parentWindow_ = parent;
    instance_ = instance;
    // With null settings the member keeps the value the base class gave it.
    if (settings)
        settings_ = settings;
    capabilities_ = capabilities;
    monitor_ = monitor;
    helpTopic_ = helpTopic;
    ResetColors();
    terminateMessage_ = RegisterWindowMessageW(kTerminateMessageName);
}

CModalDialog::~CModalDialog()
{
    if (dialogFont_)
        DeleteObject(dialogFont_);
    if (window_)
        Unregister();
    DeleteBrushes();
}

void CModalDialog::Unregister() { ModalDialogMap().Unregister(window_); }

// Run does not ask this; it needs just the monitor client.
int CModalDialog::IsReady() { return instance_ && monitor_ && capabilities_ ? 1 : 0; }

short CModalDialog::GetHelpTopic() { return helpTopic_; }

// Returns 1 on every path, so the result does not tell whether a dialog was shown.
int CModalDialog::Run()
{
    if (!monitor_)
        return 1;
    const HGLOBAL resource = monitor_->LoadTemplate(templateId_);
    const void* locked = resource ? LockResource(resource) : nullptr;
    // The object travels as the lParam of WM_INITDIALOG. The call returns when the dialog has
    // ended, so the template can be released after it.
    if (locked)
        DialogBoxIndirectParamW(instance_, locked, parentWindow_, dialogProc_, reinterpret_cast<LPARAM>(this));
    if (resource)
        FreeResource(resource);
    return 1;
}

void CModalDialog::UseNormalWeightFont(HWND window)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW logical{};
    if (font && GetObjectW(font, sizeof logical, &logical)) {
        if (const HDC dc = GetDC(window)) {
            logical.lfWeight = FW_NORMAL;
            // Controls do not take ownership of a font they are given, so this one is kept until
            // the destructor deletes it.
            dialogFont_ = CreateFontIndirectW(&logical);
            ReleaseDC(window, dc);
        }
    }
    // Without a new font the controls keep the one from the template.
    if (!dialogFont_)
        return;
    for (HWND child = ::GetWindow(window, GW_CHILD); child && IsWindow(child); child = ::GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont_), 0);
}

void CModalDialog::CentreOverParent(HWND window)
{
    RECT dialog{}, parent{};
    GetWindowRect(window, &dialog);
    GetWindowRect(parentWindow_, &parent);
    const auto width = static_cast<short>(dialog.right - dialog.left);
    const auto height = static_cast<short>(dialog.bottom - dialog.top);
    // A dialog 200 wide over a parent from 100 to 500 starts at 100 + (400 - 200) / 2 = 200. One
    // 300 wide over a parent from 50 to 150 would start at -50, so it takes the parent's left
    // edge, 50.
    int left = parent.left + ((parent.right - parent.left) - width) / 2;
    int top = parent.top + ((parent.bottom - parent.top) - height) / 2;
    if (left < 0)
        left = parent.left;
    if (top < 0)
        top = parent.top;
    SetWindowPos(window, nullptr, left, top, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
}

LRESULT CModalDialog::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Registration returns 0 on failure, and 0 is also WM_NULL; the second test keeps that message
    // from ending the dialog.
    if (message == terminateMessage_ && terminateMessage_) {
        EndDialog(window, IDOK);
        return 1;
    }
    switch (message) {
    case WM_INITDIALOG:
        if (uiLevel_ != kClassicUILevel)
            SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
        UseNormalWeightFont(window);
        SetWindow(window);
        if (parentWindow_)
            CentreOverParent(window);
        return 1;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // Notices of a mere focus or selection change are not passed on, but still count as
        // handled.
        if (item && (item->itemAction & ODA_DRAWENTIRE))
            DispatchToControl(reinterpret_cast<const void*>(wParam), window, kCommandDrawItem, 0, lParam, 0);
        return 1;
    }
    case WM_HELP: {
        const auto* info = reinterpret_cast<HELPINFO*>(lParam);
        // For menu items the handle is not a window, so it must not be used to look up a control.
        if (info && info->iContextType == HELPINFO_WINDOW)
            DispatchToControl(NormaliseHandle(static_cast<HWND>(info->hItemHandle)), window, kCommandHelp, 0, 0, 1);
        return 1;
    }
    case WM_CONTEXTMENU:
        DispatchToControl(NormaliseHandle(reinterpret_cast<HWND>(wParam)), window, kCommandContextMenu, 0, 0, 1);
        return 1;
    case WM_COMMAND:
        // A high word of zero means a button click or a menu command. A notice such as EN_CHANGE
        // from control 402 carries 0x0300 there and is dropped. In these calls the last argument
        // is 0 for a control id and 1 for a window handle.
        if (wParam < 0x10000)
            DispatchToControl(reinterpret_cast<const void*>(wParam), window, kCommandClick, 0, 0, 0);
        return 1;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam itself, so 0xF063 must still match SC_CLOSE,
        // 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            EndDialog(window, IDOK);
            return 1;
        }
        // Zero leaves the other system commands, such as moving, to the default dialog handling.
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        DispatchToControl(NormaliseHandle(reinterpret_cast<HWND>(lParam)), window,
                          message == WM_HSCROLL ? kCommandHScroll : kCommandVScroll, static_cast<int>(wParam),
                          lParam, 1);
        return 1;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        SetBkColor(dc, colors_.face);
        UnrealizeObject(colors_.faceBrush);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
        // Windows paints with this brush but does not free it, so the dialog can return the same
        // one again.
        return reinterpret_cast<LRESULT>(colors_.faceBrush);
    }
    default:
        return 0;
    }
}

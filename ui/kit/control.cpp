// The control base: registration with the owner, subclassing, per-control message handling,
// context help, the partner rule and the owner's commands.
#include "ui/kit/control.h"

#include "ui/kit/dialog_base.h"
#include "ui/kit/monitor_client.h"

// Gives an item control its behaviour under an owning dialog. Init registers the control with the
// owner, Attach puts its text on the window, and Subclass swaps the window's procedure while
// remembering the old one. From then on input arrives by two paths: window messages through
// SubclassProc, which calls the On hooks, and owner commands through Command. Changes go back to
// the owner through NotifyChanged and NotifyModified, while a partner object is shown or hidden to
// match this control's state.
CControl::CControl() = default;

void CControl::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                    int visible, int enabled)
{
    CWndObject::Init(page, keyId, itemId, textId, visible, enabled);
    owner_ = owner;
    if (owner_)
        owner_->RegisterControl(this);
    // Init clears the partner and its mode, so SetPartner and SetPartnerMode have to come after
    // it.
    partner_ = nullptr;
    helpId_ = helpId;
    partnerMode_ = 0;
    userFlag_ = 1;
}

void CControl::Attach()
{
    CWndObject::Attach();
    // A text id given before the window existed was only stored; setting it again now loads the
    // string into the window. Id 0 leaves the window's own caption.
    SetTextId(GetTextId());
}

void CControl::SetVisible(int flag)
{
    CWndObject::SetVisible(flag);
    ApplyPartnerRule();
}

void CControl::SetEnabled(int flag)
{
    CWndObject::SetEnabled(flag);
    ApplyPartnerRule();
}

// In mode 0 the partner is active while this control is disabled, in mode 1 while it is enabled;
// another mode keeps it inactive. A hidden or unattached control also makes it inactive. Example:
// mode 0, shown, attached and disabled gives a partner that is shown and enabled. A partner that
// is itself a CControl then applies its own rule, so a chain of partners must not lead back to its
// start.
void CControl::ApplyPartnerRule()
{
    if (!partner_)
        return;
    const bool active = IsVisible() && Attached() &&
                        ((partnerMode_ == 1 && IsEnabled()) || (partnerMode_ == 0 && !IsEnabled()));
    partner_->SetVisible(active ? 1 : 0);
    partner_->SetEnabled(active ? 1 : 0);
}

void CControl::Subclass()
{
    if (!Attached() || !owner_)
        return;
    WNDPROC previous = nullptr;
    // A second object on the same window takes the recorded procedure. Swapping again would return
    // the subclass procedure itself as the previous one, and CallPrevious would then call back
    // into it without end.
    if (owner_->FindSubclass(window_, &previous)) {
        previousProc_ = previous;
        return;
    }
    previousProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc_)));
    owner_->AddSubclass(window_, previousProc_);
}

LRESULT CControl::CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return previousProc_ ? CallWindowProcW(previousProc_, window, message, wParam, lParam) : 0;
}

// The hooks run before the window's previous procedure, so they see the window as it was before
// the message took effect. They cannot stop a message: each one is passed on afterwards.
LRESULT CControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message & 0xFFFF) {
    case WM_SETFOCUS:
        OnSetFocus();
        OnMouseMove();
        break;
    case WM_KILLFOCUS:
        OnKillFocus();
        break;
    case WM_PAINT:
        OnPaint();
        break;
    case WM_MOUSEMOVE:
        OnMouseMove();
        break;
    case WM_KEYDOWN:
        // GetKeyState is negative while the key is down, so Tab with Shift gives OnTab(0) and Tab
        // alone OnTab(1).
        if (wParam == VK_TAB)
            OnTab(GetKeyState(VK_SHIFT) < 0 ? 0 : 1);
        else if (wParam == VK_F1 && owner_ && owner_->GetUILevel() == 310)
            OnHelp(HELP_CONTEXTPOPUP);
        break;
    case WM_RBUTTONDOWN:
        // The argument tells the clicks apart: 0 for the right button, 1 for the owner's click
        // command.
        OnClick(0);
        if (owner_ && owner_->GetUILevel() == 310)
            ShowContextHelp(HELP_CONTEXTPOPUP);
        break;
    default:
        break;
    }
    return CallPrevious(window, message, wParam, lParam);
}

// The meaning of second depends on the code: a DRAWITEMSTRUCT pointer for drawing, a BINDREC
// pointer for binding. The scroll codes have no case here and fall to the default.
int CControl::Command(HWND, short code, int, LPARAM second)
{
    switch (code) {
    case kCommandHelp:
        OnHelp(HELP_WM_HELP);
        break;
    case kCommandContextMenu:
        ShowContextHelp(HELP_CONTEXTMENU);
        break;
    case kCommandDrawItem:
        OnDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(second));
        break;
    case kCommandReset:
        ResetToDefault();
        break;
    case kCommandRefresh:
        Refresh();
        NotifyChanged();
        break;
    case kCommandBind:
        Bind(reinterpret_cast<const BINDREC*>(second));
        break;
    case kCommandReadBack:
        ReadWindowState();
        break;
    case kCommandClick:
        // The hook runs before the owner is told, so an owner that reads the control on the
        // notification gets the state after the click.
        OnClick(1);
        NotifyChanged();
        break;
    default:
        break;
    }
    return 0;
}

void CControl::NotifyChanged()
{
    if (owner_)
        owner_->OnControlChanged(GetItemId());
}

void CControl::NotifyModified()
{
    if (owner_)
        owner_->OnControlModified();
}

void CControl::OnMouseMove() {}

void CControl::ShowContextHelp(int helpCommand)
{
    // Help ids 500 to 680 inclusive open help; an id of 0 therefore means the control has none.
    if (!Attached() || helpId_ < 500 || helpId_ > 680 || !owner_)
        return;
    if (CMonitorClient* monitor = owner_->GetMonitorClient())
        monitor->ShowContextHelp(window_, static_cast<WORD>(GetItemId()), static_cast<WORD>(helpId_),
                                 static_cast<SHORT>(helpCommand));
}

void CControl::Refresh() { ReadWindowState(); }

void CControl::SetTextId(short textId)
{
    if (textId == 0)
        return;
    StoreTextId(textId);
    if (!Attached() || !owner_)
        return;
    if (CMonitorClient* monitor = owner_->GetMonitorClient())
        SetWindowTextW(window_, monitor->LoadString(static_cast<WORD>(textId), nullptr, 512));
}

void CControl::OnSetFocus() {}
void CControl::OnKillFocus() {}
void CControl::OnClick(int) {}
void CControl::OnTab(int) {}
void CControl::OnPaint() {}
void CControl::OnDrawItem(DRAWITEMSTRUCT*) {}
void CControl::OnHelp(int helpCommand) { ShowContextHelp(helpCommand); }
void CControl::SetValue(int) {}
int CControl::GetValue() { return 0; }
void CControl::SetDefault(int) {}
int CControl::GetDefault() { return 0; }
void CControl::ResetToDefault() {}
void CControl::SetPartner(CWndObject* partner) { partner_ = partner; }
// The rule is not run here; a new mode takes effect at the next SetVisible or SetEnabled.
void CControl::SetPartnerMode(int mode) { partnerMode_ = mode; }
int CControl::GetPartnerMode() { return partnerMode_; }
void CControl::SetUserFlag(int flag) { userFlag_ = flag; }
int CControl::GetUserFlag() { return userFlag_; }

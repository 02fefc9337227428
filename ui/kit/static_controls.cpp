// Static texts: help and mouse moves on a label reach the control it labels.
#include "ui/kit/static_controls.h"

#include "ui/kit/radio_group.h"

void CStaticControl::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                          int visible, int enabled, CControl* target)
{
    CControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    // The target may be null, and then mouse moves and help requests on the label go nowhere.
    target_ = target;
}

int CStaticControl::SetTarget(CControl* target)
{
    target_ = target;
    return 1;
}

CControl* CStaticControl::GetTarget() { return target_; }

void CStaticControl::UpdateDisplay()
{
    if (!Attached())
        return;
    CWndObject::UpdateDisplay();
    // Sets the current text id again, so the label's text is applied afresh with the update.
    SetTextId(GetTextId());
}

LRESULT CStaticControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A plain static answers HTTRANSPARENT, which passes the mouse to the window beneath. Claiming
    // the client area brings mouse messages here, and CClickStatic needs them for its clicks.
    if (message == WM_NCHITTEST)
        return HTCLIENT;
    return CControl::SubclassProc(window, message, wParam, lParam);
}

void CStaticControl::OnMouseMove()
{
    if (Attached() && target_)
        target_->OnMouseMove();
}

void CStaticControl::ShowContextHelp(int helpCommand)
{
    if (Attached() && target_)
        target_->ShowContextHelp(helpCommand);
}

// A label's value is its text id, narrowed to short, so GetValue returns an id and not a state.
void CStaticControl::SetValue(int value) { StoreTextId(static_cast<short>(value)); }
int CStaticControl::GetValue() { return GetTextId(); }

// Goes straight to the previous procedure and skips the hit test answer of CStaticControl. A group
// box that claimed its client area could take clicks meant for the buttons inside it.
LRESULT CGroupControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETFOCUS)
        OnSetFocus();
    else if (message == WM_KILLFOCUS)
        OnKillFocus();
    return CallPrevious(window, message, wParam, lParam);
}

void CClickStatic::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                        int visible, int enabled, CControl* target, CWndObject* linked)
{
    CStaticControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, target);
    linked_ = linked;
}

void CClickStatic::OnClicked()
{
    if (linked_)
        linked_->UpdateDisplay();
}

LRESULT CClickStatic::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The linked object updates on the press, and the message then continues to the base class.
    if (message == WM_LBUTTONDOWN)
        OnClicked();
    return CStaticControl::SubclassProc(window, message, wParam, lParam);
}

void CPartnerStatic::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                          int visible, int enabled, CControl* target)
{
    CStaticControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, target);
    // The cast crosses to an unrelated base, so a null target or one that is no CStaticUser gives
    // null and is skipped.
    if (auto* user = dynamic_cast<CStaticUser*>(target))
        user->SetPartnerStatic(this);
}

void CGroupStatic::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                        int visible, int enabled, CRadioGroupList* group)
{
    // Passes no target, so this label forwards nothing; the group handles it as a list member
    // instead.
    CStaticControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, nullptr);
    if (group)
        group->AddListMember(this);
}

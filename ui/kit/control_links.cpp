// Control links and focus links.
#include "ui/kit/control_links.h"

#include "ui/kit/numeric_controls.h"

namespace {

// Whether the window is a check box, which a click ticks or clears (a radio button is only ever
// selected by a click).
bool IsCheckBox(HWND window)
{
    const DWORD type = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

} // namespace

CControlLink::~CControlLink()
{
    first_ = nullptr;
    second_ = nullptr;
}

void CControlLink::SetFirst(CControl* control) { first_ = control; }
void CControlLink::SetSecond(CControl* control) { second_ = control; }

void CControlLink::CopyToSecond(CControl* from)
{
    if (!second_ || !from)
        return;
    second_->SetValue(from->GetValue());
    second_->UpdateDisplay();
}

void CControlLink::CopyToFirst(CControl* from)
{
    if (!first_ || !from)
        return;
    first_->SetValue(from->GetValue());
    first_->UpdateDisplay();
}

void CControlLink::CopyFromFirst(CControl* to)
{
    if (!first_)
        return;
    if (auto* edit = dynamic_cast<CRangeNumEdit*>(first_))
        edit->ReadAndNotify(0);
    else
        first_->ReadWindowState();
    if (to)
        to->SetValue(first_->GetValue());
}

void CControlLink::SetEnabled(int enabled)
{
    if (!first_ || !second_)
        return;
    first_->SetEnabled(enabled);
    second_->SetEnabled(enabled);
}

int CControlLink::GetFirstValue() { return first_ ? first_->GetValue() : 0; }

void CFocusLink::SetSecond(CControl* control) { second_ = control; }
void CFocusLink::SetFirst(CControl* control) { first_ = control; }

void CFocusLink::ForwardSetFocus()
{
    if (second_)
        second_->OnSetFocus();
}

void CFocusLink::ForwardKillFocus()
{
    if (second_)
        second_->OnKillFocus();
}

void CFocusLink::ClickFirst()
{
    if (!first_)
        return;
    // The words stand for the box: a click on them ticks or clears a check box as a click on
    // its own caption does, before the box reads its state back from its window.
    if (const HWND box = first_->GetHwnd(); box && IsWindowEnabled(box) && IsCheckBox(box)) {
        const bool ticked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
        SendMessageW(box, BM_SETCHECK, ticked ? BST_UNCHECKED : BST_CHECKED, 0);
    }
    first_->OnClick(1);
    first_->OnSetFocus();
}

void CFocusLink::ForwardEnable(int enabled)
{
    if (second_)
        second_->SetEnabled(enabled);
}

void CFocusLink::ForwardShow(int visible)
{
    if (second_)
        second_->SetVisible(visible);
}

// Radio groups: one selected member, a default member, and the variants of the settings sheet.
#include "ui/kit/radio_group.h"

#include "ui/kit/dialog_base.h"

namespace {

// Tracks the chosen member of a radio group in selected_ and switches the old member off when a
// new one is clicked. Clicks arrive at OnMemberClicked, while UpdateFromMembers rebuilds selected_
// from the members' own values and repairs a group with none or several set. The subclasses extend
// those steps: one enables the control linked to the chosen member, the other adjusts a second
// list of controls and a picture to the choice. Members have to be added before UpdateFromMembers
// can find a selection.
void Repaint(CControl* control)
{
    if (control)
        control->UpdateDisplay();
}

} // namespace

void CRadioGroup::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                       int visible, int enabled, CControl* target)
{
    CStaticControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, target);
    selected_ = nullptr;
}

void CRadioGroup::OnSetFocus()
{
    if (!selected_)
        return;
    if (HWND window = selected_->GetHwnd())
        ::SetFocus(window);
    Repaint(selected_);
}

void CRadioGroup::AddMember(CControl* member) { members_.AddMember(member); }
int CRadioGroup::HasMember(CControl* member) { return members_.HasMember(member); }
void CRadioGroup::OnMemberAttached(CControl*) {}

void CRadioGroup::SelectById(short itemId)
{
    CControl* member = FindMemberById(itemId);
    if (!member)
        return;
    // Goes through the virtual click handler, so a subclass applies its side effects as for a real
    // click.
    OnMemberClicked(member);
    member->UpdateDisplay();
}

void CRadioGroup::OnMemberClicked(CControl* member)
{
    if (selected_)
        selected_->SetUserFlag(selected_ == member ? 0 : 1);
    // Clicking the selected member again stops here, so a click can't switch it off.
    if (!member || !members_.HasMember(member) || !member->IsEnabled() || member == selected_)
        return;
    bool changed = false;
    // The old member goes off before the new one goes on, and changed gathers both steps so that
    // this method notifies once.
    if (selected_ && selected_->GetValue() == 1) {
        selected_->SetModified(1);
        selected_->SetValue(0);
        Repaint(selected_);
        changed = true;
    }
    if (member->GetValue() == 0) {
        member->SetModified(1);
        member->SetValue(1);
        if (member->GetHwnd() && member->IsVisible()) {
            SendMessageW(member->GetHwnd(), BM_SETCHECK, BST_CHECKED, 0);
            InvalidateRect(member->GetHwnd(), nullptr, TRUE);
        }
        changed = true;
    }
    // Set before NotifyModified, so a listener that calls GetSelected gets the new member.
    selected_ = member;
    if (changed)
        NotifyModified();
}

// Makes the group consistent without marking members modified or notifying. With values 0, 1, 1
// the second member is selected and the third is set to 0; defaults are handled the same way. If
// none is set, the first member takes the role, and an empty group keeps selected_ null.
void CRadioGroup::UpdateFromMembers()
{
    selected_ = nullptr;
    CControl* firstDefault = nullptr;
    for (CControl* member = members_.FirstMember(); member; member = members_.NextMember(member)) {
        if (member->GetDefault() == 1) {
            if (!firstDefault)
                firstDefault = member;
            else
                member->SetDefault(0);
        }
        if (member->GetValue() == 1) {
            if (!selected_)
                selected_ = member;
            else
                member->SetValue(0);
        }
        Repaint(member);
    }
    CControl* first = members_.FirstMember();
    if (!first)
        return;
    if (!firstDefault)
        first->SetDefault(1);
    if (!selected_) {
        selected_ = first;
        first->SetValue(1);
        Repaint(first);
    }
}

CControl* CRadioGroup::GetSelected() { return selected_; }

void CRadioGroup::EnableAllMembers()
{
    for (CControl* member = members_.FirstMember(); member; member = members_.NextMember(member))
        if (!member->IsEnabled())
            member->SetEnabled(1);
}

void CRadioGroup::RepaintDisabledMembers()
{
    for (CControl* member = members_.FirstMember(); member; member = members_.NextMember(member))
        if (!member->IsEnabled())
            member->UpdateDisplay();
}

// Expects the member's value to be 1 already; it moves selected_ and notifies but changes no
// values.
void CRadioGroup::Select(CControl* member)
{
    if (!member || member->GetValue() != 1 || member == selected_)
        return;
    if (selected_)
        selected_->SetModified(1);
    selected_ = member;
    NotifyModified();
}

void CRadioGroup::DisableById(short itemId) { DisableMember(FindMemberById(itemId)); }

void CRadioGroup::DisableMember(CControl* member)
{
    if (!member || !member->IsEnabled())
        return;
    member->SetEnabled(0);
    const bool wasSelected = member->GetValue() == 1;
    if (wasSelected) {
        member->SetModified(1);
        member->SetValue(0);
    }
    Repaint(member);
    // Sent last, when value and display are up to date; disabling a member whose value isn't 1
    // sends nothing from here.
    if (wasSelected)
        NotifyModified();
}

void CRadioGroup::EnableById(short itemId) { EnableMember(FindMemberById(itemId)); }

void CRadioGroup::EnableMember(CControl* member)
{
    if (member && !member->IsEnabled())
        member->SetEnabled(1);
}

CControl* CRadioGroup::FindMemberById(short itemId)
{
    for (CControl* member = members_.FirstMember(); member; member = members_.NextMember(member))
        if (member->IsItemId(itemId))
            return member;
    return nullptr;
}

void CRadioGroupEx::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                         int visible, int enabled, CControl* target, CGroupClient* const* first,
                         CGroupClient* const* second, CGroupClient* const* third)
{
    CRadioGroup::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, target);
    if (!first || !second || !third || !owner)
        return;
    // The three arrays need one entry for each page of the owner; null entries are skipped.
    for (int i = 0; i < owner->GetPageCount(); ++i)
        for (CGroupClient* const* array : {first, second, third})
            if (array[i])
                array[i]->SetRadioGroup(this);
}

void CRadioGroupEx::OnMemberClicked(CControl* member)
{
    // Must run before the base call, which moves selected_ to the new member. The casts give null
    // for a null pointer or another type, so such members are passed over.
    if (member != selected_) {
        if (auto* old = dynamic_cast<CLinkedMember*>(selected_); old && old->GetLinkedControl())
            old->GetLinkedControl()->SetEnabled(0);
        if (auto* chosen = dynamic_cast<CLinkedMember*>(member); chosen && chosen->GetLinkedControl())
            chosen->GetLinkedControl()->SetEnabled(1);
    }
    CRadioGroup::OnMemberClicked(member);
}

void CRadioGroupList::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                           int visible, int enabled, CControl* target, CColorPartner* partner)
{
    CRadioGroup::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, target);
    partner_ = partner;
    // SetLinkedControl has to come after Init, which clears the link here.
    linked_ = nullptr;
    notify_ = 0;
}

void CRadioGroupList::AddListMember(CControl* member) { listMembers_.AddMember(member); }
void CRadioGroupList::SetLinkedControl(CControl* control) { linked_ = control; }

void CRadioGroupList::ShowListMembers(int visible, int enabled)
{
    for (CControl* member = listMembers_.FirstMember(); member; member = listMembers_.NextMember(member)) {
        member->SetVisible(visible);
        member->SetEnabled(enabled);
        member->UpdateDisplay();
    }
}

CControl* CRadioGroupList::FindListMember(short keyId)
{
    for (CControl* member = listMembers_.FirstMember(); member; member = listMembers_.NextMember(member))
        if (member->IsKeyId(keyId))
            return member;
    return nullptr;
}

void CRadioGroupList::OnSelectionChanged(CControl* member)
{
    if (!member)
        return;
    // Looked up by key id, while the switch below goes by item id; one that isn't found stays null
    // and is skipped.
    CControl* sliders[] = {FindListMember(9300), FindListMember(9301), FindListMember(9302)};
    switch (member->GetItemId()) {
    case 4312:
        // The values are set before ShowListMembers, whose UpdateDisplay calls come after them; in
        // this case the controls stay visible but disabled.
        for (CControl* slider : sliders)
            if (slider)
                slider->SetValue(4);
        ShowListMembers(1, 0);
        if (linked_) {
            linked_->SetEnabled(1);
            linked_->UpdateDisplay();
        }
        if (partner_) {
            partner_->UpdateColorSliders();
            // A linked value of 0 picks the gray picture; another value, or no linked control,
            // picks the sixteen-color one.
            if (linked_ && linked_->GetValue() == 0)
                partner_->ShowGrayPicture();
            else
                partner_->ShowSixteenColorPicture();
        }
        break;
    case 4313:
        ShowListMembers(1, 1);
        if (linked_) {
            linked_->SetValue(0);
            linked_->SetEnabled(0);
            linked_->UpdateDisplay();
        }
        if (partner_)
            partner_->ShowSepiaPicture();
        break;
    default:
        ShowListMembers(1, 1);
        if (linked_) {
            linked_->SetValue(0);
            linked_->SetEnabled(1);
            linked_->UpdateDisplay();
        }
        if (partner_)
            partner_->ShowColorPicture();
        break;
    }
}

void CRadioGroupList::OnMemberClicked(CControl* member)
{
    CRadioGroup::OnMemberClicked(member);
    // Runs after the base call has settled selected_, and also after a refused click, when it
    // applies the current choice again.
    OnSelectionChanged(selected_);
}

void CRadioGroupList::UpdateFromMembers()
{
    CRadioGroup::UpdateFromMembers();
    if (notify_ == 1)
        OnSelectionChanged(selected_);
}

void CRadioGroupList::Select(CControl* member)
{
    CRadioGroup::Select(member);
    // The base call returns early for a member that is already selected, so with notify_ at 1 this
    // applies the settings for it again.
    if (notify_ == 1 && member && member->GetValue() == 1) {
        selected_ = member;
        OnSelectionChanged(selected_);
    }
}

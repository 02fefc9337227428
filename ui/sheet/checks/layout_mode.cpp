/*
 * Switches the sheet between two mode boxes and the pair of collation and paired pages, so that
 * one side is offered while the other is disabled. A click on the mode check swaps the sides
 * directly. A layout change goes through the radio group, which compares the layout with the one
 * it remembers and either reapplies the mode or resets it. The click handler and the reset share
 * the toggle flag, which must agree with the mode check's value.
 */
#include "ui/sheet/checks/layout_mode.h"

#include "ui/driverui/util/ui_util.h"
#include "ui/sheet/layout/moving_radio_group.h"

namespace {

void ClearControl(CControl* control)
{
    control->SetValue(0);
    control->UpdateDisplay();
}

} // namespace

void CSheetCheckBox::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                          int visible, int enabled, CRadioGroup* group, short imageId)
{
    CCheckBox::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, group);
    imageId_ = imageId;
}

void CSheetCheckBox::OnLayoutChanged(WORD layoutId, int phase) { ApplyLayoutRule(this, layoutId, phase); }

void CSheetCheck10::SetControls(CControl* firstBox, CControl* secondBox, CControl* collate, CControl* pairedPages)
{
    firstBox_ = firstBox;
    secondBox_ = secondBox;
    collate_ = collate;
    pairedPages_ = pairedPages;
}

void CSheetCheck10::OnClick(int activate)
{
    CSheetCheck::OnClick(activate);
    if (activate != 1 || !firstBox_ || !secondBox_ || !collate_ || !pairedPages_)
        return;
    // The toggle flag, not the check's value, picks the side: 0 gives modes 1, and the next click
    // gives 0 again. Code that clears the check must therefore zero the flag too, as ResetMode
    // does, or the next click goes the wrong way.
    const int modes = toggle_ ? 0 : 1;
    firstBox_->SetEnabled(modes);
    secondBox_->SetEnabled(modes);
    // Entering the modes starts at the first box, and the two checks being replaced are cleared
    // before they are disabled, so neither keeps a hidden effect.
    if (modes) {
        firstBox_->SetValue(1);
        firstBox_->UpdateDisplay();
        ClearControl(collate_);
        ClearControl(pairedPages_);
    }
    collate_->SetEnabled(modes ? 0 : 1);
    pairedPages_->SetEnabled(modes ? 0 : 1);
    toggle_ = modes;
}

void CSheetCheck10::OnLayoutChanged(WORD layoutId, int phase) { ApplyLayoutRule(this, layoutId, phase); }

void CSheetRadioGroup::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                            int visible, int enabled, CControl* target, CMovingRadioGroup* layoutGroup)
{
    CRadioGroup::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, target);
    layoutGroup_ = layoutGroup;
    if (layoutGroup_)
        layoutGroup_->AddRadioGroup(this);
}

void CSheetRadioGroup::OnLayoutChanged(WORD layoutId, int phase)
{
    ApplyLayoutRule(this, layoutId, phase);
    PassToMembers(layoutId, phase);
}

void CSheetRadioGroup::PassToMembers(WORD layoutId, int phase)
{
    // Members are held as CControl, so the cast finds those that also follow layouts; the others
    // are skipped.
    for (CControl* member = members_.FirstMember(); member; member = members_.NextMember(member))
        if (auto* follower = dynamic_cast<CLayoutMember*>(member))
            follower->OnLayoutChanged(layoutId, phase);
}

void CLayoutRadioGroup::SetControls(CControl* firstBox, CControl* secondBox, CSheetCheck10* modeCheck,
                                    CControl* collate, CControl* pairedPages)
{
    firstBox_ = firstBox;
    secondBox_ = secondBox;
    modeCheck_ = modeCheck;
    collate_ = collate;
    pairedPages_ = pairedPages;
    // Makes the next layout call record its layout, so the first one counts as unchanged and does
    // not reset the loaded mode.
    recordNext_ = true;
}

// A full change calls this twice: phase 2 finds a new layout and resets the modes, phase 1
// records it and finds it again.
void CLayoutRadioGroup::OnLayoutChanged(WORD layoutId, int phase)
{
    CSheetRadioGroup::OnLayoutChanged(layoutId, phase);
    PassToMembers(layoutId, phase);
    // With 3461 remembered, a call for 3462 differs and resets; the reset sets recordNext_, so the
    // following call stores 3462 here and then takes the KeepMode branch.
    if (recordNext_) {
        remembered_ = layoutId;
        recordNext_ = false;
    }
    if (!firstBox_ || !secondBox_ || !modeCheck_ || !collate_ || !pairedPages_)
        return;
    if (layoutId == remembered_)
        KeepMode();
    else
        ResetMode();
    // The two-sided layout offers both modes whatever the mode check says.
    if (layoutId == kTwoSidedLayout) {
        // Has to follow KeepMode and ResetMode, since both can disable the boxes.
        firstBox_->SetEnabled(1);
        secondBox_->SetEnabled(1);
    }
}

void CLayoutRadioGroup::KeepMode()
{
    // Only the value 1 counts as on. When it is off, the boxes are disabled and collation and
    // paired pages are left as they are.
    const int modes = modeCheck_->GetValue() == 1 ? 1 : 0;
    firstBox_->SetEnabled(modes);
    secondBox_->SetEnabled(modes);
    if (!modes)
        return;
    ClearControl(collate_);
    ClearControl(pairedPages_);
    collate_->SetEnabled(0);
    pairedPages_->SetEnabled(0);
}

void CLayoutRadioGroup::ResetMode()
{
    ClearControl(modeCheck_);
    // Goes with clearing the check, so that the next click enters the modes again.
    modeCheck_->SetToggle(0);
    firstBox_->SetValue(1);
    secondBox_->SetValue(0);
    firstBox_->UpdateDisplay();
    secondBox_->UpdateDisplay();
    firstBox_->SetEnabled(0);
    secondBox_->SetEnabled(0);
    collate_->SetEnabled(1);
    pairedPages_->SetEnabled(1);
    UpdateFromMembers();
    recordNext_ = true;
}

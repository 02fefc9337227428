/*
 * Makes layout-area controls and radio-group partners follow a layout change or a selection. A
 * layout call applies the shared layout rule first and, for gated controls, the gating check
 * second, so the check has the last word on enabling. The radio groups let their base class settle
 * the selection and then set the partner from it. Partners are raw pointers wired up by setters,
 * and a null one is skipped.
 */
#include "ui/sheet/checks/layout_controls.h"

#include "ui/driverui/devmode/settings_image.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/dialog_base.h"
#include "ui/sheet/choices/paper_type_choice.h"
#include "ui/sheet/layout/layout_group.h"
#include "ui/sheet/layout/moving_radio_group.h"

namespace {

constexpr short kManualColour = 3613;
constexpr short kSecondOption = 4502;
constexpr short kThirdOption = 4503;
constexpr DWORD kColourLevelMask = 0xF;
constexpr DWORD kAutomaticColourLevel = 2;

} // namespace

void CLayoutGated::ApplyGate(CControl& self, WORD layoutId, int phase)
{
    ApplyLayoutRule(&self, layoutId, phase);
    Gate(self);
}

void CLayoutGated::Gate(CControl& self)
{
    // Without a gating check the state left by the layout rule stands; with one, value 0 enables
    // and any other value disables.
    if (gate_)
        self.SetEnabled(gate_->GetValue() == 0 ? 1 : 0);
}

void CSheetPartnerStatic::OnLayoutChanged(WORD layoutId, int phase) { ApplyLayoutRule(this, layoutId, phase); }

void CLayoutNumEdit::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                          int visible, int enabled, short minimum, short maximum, short stepped, CControlLink* link,
                          CMovingRadioGroup* layoutGroup)
{
    CRangeNumEdit::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, minimum, maximum, stepped, link);
    if (layoutGroup)
        layoutGroup->AddNumEdit(this);
}

void CLayoutScroll::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                         int visible, int enabled, short minimum, short maximum, short lineStep, short stepped,
                         CControlLink* link, CMovingRadioGroup* layoutGroup)
{
    CRangeScroll::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, minimum, maximum, lineStep,
                       stepped, link);
    if (layoutGroup)
        layoutGroup->AddScroll(this);
}

void CLayoutScroll::OnLayoutChanged(WORD layoutId, int phase)
{
    ApplyLayoutRule(this, layoutId, phase);
    // The label hears of the layout through its scroll, but is gated by the check set on the label
    // itself.
    if (label_)
        label_->OnLayoutChanged(layoutId, phase);
    Gate(*this);
}

void CSheetRadioGroup2::OnMemberClicked(CControl* member)
{
    CRadioGroup::OnMemberClicked(member);
    UpdatePartners();
}

void CSheetRadioGroup2::Select(CControl* member)
{
    CRadioGroup::Select(member);
    UpdatePartners();
}

// The media choices with a window decide from the quality whether their partner is offered;
// the option check follows the quality itself.
void CSheetRadioGroup2::UpdatePartners()
{
    // A key that yields no control, or one of another type, casts to null and is passed over.
    for (short key : {9053, 9060, 9059, 9563})
        if (auto* media = coordinator_ ? dynamic_cast<CPaperTypeChoice*>(coordinator_->FindMember(key)) : nullptr)
            media->UpdatePartners();
    CControl* selected = GetSelected();
    if (!option_ || !selected)
        return;
    // Item 3335 ticks the check, 3336 clears it but leaves it open to the user, and 3337 clears
    // and disables it, so no tick stays on a disabled check.
    switch (selected->GetItemId()) {
    case 3335:
        option_->SetValue(1);
        option_->SetEnabled(1);
        break;
    case 3336:
        option_->SetValue(0);
        option_->SetEnabled(1);
        break;
    case 3337:
        option_->SetValue(0);
        option_->SetEnabled(0);
        break;
    default:
        return;
    }
    option_->UpdateDisplay();
}

void CSelectionRadioGroup::OnMemberClicked(CControl* member)
{
    CRadioGroup::OnMemberClicked(member);
    OnSelection(GetSelected());
}

void CSelectionRadioGroup::Select(CControl* member)
{
    CRadioGroup::Select(member);
    // A member that ends up unchecked must not drive the partner, which belongs to the member that
    // is selected.
    if (member && member->GetValue())
        OnSelection(member);
}

void CSelectionRadioGroup::UpdateFromMembers()
{
    CRadioGroup::UpdateFromMembers();
    // The selection may be null here, so each OnSelection has to accept null.
    OnSelection(GetSelected());
}

void CSheetRadioGroup3::OnSelection(CControl* member)
{
    if (!member)
        return;
    const bool manual = member->GetItemId() == kManualColour;
    if (button_)
        button_->SetEnabled(manual ? 1 : 0);
    if (!manual && owner_ && owner_->GetSettings()) {
        DWORD& levels = owner_->GetSettings()->priv.pdmLevels;
        // Replaces just the low four bits: 0x35 becomes 0x32. This also happens when members are
        // loaded, not only on a click.
        levels = (levels & ~kColourLevelMask) | kAutomaticColourLevel;
    }
}

void COptionRadioGroup::OnSelection(CControl* member)
{
    if (!member || !check_)
        return;
    const short item = member->GetItemId();
    // Sets the enabled state alone; the check's value is not touched.
    check_->SetEnabled(item == kSecondOption || item == kThirdOption ? 1 : 0);
}

void COptionCheck::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                        int visible, int enabled, COptionRadioGroup* group)
{
    CCheckButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    if (group)
        group->SetButton(this);
}

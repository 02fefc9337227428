/*
 * Implements the sheet's check boxes and the effect each has on its partners. On a click the base
 * class runs first and partners are then set from the check's value, mostly only when activate is
 * 1. On a layout change the shared layout rule comes first, and a check may then clear, disable or
 * re-enable on top of it, so that order must stay. Partners are wired by setters after Init, and
 * some setters also register the check with its partner, so a gate and its dependent know each
 * other.
 */
#include "ui/sheet/checks/sheet_checks.h"

#include "ui/driverui/util/ui_util.h"
#include "ui/sheet/checks/layout_controls.h"
#include "ui/sheet/choices/paper_choice.h"
#include "ui/sheet/choices/paper_type_choice.h"
#include "ui/sheet/layout/layout_group.h"
#include "ui/sheet/layout/moving_radio_group.h"
#include "ui/sheet/settings_sheet.h"

namespace {

constexpr WORD kFittedLayout = 3462;
constexpr WORD kPosterLayout = 3464;
constexpr WORD kBookletLayout = 3465;
constexpr WORD kBannerLayout = 3468;

} // namespace

bool IsClassOf(CDialogBase* owner, int printerClass, int variant)
{
    // A missing owner belongs to no class, so the question is never passed on with null.
    return owner && IsPrinterClass(owner, printerClass, variant) != 0;
}

void CSheetCheck::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                       int visible, int enabled, CLayoutMember* linked, CMovingRadioGroup* layoutGroup)
{
    CCheckButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    linked_ = linked;
    layoutGroup_ = layoutGroup;
    if (layoutGroup_)
        layoutGroup_->AddCheck(this);
}

void CSheetCheck::OnLayoutChanged(WORD layoutId, int phase)
{
    ApplyLayoutRule(this, layoutId, phase);
    // The linked member gets the call after this check, so it can already rely on the check's new
    // state.
    if (linked_)
        linked_->OnLayoutChanged(layoutId, phase);
}

void CSheetCheck::Clear()
{
    SetValue(0);
    UpdateDisplay();
}

void CSheetCheck3::InitWithLink(CDialogBase* owner, short keyId, short itemId, short helpId,
                                CMovingRadioGroup* layoutGroup, CFocusLink* link)
{
    CSheetCheck::Init(owner, -1, keyId, itemId, 0, helpId, 1, 1, nullptr, layoutGroup);
    link_ = link;
    // Puts this check at the head of the link, which then receives its focus and enable changes;
    // with no link the check works alone.
    if (link_)
        link_->SetFirst(this);
}

void CSheetCheck3::OnClick(int activate)
{
    CSheetCheck::OnClick(activate);
    if (activate == 1 && link_)
        link_->ForwardSetFocus();
}

void CSheetCheck3::OnSetFocus()
{
    CSheetCheck::OnSetFocus();
    UpdateDisplay();
    if (link_)
        link_->ForwardSetFocus();
}

void CSheetCheck3::OnKillFocus()
{
    CSheetCheck::OnKillFocus();
    UpdateDisplay();
    if (link_)
        link_->ForwardKillFocus();
}

void CSheetCheck3::SetEnabled(int flag)
{
    CSheetCheck::SetEnabled(flag);
    // The link gets the same flag, so what it leads to is not left enabled beside a disabled
    // check. The blocking rule in OnLayoutChanged relies on this too.
    if (link_)
        link_->ForwardEnable(flag);
}

void CSheetCheck3::OnLayoutChanged(WORD layoutId, int phase)
{
    CSheetCheck::OnLayoutChanged(layoutId, phase);
    if (phase != 2) {
        // These four layouts clear the check in any phase but 2. For others, phase 1 restores the
        // default: 3462 in phase 1 resets it, while in phase 0 the value stays.
        const bool single = layoutId == kPosterLayout || layoutId == kBookletLayout || layoutId == kTwoSidedLayout ||
                            layoutId == kBannerLayout;
        if (single)
            SetValue(0);
        else if (phase == 1)
            ResetToDefault();
        UpdateDisplay();
    }
    // Runs in phase 2 as well and after the layout rule, so a set blocking check disables this one
    // whatever the layout allows.
    if (blocking_)
        SetEnabled(blocking_->GetValue() == 0 ? 1 : 0);
}

void CSheetCheck4::SetPartners(CSheetStatic* label, CLayoutScroll* scroll, CLayoutNumEdit* edit,
                               CPaperSizeChoice* target, CSheetCheck16* fit)
{
    label_ = label;
    scroll_ = scroll;
    edit_ = edit;
    target_ = target;
    fit_ = fit;
    // The three types share only the CLayoutGated base, so they are cast to it to fit one list; a
    // null pointer stays null and is skipped. Once gated, they are enabled on layout changes only
    // while this check is clear.
    for (CLayoutGated* gated : {static_cast<CLayoutGated*>(label), static_cast<CLayoutGated*>(scroll),
                                static_cast<CLayoutGated*>(edit)})
        if (gated)
            gated->SetGatingCheck(this);
    if (fit_)
        fit_->SetSource(this);
}

// Checked disables edit, scroll and label and enables the target and the fit check; unchecked does
// the reverse. The partners are used without null tests, so callers ask HasPartners first.
void CSheetCheck4::ApplyRule(bool checked)
{
    edit_->SetEnabled(checked ? 0 : 1);
    scroll_->SetEnabled(checked ? 0 : 1);
    label_->SetEnabled(checked ? 0 : 1);
    target_->SetEnabled(checked ? 1 : 0);
    target_->SyncPartner(checked ? 1 : 0);
    fit_->SetEnabled(checked ? 1 : 0);
}

void CSheetCheck4::OnClick(int activate)
{
    CSheetCheck::OnClick(activate);
    if (activate == 1 && HasPartners())
        ApplyRule(GetValue() != 0);
}

void CSheetCheck4::OnLayoutChanged(WORD layoutId, int phase)
{
    CSheetCheck::OnLayoutChanged(layoutId, phase);
    // Only layout 3462 applies the full rule. Elsewhere the target's partner is synced to 0 and
    // the enabled states stay as the layout rule left them.
    if (layoutId == kFittedLayout) {
        if (HasPartners())
            ApplyRule(GetValue() != 0);
    } else if (target_) {
        target_->SyncPartner(0);
    }
}

void CSheetCheck5::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                        int visible, int enabled, CLayoutMember* linked, CMovingRadioGroup* layoutGroup)
{
    CSheetCheck::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, linked, layoutGroup);
    // Drops earlier partners, so SetPartners has to be called after Init.
    second_ = nullptr;
    media_ = nullptr;
}

void CSheetCheck5::SetPartners(CControl* second, CPaperTypeChoice* media)
{
    second_ = second;
    media_ = media;
}

// The partners follow the check's own state, not a count of its clicks: a layout that clears
// the check, or settings loaded into it, cannot leave them the wrong way round.
void CSheetCheck5::HoldBackPartners(bool on)
{
    // With no second control there is nothing to hold back, and the media filter is not reached
    // either.
    if (!second_)
        return;
    // Cleared in both directions: switching the check off makes the second control available again
    // but does not bring back its former value.
    second_->SetValue(0);
    second_->UpdateDisplay();
    second_->SetEnabled(on ? 0 : 1);
    if (media_)
        media_->FilterMedia(on ? 1 : 0);
}

void CSheetCheck5::OnClick(int activate)
{
    CSheetCheck::OnClick(activate);
    if (activate != 1)
        return;
    if (dependent_) {
        // The dependent starts clear after every click and can be ticked only while this check is
        // on.
        dependent_->SetValue(0);
        dependent_->SetEnabled(GetValue() != 0 ? 1 : 0);
        dependent_->UpdateDisplay();
    }
    HoldBackPartners(GetValue() != 0);
}

// Brings the check and its partners to the state a clearing click leaves. It needs both the
// dependent and the second control; if either is missing nothing changes, not even the check's own
// value.
void CSheetCheck5::Reset()
{
    if (!dependent_ || !second_)
        return;
    SetValue(0);
    // Setting the value does not run OnClick, so the filter has to be lifted here.
    if (media_)
        media_->FilterMedia(0);
    UpdateDisplay();
    dependent_->SetValue(0);
    dependent_->SetEnabled(0);
    dependent_->UpdateDisplay();
    second_->SetValue(0);
    second_->SetEnabled(1);
    second_->UpdateDisplay();
}

void CSheetCheck5::OnLayoutChanged(WORD layoutId, int phase)
{
    CSheetCheck::OnLayoutChanged(layoutId, phase);
    // Layouts 3464 and 3465 switch off a check that is on. The media filter is lifted by hand, or
    // the media would stay filtered for a check that is now clear.
    if ((layoutId == kPosterLayout || layoutId == kBookletLayout) && GetValue() != 0) {
        SetValue(0);
        if (media_)
            media_->FilterMedia(0);
        // Its binding goes with it, as a click clearing it takes it: one-sided has none.
        if (dependent_) {
            dependent_->SetValue(0);
            dependent_->UpdateDisplay();
        }
    }
    UpdateDisplay();
}

void CSheetCheck6::SetGate(CSheetCheck5* gate, CFocusLink* link)
{
    gate_ = gate;
    // Makes this check the gate's dependent, so a click on the gate clears it and enables it only
    // while the gate is on.
    if (gate_)
        gate_->SetDependent(this);
    link_ = link;
    if (link_)
        link_->SetFirst(this);
}

void CSheetCheck6::OnClick(int activate)
{
    CSheetCheck::OnClick(activate);
    if (activate == 1 && link_)
        link_->ForwardSetFocus();
}

void CSheetCheck6::OnSetFocus()
{
    CSheetCheck::OnSetFocus();
    UpdateDisplay();
    if (link_)
        link_->ForwardSetFocus();
}

void CSheetCheck6::OnKillFocus()
{
    CSheetCheck::OnKillFocus();
    UpdateDisplay();
    if (link_)
        link_->ForwardKillFocus();
}

void CSheetCheck6::SetEnabled(int flag)
{
    CSheetCheck::SetEnabled(flag);
    if (link_)
        link_->ForwardEnable(flag);
}

void CSheetCheck6::OnLayoutChanged(WORD layoutId, int phase)
{
    CSheetCheck::OnLayoutChanged(layoutId, phase);
    // Layout 3462 with the gate on enables the check and shows the linked controls; 3464 and 3465
    // hide those controls and leave the enabled state to the layout rule. Without a gate they are
    // hidden in every layout.
    const bool shown = gate_ && layoutId != kPosterLayout && layoutId != kBookletLayout;
    if (shown)
        SetEnabled(gate_->GetValue() != 0 ? 1 : 0);
    if (link_)
        link_->ForwardShow(shown ? 1 : 0);
}

void CSheetCheck7::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                        int visible, int enabled, CLayoutGroup* coordinator)
{
    CCheckButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    coordinator_ = coordinator;
    // Registers with the coordinator instead of a layout group; clicks are reported to it and it
    // settles what follows from them.
    if (coordinator_)
        coordinator_->SetCheckControl(this);
}

void CSheetCheck7::OnClick(int activate)
{
    CCheckButton::OnClick(activate);
    if (activate == 1 && coordinator_)
        coordinator_->OnCheckChanged(this);
}

void CSheetCheck7::OnLayoutChanged(WORD layoutId, int phase)
{
    ApplyLayoutRule(this, layoutId, phase);
    // A model that lacks a paper of every further pair has none to offer.
    COptionLists* lists = owner_ ? owner_->GetOptionLists() : nullptr;
    // Phase 2 and an owner without option lists keep what the layout rule set.
    if (phase == 2 || !lists || lists->HasSheetPairs())
        return;
    // The value goes first, so a check that is withdrawn does not leave its choice set behind it.
    SetValue(0);
    SetVisible(0);
    SetEnabled(0);
}

void CSheetCheck11::OnClick(int activate)
{
    CCheckButton::OnClick(activate);
    // The exclusion holds only for a bound check with a window, on printer class 0, variant 2.
    if (activate != 1 || !Attached() || !IsBound() || !other_ || !IsClassOf(owner_, 0, 2))
        return;
    // The other check is cleared on every such click and enabled only while this one is off, so
    // the two are not left ticked together by it.
    other_->SetValue(0);
    other_->UpdateDisplay();
    other_->SetEnabled(GetValue() == 0 ? 1 : 0);
}

void CSheetCheck13::OnLayoutChanged(WORD layoutId, int phase)
{
    CSheetCheck::OnLayoutChanged(layoutId, phase);
    // Tested after the layout rule has run, so a check that it hides or disables loses its value;
    // phase 2 leaves the value alone.
    if (phase != 2 && !(IsVisible() && IsEnabled()))
        Clear();
}

void CSheetCheck15::OnLayoutChanged(WORD layoutId, int phase)
{
    CSheetCheck::OnLayoutChanged(layoutId, phase);
    // There is no phase test, so the value is dropped in phase 2 as well; only layout 3465 keeps
    // it.
    if (layoutId != kBookletLayout)
        Clear();
}

void CSheetCheck16::OnLayoutChanged(WORD layoutId, int phase)
{
    CSheetCheck::OnLayoutChanged(layoutId, phase);
    // The source check overrides the enabling done by the layout rule. CSheetCheck4::SetPartners
    // sets it; until then the rule's result stands.
    if (source_)
        SetEnabled(source_->GetValue() != 0 ? 1 : 0);
}

void CSheetCheckBox3::SetPartners(CControl* first, CControl* second, bool enablesWhenChecked)
{
    first_ = first;
    second_ = second;
    enablesWhenChecked_ = enablesWhenChecked;
}

void CSheetCheckBox3::OnClick(int activate)
{
    CCheckBox::OnClick(activate);
    if (activate != 1 || !first_ || !second_)
        return;
    // Enables when state and flag agree: with the flag true a ticked box enables both partners,
    // with it false a ticked box disables them and a clear one enables them.
    const int enable = (GetValue() != 0) == enablesWhenChecked_ ? 1 : 0;
    first_->SetEnabled(enable);
    second_->SetEnabled(enable);
}

void CValueCheckBox::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                          int visible, int enabled, CRadioGroup* group, CControl* target)
{
    CCheckBox::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, group);
    target_ = target;
}

void CValueCheckBox::OnSetFocus()
{
    CCheckBox::OnSetFocus();
    // Focus alone enables the target, before any click, and losing the focus does not disable it
    // here.
    if (target_)
        target_->SetEnabled(1);
}

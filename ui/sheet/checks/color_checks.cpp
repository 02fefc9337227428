/*
 * Keeps the colour controls in step: when a colour check is clicked, refreshed or set up from the
 * settings, the sliders, their labels, the related checks and the strip's sample picture move
 * together. The strip is reached through the colour group, which may lack one. The owner's class
 * decides which controls take part in a click on the greyscale or black-only check. The black-only
 * check is the hub, known to the greyscale check and, as the group's linked control, to the
 * colour-slider check.
 */
#include "ui/sheet/checks/color_checks.h"

#include "ui/driverui/devmode/settings_image.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/dialog_base.h"
#include "ui/sheet/sheet_flags.h"

namespace {

constexpr short kSliderKeys[] = {9300, 9301, 9302};
constexpr short kNeutralLevel = 4;
// Lies outside the 0 and 1 of the enabled state and the slider levels used here, so it can mark
// "no change".
constexpr int kKeep = -1;
constexpr short kColourMemberItem = 4311;
constexpr short kGreyMemberItem = 4312;
constexpr WORD kGreyMode = 1;
using sheet_flags::kBlackOnly;
using sheet_flags::kPhotoMedia;

// Sets the colour group's sliders; kKeep leaves the value or the enabled state as it is.
void SetSliders(CRadioGroupList* group, int value, int enabled)
{
    if (!group)
        return;
    for (short key : kSliderKeys) {
        CControl* slider = group->FindListMember(key);
        // A group without one of the sliders is accepted; the others are still set.
        if (!slider)
            continue;
        if (value != kKeep)
            slider->SetValue(value);
        if (enabled != kKeep)
            slider->SetEnabled(enabled);
        slider->UpdateDisplay();
    }
}

CColorPartner* StripOf(CRadioGroupList* group) { return group ? group->GetColorPartner() : nullptr; }

// The sliders neutral, then the strip re-reads them and the group shows its labels.
void NeutralSliders(CRadioGroupList* group, int enabled, int labelsEnabled)
{
    // The sliders must be set before the strip reads them, or the picture would follow the old
    // levels.
    SetSliders(group, kNeutralLevel, enabled);
    if (CColorPartner* strip = StripOf(group))
        strip->UpdateColorSliders();
    if (group)
        group->ShowListMembers(1, labelsEnabled);
}

// Does for one control what SetSliders does for three. Null is allowed, so callers can pass
// optional partners unchecked.
void Show(CControl* control, int value, int enabled)
{
    if (!control)
        return;
    if (value != kKeep)
        control->SetValue(value);
    if (enabled != kKeep)
        control->SetEnabled(enabled);
    control->UpdateDisplay();
}

bool IsChecked(CControl* control) { return control && control->GetValue() != 0; }

void ShowGreyOrSixteen(CRadioGroupList* group, bool sixteen)
{
    if (CColorPartner* strip = StripOf(group))
        sixteen ? strip->ShowSixteenColorPicture() : strip->ShowGrayPicture();
}

void ShowColour(CRadioGroupList* group)
{
    if (CColorPartner* strip = StripOf(group))
        strip->ShowColorPicture();
}

} // namespace

void CSheetCheck8::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                        int visible, int enabled, CSheetCheck9* blackOnly, CRadioGroupList* colorGroup)
{
    CCheckButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    blackOnly_ = blackOnly;
    colorGroup_ = colorGroup;
    // CSheetCheck9::Init leaves this pointer alone, so the two checks may be initialised in either
    // order.
    if (blackOnly_)
        blackOnly_->SetGreyscale(this);
}

void CSheetCheck8::OnClick(int activate)
{
    CCheckButton::OnClick(activate);
    // On other classes the click changes only the check itself and leaves sliders and picture
    // alone.
    if (activate != 1 || !IsClassOf(owner_, 0, 2))
        return;
    if (GetValue() != 0) {
        NeutralSliders(colorGroup_, 0, 0);
        ShowGreyOrSixteen(colorGroup_, IsChecked(blackOnly_));
    } else {
        // Going back to colour also sets the sliders to 4; levels chosen before greyscale are not
        // restored.
        NeutralSliders(colorGroup_, 1, 1);
        ShowColour(colorGroup_);
    }
}

void CSheetCheck8::Refresh()
{
    CCheckButton::Refresh();
    // Black only implies greyscale, so the check is forced on and locked. Otherwise it is only
    // unlocked and keeps its value.
    if (IsChecked(blackOnly_)) {
        SetValue(1);
        SetEnabled(0);
    } else {
        SetEnabled(1);
    }
    SetVisible(1);
    UpdateDisplay();
}

void CSheetCheck9::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                        int visible, int enabled, CRadioGroupList* colorGroup)
{
    CCheckButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    colorGroup_ = colorGroup;
    // CColorSliderCheck::ApplyMode finds the black-only check through this link.
    if (colorGroup_)
        colorGroup_->SetLinkedControl(this);
}

void CSheetCheck9::OnClick(int activate)
{
    CCheckButton::OnClick(activate);
    if (activate != 1)
        return;
    const bool checked = GetValue() != 0;
    // This test also admits class (0,2), which the inner test then singles out for the sliders and
    // the picture.
    if (IsClassOf(owner_, 0, 0)) {
        if (greyscale_) {
            greyscale_->SetVisible(1);
            // Checked gives greyscale on and locked; cleared gives it off and free, even if it was
            // on before black only was chosen.
            Show(greyscale_, checked ? 1 : 0, checked ? 0 : 1);
        }
        if (IsClassOf(owner_, 0, 2)) {
            NeutralSliders(colorGroup_, checked ? 0 : 1, checked ? 0 : 1);
            checked ? ShowGreyOrSixteen(colorGroup_, true) : ShowColour(colorGroup_);
        }
    } else if (IsClassOf(owner_, 1, 0) && colorGroup_) {
        OnClassOneClick(checked);
    }
    if (owner_)
        owner_->UpdatePreview();
}

// Class (1,0) has no greyscale check: black only picks the colour-slider check's grey mode.
void CSheetCheck9::OnClassOneClick(bool checked)
{
    CControl* colourMember = colorGroup_->FindMemberById(kColourMemberItem);
    CControl* greyMember = colorGroup_->FindMemberById(kGreyMemberItem);
    if (!checked) {
        // Clearing selects the colour member but does not itself touch the slider check or its
        // boxes.
        if (colourMember)
            colorGroup_->OnMemberClicked(colourMember);
        return;
    }
    if (sliderCheck_) {
        // All three states are in place before the grey member is clicked: check 1, first box 1,
        // second box 0, which is what ApplyMode reads as grey.
        Show(sliderCheck_, 1, kKeep);
        Show(sliderCheck_->FirstBox(), 1, 1);
        Show(sliderCheck_->SecondBox(), 0, 1);
    }
    if (greyMember)
        colorGroup_->OnMemberClicked(greyMember);
}

void CColorSliderCheck::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                             int visible, int enabled, CControl* firstBox, CControl* secondBox,
                             CRadioGroupList* colorGroup)
{
    CCheckButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    firstBox_ = firstBox;
    secondBox_ = secondBox;
    colorGroup_ = colorGroup;
    // Comes last because ApplyMode reads the boxes and the group stored above.
    Refresh();
}

// Tests the modes in order, so the first box wins if both are set. A check that is on with neither
// box set counts as colour, and the boxes are then disabled.
int CColorSliderCheck::ApplyMode()
{
    CControl* blackOnly = colorGroup_ ? colorGroup_->GetLinkedControl() : nullptr;
    const bool checked = GetValue() != 0;
    if (checked && IsChecked(firstBox_)) {
        Show(firstBox_, kKeep, 1);
        Show(secondBox_, kKeep, 1);
        SetSliders(colorGroup_, kNeutralLevel, kKeep);
        if (CColorPartner* strip = StripOf(colorGroup_))
            strip->UpdateColorSliders();
        if (colorGroup_)
            colorGroup_->ShowListMembers(1, 0);
        Show(blackOnly, kKeep, 1);
        // The linked check keeps its value in this mode, and that value decides between the
        // sixteen-colour and the grey picture.
        ShowGreyOrSixteen(colorGroup_, IsChecked(blackOnly));
        return 1;
    }
    if (colorGroup_)
        colorGroup_->ShowListMembers(1, 1);
    if (checked && IsChecked(secondBox_)) {
        Show(firstBox_, kKeep, 1);
        Show(secondBox_, kKeep, 1);
        // Sepia rules out black only, so it is cleared and locked.
        Show(blackOnly, 0, 0);
        if (CColorPartner* strip = StripOf(colorGroup_))
            strip->ShowSepiaPicture();
        return 1;
    }
    Show(firstBox_, kKeep, 0);
    Show(secondBox_, kKeep, 0);
    // Colour clears black only too but leaves it enabled, so that it can still be used to enter
    // the grey mode.
    Show(blackOnly, 0, 1);
    ShowColour(colorGroup_);
    return 0;
}

void CColorSliderCheck::OnClick(int activate)
{
    CCheckButton::OnClick(activate);
    // The returned mode is dropped here; only Refresh passes it on to the group.
    if (activate == 1)
        ApplyMode();
}

void CColorSliderCheck::Refresh()
{
    CCheckButton::Refresh();
    const int mode = ApplyMode();
    if (colorGroup_)
        colorGroup_->SetNotify(static_cast<short>(mode));
}

void CSheetCheck17::Link(CDialogBase* sheet, CControl* greyscale, CControl* blackOnly, CRadioGroupList* colorGroup)
{
    sheet_ = sheet;
    greyscale_ = greyscale;
    blackOnly_ = blackOnly;
    colorGroup_ = colorGroup;
}

void CSheetCheck17::ApplyColorMode()
{
    // All or nothing: with one partner or the settings missing, no control is touched.
    if (!sheet_ || !greyscale_ || !blackOnly_ || !colorGroup_ || !sheet_->GetSettings())
        return;
    const SHEETSETTINGS& s = *sheet_->GetSettings();
    const WORD colourMode = s.priv.pdmColorMode;
    const WORD media = s.priv.pdmMediaType;
    const WORD flags = s.priv.pdmFlags;
    const int photoMedia = media == kPhotoMedia ? 1 : 0;
    if (colourMode == kGreyMode) {
        NeutralSliders(colorGroup_, 0, 0);
        // In grey the check keeps its value and can be changed only on photo media.
        Show(blackOnly_, kKeep, photoMedia);
        ShowGreyOrSixteen(colorGroup_, (flags & kBlackOnly) != 0);
        return;
    }
    // The levels are kept here, unlike after a click on greyscale, so those already in the sliders
    // survive.
    SetSliders(colorGroup_, kKeep, 1);
    colorGroup_->ShowListMembers(1, 1);
    // Colour mode clears black only whatever the flag in the settings says.
    Show(blackOnly_, 0, photoMedia);
    ShowColour(colorGroup_);
}

/*
 * Keeps the print-quality buttons, the partner controls and the media list in step with the
 * selected media. The overrides that change or reread the selection let the base class act first
 * and then run UpdateAll, which works from the string id of the entry now selected. Filtering
 * edits the list itself, rebuilding it from a private copy, and then installs it again through
 * SetList so that the same updates follow. The partner pointers may be null and are tested before
 * use.
 */
#include "ui/sheet/choices/paper_type_choice.h"

#include <vector>

#include "common/c32/percis.h"
#include "inc/two_sided.h"
#include "ui/driverui/capability_access.h"
#include "ui/kit/radio_group.h"
#include "ui/settings/dialogs/notice_dialogs.h"
#include "ui/sheet/settings_sheet.h"

namespace {

constexpr WORD kMediaNotice = 0x100;
constexpr WORD kMediaPartnerA = 0x4000;
constexpr short kBestQualityKey = 9205;
constexpr WORD kPlainMedia = 288;
constexpr WORD kTransparency = 299;
constexpr DWORD kDefaultQualityMask = 0x200;
// A quality word with this bit is not offered for its media.
constexpr DWORD kNotOfferedMask = 0x100;
// The sum of the types in kQualities, 1 + 2 + 4. A type added there needs its bit here too, or
// UpdateQualityButtons would keep its button disabled.
constexpr WORD kAllQualities = 7;

// Quality types and the buttons that stand for them, tried in this order.
constexpr std::pair<WORD, short> kQualities[] = {{1, 3335}, {2, 3336}, {4, 3337}};

short ButtonOfType(WORD type)
{
    for (const auto& [t, item] : kQualities)
        if (t == type)
            return item;
    return 0;
}

// An unknown button gives 0, which no mask contains, so UpdateQualityButtons treats it as a
// quality that is not offered.
WORD TypeOfButton(short item)
{
    for (const auto& [t, i] : kQualities)
        if (i == item)
            return t;
    return 0;
}

} // namespace

CPaperTypeChoice::~CPaperTypeChoice() = default;

void CPaperTypeChoice::Init(CSettingsSheet* owner, short page, short keyId, short itemId, short textId, short helpId,
                            int visible, int enabled, short kind, CChoiceList* list, CLayoutGroup* coordinator,
                            CRadioGroup* quality)
{
    CPaperChoice::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, kind, list, coordinator);
    quality_ = quality;
}

// UpdatePartners does nothing until the layout list, the watermark control and partner A are all
// set; the check is optional.
void CPaperTypeChoice::SetPartners(CControl* layoutList, CControl* watermark, CControl* check)
{
    layoutList_ = layoutList;
    watermark_ = watermark;
    check_ = check;
}

WORD CPaperTypeChoice::CurrentStringId()
{
    short stringId = 0, value = 0;
    GetPair(&stringId, &value, static_cast<short>(GetValue()));
    return static_cast<WORD>(stringId);
}

WORD CPaperTypeChoice::CurrentMediaFlags()
{
    // Without a sheet the flags are 0, so each flag test on them fails.
    return Sheet() ? Sheet()->GetCapabilities()->MediaTypeFromNameId(CurrentStringId()) : 0;
}

// Refresh calls this before UpdateAll, so a default that the media does not offer is still
// replaced by UpdateQualityButtons.
void CPaperTypeChoice::SelectDefaultQuality()
{
    if (!Attached() || !quality_ || !Sheet())
        return;
    const WORD type = Sheet()->GetCapabilities()->GetMediaMaskBits(CurrentStringId(), kDefaultQualityMask);
    if (CControl* button = quality_->FindMemberById(ButtonOfType(type)))
        quality_->Select(button);
}

void CPaperTypeChoice::UpdateQualityButtons()
{
    if (!Attached() || !quality_ || !Sheet())
        return;
    CCapabilityAccess& caps = *Sheet()->GetCapabilities();
    // The mask lists the types not offered, so it is inverted and cut to the known bits. If it
    // returns 1, allowed is 6: button 3335 is disabled, 3336 and 3337 are enabled.
    const WORD allowed = static_cast<WORD>(~caps.GetMediaMaskBits(CurrentStringId(), kNotOfferedMask) & kAllQualities);
    for (const auto& [type, item] : kQualities) {
        if ((allowed & type) != 0)
            quality_->EnableById(item);
        else
            quality_->DisableById(item);
    }
    CControl* selected = quality_->GetSelected();
    if (!selected || (allowed & TypeOfButton(selected->GetItemId())) != 0)
        return;
    // The quality left checked is not offered with this media: its default quality (or, when
    // that is not offered either, the first offered one) is checked in its place. Noting the
    // button as selected alone would leave the group with no quality checked at all.
    const WORD preferred = caps.GetMediaMaskBits(CurrentStringId(), kDefaultQualityMask);
    // With allowed 6 and preferred 1 this starts at 0 and the loop takes 2, button 3336. The test
    // for 0 makes the first offered type win; if none is offered, type stays 0 and stands for no
    // button.
    WORD type = (allowed & preferred) != 0 ? preferred : 0;
    for (const auto& [offered, item] : kQualities)
        if (type == 0 && (allowed & offered) != 0)
            type = offered;
    if (CControl* button = quality_->FindMemberById(ButtonOfType(type)))
        quality_->OnMemberClicked(button);
}

// The quality group itself is 9203; its box 9205 is the best quality, which a member click
// re-evaluates the partners for.
bool CPaperTypeChoice::BestQualitySelected()
{
    CControl* selected = quality_ ? quality_->GetSelected() : nullptr;
    // This compares the key id, whereas kQualities holds item ids; the two numberings must not be
    // mixed.
    return selected && selected->GetKeyId() == kBestQualityKey;
}

// Partner A can be changed only while the media has the kMediaPartnerA flag and the best quality
// is selected. Otherwise it is held at 1 and disabled, and the layout and watermark controls are
// enabled.
void CPaperTypeChoice::UpdatePartners()
{
    if (!Attached() || !partnerA_ || !layoutList_ || !watermark_)
        return;
    if ((CurrentMediaFlags() & kMediaPartnerA) != 0 && BestQualitySelected()) {
        partnerA_->SetVisible(1);
        partnerA_->SetEnabled(1);
        locked_ = 1;
    } else {
        partnerA_->SetValue(1);
        partnerA_->SetVisible(1);
        partnerA_->SetEnabled(0);
        layoutList_->SetEnabled(1);
        watermark_->SetEnabled(1);
        if (watermarkButton_)
            watermarkButton_->SetEnabled(1);
    }
    // For class (0,0) the check is available with plain media only; with other media it is cleared
    // as well as disabled, so no old tick stays behind.
    if (Sheet() && Sheet()->IsClass(0, 0) && check_) {
        if (CurrentStringId() == kPlainMedia) {
            check_->SetEnabled(1);
        } else {
            check_->SetEnabled(0);
            check_->SetValue(0);
            check_->UpdateDisplay();
        }
    }
}

void CPaperTypeChoice::UpdateAll()
{
    // The buttons go first because this step can change the selected quality, which UpdatePartners
    // then reads through BestQualitySelected.
    UpdateQualityButtons();
    UpdatePartners();
}

void CPaperTypeChoice::Attach()
{
    // Both updates are skipped unless Attached() holds, so the base class has to attach first.
    CPaperChoice::Attach();
    UpdateAll();
}

void CPaperTypeChoice::ReadWindowState()
{
    CPaperChoice::ReadWindowState();
    UpdateAll();
}

void CPaperTypeChoice::SetValue(int index)
{
    CPaperChoice::SetValue(index);
    UpdateAll();
}

int CPaperTypeChoice::SetList(CChoiceList* list)
{
    const int result = CPaperChoice::SetList(list);
    UpdateAll();
    return result;
}

void CPaperTypeChoice::ResetToDefault()
{
    CPaperChoice::ResetToDefault();
    UpdateAll();
}

void CPaperTypeChoice::EnablePartnersUnlessLocked()
{
    // locked_ is set by UpdatePartners when partner A becomes available; from then on the partners
    // are left as they are.
    if (locked_)
        return;
    for (CControl* partner : {layoutList_, watermark_, check_})
        if (partner)
            partner->SetEnabled(1);
}

void CPaperTypeChoice::NarrowMedia(int flag)
{
    CChoiceList* list = GetList();
    if (!list || !Sheet())
        return;
    CCapabilityAccess& caps = *Sheet()->GetCapabilities();
    // The copy is made once, on the first call, whatever the flag. That call must therefore see
    // the whole list, since later calls filter and restore from this copy.
    if (!backup_) {
        backup_ = std::make_unique<CChoiceList>();
        backup_->Reallocate(list->GetCount());
        for (short i = 0; i < list->GetCount(); ++i) {
            short stringId = 0, value = 0;
            list->GetPair(&stringId, &value, i);
            backup_->SetPair(stringId, value, i);
        }
    }
    // The selection is read before Reallocate and the refilling below replace the entries it
    // refers to.
    short currentId = 0, currentValue = 0;
    list->GetPair(&currentId, &currentValue, list->GetCurSel());
    std::vector<ChoicePair> kept;
    for (short i = 0; i < backup_->GetCount(); ++i) {
        ChoicePair pair{};
        backup_->GetPair(&pair.stringId, &pair.value, i);
        if (!flag || MediaTakesTwoSided(caps.MediaTypeFromNameId(static_cast<WORD>(pair.stringId))))
            kept.push_back(pair);
    }
    list->Reallocate(static_cast<short>(kept.size()));
    // If the selected media has been filtered out, nothing matches below and the first entry
    // becomes the selection.
    short current = 0;
    for (short i = 0; i < static_cast<short>(kept.size()); ++i) {
        list->SetPair(kept[static_cast<size_t>(i)].stringId, kept[static_cast<size_t>(i)].value, i);
        // Narrowing finds the old selection by string id, restoring finds it by value.
        if ((flag && kept[static_cast<size_t>(i)].stringId == currentId) ||
            (!flag && kept[static_cast<size_t>(i)].value == currentValue))
            current = i;
    }
    list->SetCurSel(current);
}

bool CPaperTypeChoice::ListedMediaTakesBothSides()
{
    CChoiceList* list = GetList();
    // Answering true here makes KeepTheMediaOverTwoSided leave two-sided printing alone when there
    // is nothing to judge by.
    if (!list || !Sheet())
        return true;
    short stringId = 0, value = 0;
    list->GetPair(&stringId, &value, list->GetCurSel());
    return MediaTakesTwoSided(Sheet()->GetCapabilities()->MediaTypeFromNameId(static_cast<WORD>(stringId)));
}

void CPaperTypeChoice::FilterMedia(int flag)
{
    NarrowMedia(flag);
    if (!GetList() || !Sheet())
        return;
    // NarrowMedia changes the list without telling this control; setting the same list again makes
    // the base class take it up and runs UpdateAll.
    SetList(GetList());
    EnablePartnersUnlessLocked();
    if (Sheet()->IsClass(0, 2))
        ApplyMediaPartnerModes();
}

void CPaperTypeChoice::Refresh()
{
    if (!Attached())
        return;
    CPaperChoice::Refresh();
    // A refresh drops the quality chosen before in favour of the default of the current media.
    SelectDefaultQuality();
    UpdateAll();
    EnablePartnersUnlessLocked();
    if (!Sheet() || !Sheet()->IsClass(0, 2))
        return;
    ApplyMediaPartnerModes();
    if ((CurrentMediaFlags() & kMediaNotice) != 0) {
        PerPrinterErr error = PerPrinterOK;
        PerMachine store(error);
        // The notice is skipped only if the store opened and holds a nonzero word; a store that
        // fails to open still leads to the notice.
        if (!(error == PerPrinterOK && store.RetrieveOrStoreWord(u"DontShowONDlg", 0) != 0)) {
            RunEditorDialog<CNoticeDialogON>(*Sheet(), GetParentHwnd(), 0, static_cast<CDialogBase*>(Sheet()));
            SetFocus();
            Sheet()->OnControlModified();
        }
    }
}

// Class (0,2): best quality's information button shows for media with a notice, and this
// choice's for transparencies.
void CPaperTypeChoice::ApplyMediaPartnerModes()
{
    if (quality_)
        if (CControl* best = quality_->FindMemberById(3335)) {
            best->SetPartnerMode((CurrentMediaFlags() & kMediaNotice) != 0 ? 1 : 0);
            // The button is given its own enabled state again, so the new partner mode does not
            // alter whether the quality is offered.
            best->SetEnabled(best->IsEnabled());
        }
    SetPartnerMode(CurrentStringId() == kTransparency ? 1 : 0);
    SetEnabled(1);
}

void CPaperTypeChoice::OnLayoutChanged(WORD layoutId, int phase)
{
    CPaperChoice::OnLayoutChanged(layoutId, phase);
    if (Attached() && partnerA_ && (layoutId == 3465 || layoutId == 3466 || layoutId == 3468)) {
        partnerA_->SetValue(1);
        partnerA_->UpdateDisplay();
        partnerA_->SetVisible(1);
        partnerA_->SetEnabled(0);
    }
    UpdateAll();
    // This must come after UpdateAll, because UpdatePartners can enable the watermark control and
    // its button again.
    if (layoutId == 3464 && layoutList_) {
        if (watermark_)
            watermark_->SetEnabled(0);
        if (watermarkButton_)
            watermarkButton_->SetEnabled(0);
    }
}

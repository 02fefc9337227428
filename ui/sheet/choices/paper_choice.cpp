/*
 * Keeps the sheet's choice controls, their lists and the sheet settings in agreement when a
 * selection, the layout or the stored custom papers change. A selection arrives through Refresh,
 * which runs the base class first and then tells the layout coordinator, partner controls or the
 * settings about the new value. The paper-size classes add two further paths: merging the user's
 * stored papers into the list, and showing the custom size in the combo box line. Layout changes
 * come the other way, from the coordinator into OnLayoutChanged. Coordinator, sheet and partners
 * are optional pointers, generally tested before use.
 */
#include "ui/sheet/choices/paper_choice.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "capdb/custom_paper_store.h"

#include "common/c32/percis.h"
#include "ui/driverui/capability_access.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/custpaper/custom_paper_dialog.h"
#include "ui/settings/dialogs/notice_dialogs.h"
#include "ui/sheet/layout/layout_group.h"
#include "ui/sheet/layout/moving_radio_group.h"
#include "ui/sheet/lists/option_lists.h"
#include "ui/sheet/settings_sheet.h"

namespace {

constexpr short kCustomSizeValue = 47;
constexpr short kSourceChoice = 9051;
constexpr short kSourceItem = 3331;
constexpr int kManualFeedSource = 4;
constexpr int kCustomItemChars = 256;
constexpr DWORD kAllTiles = 0xFFFFFFFF;
constexpr short kCustomCodeToStringId = static_cast<short>(qx::capdb::kCustomCodeToStringId);

bool IsUserPaperName(short stringId)
{
    // List entries carry the paper code shifted by a fixed offset as their string id, so the code
    // range is shifted the same way; both ends count.
    return stringId >= custpaper::kFirstUserCode + kCustomCodeToStringId &&
           stringId <= custpaper::kLastUserCode + kCustomCodeToStringId;
}

// The user's stored papers of the printer as pairs {string id, code}, in index order; the
// position of the one "Cust:LastNdx" names, when it is listed.
std::optional<size_t> AppendUserPapers(std::vector<ChoicePair>& pairs, const WCHAR* printerName)
{
    const qx::capdb::CustomPaperStore store(printerName);
    PerPrinterErr error = PerPrinterOK;
    const PerUserComboSetting values(error, custpaper::kSetName, printerName);
    const DWORD last = values.RetrieveDWord(custpaper::kLastIndexValue);
    // Papers stored beyond the limit are not listed.
    const DWORD count = std::min(store.Count(), custpaper::kMaxUserPapers);
    std::optional<size_t> position;
    for (DWORD index = 0; index < count; ++index) {
        const std::optional<qx::capdb::CustomPaper> paper = store.Paper(index);
        // A slot that can't be read, or whose code lies outside the user range, is passed over, so
        // store index and list position can drift apart.
        if (!paper || !custpaper::IsUserCode(paper->record.wCustomCode))
            continue;
        // The stored index counts store slots, so it is turned into a list position here. With 10
        // pairs already present, last = 2 and slot 1 skipped, slot 0 lands at 10 and the position
        // becomes 11.
        if (index == last)
            position = pairs.size();
        const auto code = static_cast<short>(paper->record.wCustomCode);
        pairs.push_back({static_cast<short>(code + kCustomCodeToStringId), code});
    }
    return position;
}

} // namespace

void CPaperChoice::Init(CSettingsSheet* owner, short page, short keyId, short itemId, short textId, short helpId,
                        int visible, int enabled, short kind, CChoiceList* list, CLayoutGroup* coordinator)
{
    CChoiceControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, kind, list);
    coordinator_ = coordinator;
    sheet_ = owner;
    // Only the control with both this key and this item may raise the manual feed notice.
    manualFeedCandidate_ = keyId == kSourceChoice && itemId == kSourceItem ? 1 : 0;
    if (coordinator_)
        coordinator_->AddMember(this);
}

void CPaperChoice::Attach()
{
    CChoiceControl::Attach();
    if (CStaticControl* label = GetPartnerStatic())
        label->SetTextId(GetTextId());
}

void CPaperChoice::Refresh()
{
    CChoiceControl::Refresh();
    // The base has handled the new selection by now; the coordinator hears of it before the notice
    // can open a dialog.
    if (coordinator_)
        coordinator_->OnMemberChanged(this);
    if (sheet_)
        ShowManualFeedNotice();
}

void CPaperChoice::ShowManualFeedNotice()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    // Only a nonzero value read from a store that opened without error suppresses the notice; if
    // the store fails, the notice is shown.
    const bool show = !(error == PerPrinterOK && store.RetrieveOrStoreWord(u"DontShowMFDlg", 0) != 0);
    const SHEETSETTINGS* settings = sheet_->GetSettings();
    noticeApplies_ = settings && sheet_->IsClass(0, 2) && settings->dmDefaultSource == kManualFeedSource ? 1 : 0;
    if (noticeApplies_ && manualFeedCandidate_ && show) {
        RunEditorDialog<CNoticeDialogMF>(*sheet_, GetParentHwnd(), 0, static_cast<CDialogBase*>(sheet_));
        SetFocus();
        sheet_->OnControlModified();
    }
}

void CPaperChoice::ResetToDefault()
{
    CChoiceControl::ResetToDefault();
    if (coordinator_)
        coordinator_->OnMemberChanged(this);
}

void CPaperChoice::OnLayoutChanged(WORD layoutId, int phase)
{
    // The list is swapped before the layout rule runs, so the rule meets the control with its new
    // list. A missing list, or the one already in use, causes no SetList.
    if (phase != 2 && coordinator_) {
        CChoiceList* list = coordinator_->GetListForKey(GetKeyId());
        if (list && list != GetList())
            SetList(list);
    }
    ApplyLayoutRule(this, layoutId, phase);
    // The label standing for this choice shows and hides with it.
    if (auto* label = dynamic_cast<CLayoutMember*>(GetPartnerStatic()))
        label->OnLayoutChanged(layoutId, phase);
}

void CPaperSizeChoice::SetPartners(CControl* first, CControl* second)
{
    first_ = first;
    second_ = second;
}

void CPaperSizeChoice::SyncPartner(int compare)
{
    if (!first_)
        return;
    // With compare 0 the mode is always cleared. With compare 1 it is set only on a difference:
    // values 3 and 5 give 1, 5 and 5 give 0. The partner ends up enabled either way.
    first_->SetPartnerMode(compare && first_->GetValue() != GetValue() ? 1 : 0);
    first_->SetEnabled(1);
}

void CPaperSizeChoice::MergeCustomPapers()
{
    CChoiceList* list = GetList();
    if (!list)
        return;
    std::vector<ChoicePair> pairs;
    short current = -1;
    for (short index = 0; index < list->GetCount(); ++index) {
        ChoicePair pair{};
        list->GetPairAt(&pair.stringId, &pair.value, index);
        // Old user papers are dropped here and come back from the store below, so repeated merges
        // don't produce duplicates.
        if (IsUserPaperName(pair.stringId))
            continue;
        // The selection is recounted among the kept entries: if entry 2 is a user paper and entry
        // 4 is selected, current becomes 3. A selected user paper leaves it at -1.
        if (index == list->GetCurSel())
            current = static_cast<short>(pairs.size());
        pairs.push_back(pair);
    }
    WCHAR printer[256] = {};
    if (CSettingsSheet* sheet = Sheet())
        sheet->GetPrinterName(printer);
    const std::optional<size_t> last = AppendUserPapers(pairs, printer);
    // The pairs were copied out first because the same list is resized and rewritten in place.
    list->Reallocate(static_cast<short>(pairs.size()));
    for (size_t index = 0; index < pairs.size(); ++index)
        list->SetPair(pairs[index].stringId, pairs[index].value, static_cast<short>(index));
    // The last chosen user paper wins, then the earlier selection; if that was dropped too, the
    // first entry is taken.
    list->SetCurSel(last ? static_cast<short>(*last) : std::max<short>(current, 0));
    SetList(list);
}

void CPaperSizeChoice::Refresh()
{
    CPaperChoice::Refresh();
    if (!Attached())
        return;
    if (Sheet() && Sheet()->IsClass(0, 2)) {
        // With a second partner this control carries the difference mark itself; with only a first
        // one, that partner carries it.
        if (second_) {
            // A hidden or disabled partner counts as no difference.
            const bool differs = first_ && first_->IsVisible() && first_->IsEnabled() && first_->GetValue() != GetValue();
            SetPartnerMode(differs ? 1 : 0);
            SetEnabled(1);
        } else if (first_) {
            first_->SetPartnerMode(first_->GetValue() != GetValue() ? 1 : 0);
            first_->SetEnabled(1);
        }
    } else {
        short stringId = 0, value = 0;
        // GetValue serves as the list index here; the paper value to test is what GetPair returns
        // for it.
        GetPair(&stringId, &value, static_cast<short>(GetValue()));
        if (value == kCustomSizeValue)
            OpenCustomPaperDialog();
    }
    if (GetList())
        GetList()->ShowSelection(GetHwnd(), 1);
}

void CPaperSizeChoice::OpenCustomPaperDialog()
{
    const bool changed = RunCustomPaperDialog(*Sheet(), this);
    SetFocus();
    // Emptying and refilling passes through SetFilled, which rewrites the custom line with the
    // current size. This happens even when the dialog changed nothing; the sheet is notified only
    // of a change.
    SetFilled(0);
    SetFilled(1);
    if (changed)
        Sheet()->OnControlModified();
}

void CPaperSizeChoice::ResetToDefault()
{
    if (CChoiceList* list = GetList(); list && Sheet()) {
        short value = 0, index = 0;
        // The default index is set before the base reset runs. If the printer's default paper
        // isn't listed, the list keeps the default index it had.
        if (list->FindStringId(static_cast<short>(Sheet()->GetCapabilities()->DefaultPaperNameId()), &value, &index))
            list->SetDefaultIndex(index);
    }
    CPaperChoice::ResetToDefault();
}

void CPaperSizeChoice::SetFilled(int filled)
{
    CPaperChoice::SetFilled(filled);
    // The size is added only after the box has been filled, since a fresh fill brings back the
    // plain name.
    if (filled == 1 && Sheet() && !Sheet()->IsClass(0, 2) && Attached() && GetParentHwnd())
        RewriteCustomItem();
}

// The custom size's line shows the size: "name (W x H unit)", cut to the line's room.
void CPaperSizeChoice::RewriteCustomItem()
{
    short stringId = 0, index = -1;
    if (!FindValue(&stringId, kCustomSizeValue, &index) || index < 0)
        return;
    const HWND box = GetHwnd();
    WCHAR text[kCustomItemChars] = {};
    const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // CB_GETLBTEXT takes no buffer size, so the length is checked first: at most 255 characters
    // plus the terminator fit. CB_ERR is negative and ends here too.
    if (length < 0 || length >= kCustomItemChars)
        return;
    SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    // A combo box has no message to change an item's text, so the item is deleted and inserted
    // again at the same index, keeping box and list positions aligned.
    SendMessageW(box, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    // Entry 2 of the custom paper values is the unit; entries 0 and 1 are width and height, both
    // formatted in it.
    const int unit = Sheet()->GetCustomPaperValue(2);
    WCHAR width[kMeasurementChars] = {};
    WCHAR height[kMeasurementChars] = {};
    FormatMeasurement(static_cast<DWORD>(Sheet()->GetCustomPaperValue(0)), width, unit);
    FormatMeasurement(static_cast<DWORD>(Sheet()->GetCustomPaperValue(1)), height, unit);
    WCHAR unitText[31] = {};
    Sheet()->GetMonitorClient()->LoadString(unit == kUnitInches ? 1224 : 1225, unitText, 31);
    std::u16string line = std::u16string(text) + u" (" + width + u" x " + height + u" " + unitText + u")";
    line.resize(std::min<size_t>(line.size(), kCustomItemChars - 1));
    SendMessageW(box, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line.c_str()));
    // Deleting the selected item clears the box's selection, so it is shown again when the custom
    // size is the current one.
    if (GetList() && GetList()->GetCurSel() == index)
        GetList()->ShowSelection(box, 1);
}

void CPaperSizeCombo::ReadWindowState()
{
    if (GetList())
        GetList()->ReadSelection(GetHwnd(), 1);
}

// Skips the direct base's reset, so the list's default index isn't looked up from the printer
// capabilities.
void CPaperSizeCombo::ResetToDefault() { CPaperChoice::ResetToDefault(); }

void CPaperSizeCombo2::Refresh()
{
    CPaperSizeChoice::Refresh();
    if (!poster_ || !Sheet())
        return;
    SHEETSETTINGS& settings = *Sheet()->GetSettings();
    const WORD target = settings.priv.pdmTargetPaper;
    // The target paper decides the limit passed to the poster list: 9 gives 4, 282 gives 2, and a
    // paper not named here keeps 5.
    int limit = 5;
    if (target == 3 || target == 8 || target == 12)
        limit = 3;
    else if (target == 9 || target == 5)
        limit = 4;
    else if (target == 282)
        limit = 2;
    // Each paper selection puts the poster choice back to its starting value, whatever was chosen
    // before. The list is filled for the new limit before it is fetched and attached.
    poster_->SetValue(1);
    COptionLists* lists = Sheet()->GetOptionLists();
    lists->FillList9218(limit);
    poster_->SetList(lists->GetListForKey(9218, 0));
    settings.priv.pdmPosterSize = 2;
    poster_->ReadWindowState();
}

// A new poster size prints every tile again.
void CResetChoice::Refresh()
{
    // Taken before the base refresh so that choosing the same entry again leaves the tile mask
    // alone.
    const int before = GetValue();
    CPaperChoice::Refresh();
    if (GetValue() != before && Sheet()) {
        Sheet()->GetSettings()->priv.pdmTileMask = kAllTiles;
        Sheet()->OnControlModified();
    }
}

void CHelpLinkChoice::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                           int visible, int enabled, short kind, CChoiceList* list, CMovingRadioGroup* layoutGroup)
{
    CChoiceControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, kind, list);
    layoutGroup_ = layoutGroup;
    if (layoutGroup_)
        layoutGroup_->SetMouseMovePartner(this);
}

void CHelpLinkChoice::ShowContextHelp(int helpCommand)
{
    if (owner_ && owner_->GetMonitorClient())
        owner_->GetMonitorClient()->ShowContextHelp(GetHwnd(), static_cast<WORD>(GetItemId()),
                                                    static_cast<WORD>(owner_->GetHelpTopic()),
                                                    static_cast<SHORT>(helpCommand));
}

WORD CHelpLinkChoice::GetCurrentLayoutId()
{
    short stringId = 0, value = 0;
    GetPair(&stringId, &value, static_cast<short>(GetValue()));
    // The layout id is the pair's string id; the pair's value is not used.
    return static_cast<WORD>(stringId);
}

void CHelpLinkChoice::PassLayout()
{
    if (layoutGroup_)
        layoutGroup_->TakeLayout(GetCurrentLayoutId());
}

void CHelpLinkChoice::PassLayoutQuick()
{
    if (layoutGroup_)
        layoutGroup_->TakeLayoutQuick(GetCurrentLayoutId());
}

void CHelpLinkChoice::Refresh()
{
    // The linked control refreshes first. The window's selection must then be read before
    // PassLayout, which derives the layout id from the current value and would otherwise pass on
    // the previous layout.
    if (linked_)
        linked_->Refresh();
    ReadWindowState();
    PassLayout();
}

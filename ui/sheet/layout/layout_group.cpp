/*
 * Turns three events into fresh option lists for the paper choices: a new layout, a switched
 * check, and a new value in one of the choices. Each handler has COptionLists update or select a
 * list, then finds the affected choice by key and hands it that list. CMovingRadioGroup sends
 * layout changes in, and some member changes go back to it through NotifyOwner. Bind has to run
 * before SetCheckControl, because it clears the check.
 */
#include "ui/sheet/layout/layout_group.h"

#include <algorithm>

#include "ui/driverui/capability_access.h"
#include "ui/sheet/checks/layout_controls.h"
#include "ui/sheet/choices/paper_choice.h"
#include "ui/sheet/layout/moving_radio_group.h"
#include "ui/sheet/lists/option_lists.h"
#include "ui/sheet/settings_sheet.h"

namespace {

constexpr short kSourceChoice = 9051;
constexpr WORD kFirstTrayName = 362;

} // namespace

// The layout group's Init clears its coordinator, so Init has to run before this. Members added
// earlier stay registered. The quality group is given this coordinator but no pointer to it is
// kept.
void CLayoutGroup::Bind(CSettingsSheet* sheet, COptionLists* lists, CMovingRadioGroup* layoutGroup,
                        CSheetRadioGroup2* qualityGroup)
{
    sheet_ = sheet;
    lists_ = lists;
    layoutGroup_ = layoutGroup;
    check_ = nullptr;
    if (layoutGroup_)
        layoutGroup_->SetCoordinator(this);
    if (qualityGroup)
        qualityGroup->SetCoordinator(this);
}

// Null and repeated controls are ignored, so a broadcast reaches each member once.
void CLayoutGroup::AddMember(CPaperChoice* control)
{
    if (control && !HasMember(control))
        members_.push_back(control);
}

int CLayoutGroup::HasMember(CPaperChoice* control)
{
    return std::find(members_.begin(), members_.end(), control) != members_.end() ? 1 : 0;
}

int CLayoutGroup::Alternate() { return check_ && check_->GetValue() == 1 ? 1 : 0; }

CChoiceList* CLayoutGroup::GetListForKey(short key) { return lists_ ? lists_->GetListForKey(key, Alternate()) : nullptr; }

CPaperChoice* CLayoutGroup::FindMember(short key)
{
    for (CPaperChoice* member : members_)
        if (member->GetKeyId() == key)
            return member;
    return nullptr;
}

// An unknown key or a missing list leaves everything as it is. Without force, a member already
// holding the list is skipped; force hands it over again, for callers that have just had the
// list's entries updated.
void CLayoutGroup::SwitchList(short key, int alternate, int force)
{
    CPaperChoice* member = FindMember(key);
    CChoiceList* list = lists_ ? lists_->GetListForKey(key, alternate) : nullptr;
    if (member && list && (force || member->GetList() != list))
        member->SetList(list);
}

// 3462 and 3465 follow the check, while 3463 and 3464 use alternate 0 whatever its state. With the
// check ticked, 3465 updates its pair with 1 and choice 9058 gets the list for 1. Other layouts
// have no pair and do nothing.
void CLayoutGroup::RebuildForLayout(WORD layoutId)
{
    if (!lists_)
        return;
    switch (layoutId) {
    case 3462:
    case 3465: {
        const int alternate = Alternate();
        lists_->UpdateLayoutPair(layoutId, alternate);
        SwitchList(layoutId == 3462 ? 9057 : 9058, alternate, 1);
        break;
    }
    case 3463:
    case 3464:
        lists_->UpdateLayoutPair(layoutId, 0);
        SwitchList(layoutId == 3463 ? 9055 : 9056, 0, 1);
        break;
    default:
        break;
    }
}

void CLayoutGroup::BroadcastLayout(WORD layoutId, int phase)
{
    for (CPaperChoice* member : members_)
        member->OnLayoutChanged(layoutId, phase);
}

void CLayoutGroup::OnLayoutChanged(WORD layoutId, int phase)
{
    if (auto* check = dynamic_cast<CLayoutMember*>(check_))
        check->OnLayoutChanged(layoutId, phase);
    // Skipped in the detaching phase. Otherwise all four pairs are rebuilt, not just the new
    // layout's, before the members hear of the change.
    if (phase != 2)
        for (WORD id : {3462, 3463, 3464, 3465})
            RebuildForLayout(id);
    BroadcastLayout(layoutId, phase);
}

// A full change for the members alone: the check is not told, and only this layout's pair is
// rebuilt.
void CLayoutGroup::Recompute(WORD layoutId)
{
    BroadcastLayout(layoutId, 2);
    BroadcastLayout(layoutId, 1);
    RebuildForLayout(layoutId);
}

void CLayoutGroup::OnCheckChanged(CControl* check)
{
    const int alternate = check && check->GetValue() == 1 ? 1 : 0;
    if (lists_)
        lists_->SwitchAlternate(alternate);
    // Not forced, so a choice whose list is the same in both states is left alone.
    SwitchList(9523, alternate, 0);
    SwitchList(9524, alternate, 0);
    RebuildForLayout(3462);
}

void CLayoutGroup::OnMemberChanged(CPaperChoice* member)
{
    if (!member)
        return;
    const short key = member->GetKeyId();
    const WORD layout = layoutGroup_ ? layoutGroup_->GetLayout() : 0;
    // The cases that return here skip the NotifyOwner call at the end.
    switch (key) {
    case 9056:
        SwitchList(9489, 1, 1);
        RebuildForLayout(3464);
        return;
    case 9489:
    case 9490:
        SwitchList(9056, 1, 1);
        RebuildForLayout(3464);
        return;
    case 9055:
        SwitchList(9506, 1, 1);
        RebuildForLayout(3463);
        return;
    case 9506:
    case 9507:
        SwitchList(9055, 1, 1);
        RebuildForLayout(3463);
        return;
    case 9054:
        SwitchList(9562, 1, 1);
        return;
    case 9562:
        SwitchList(9054, 1, 1);
        return;
    case 9059:
    case 9563:
        SwitchList(key == 9059 ? 9563 : 9059, 1, 1);
        if (layout == 3468)
            CheckPaperSource(key);
        return;
    case 9060:
        if (layout == 3465 || layout == 3466)
            CheckPaperSource(key);
        return;
    case 9053:
        CheckPaperSource(key);
        return;
    default:
        break;
    }
    // 9542 and 9543 mirror each other at all times, 9523 and 9524 only while the check is ticked.
    // With it unticked, a change to 9523 leaves twin at 0 and copies nothing, but 3462 is still
    // rebuilt.
    short twin = 0;
    if (key == 9542 || key == 9543)
        twin = key == 9542 ? 9543 : 9542;
    else if (Alternate() && (key == 9523 || key == 9524))
        twin = key == 9523 ? 9524 : 9523;
    if (CPaperChoice* other = twin ? FindMember(twin) : nullptr)
        other->SetValue(member->GetValue());
    if (key == 9542 || key == 9543)
        RebuildForLayout(3465);
    else if (key == 9523 || key == 9524)
        RebuildForLayout(3462);
    if (layoutGroup_)
        layoutGroup_->NotifyOwner();
}

void CLayoutGroup::CheckPaperSource(short key)
{
    CPaperChoice* media = FindMember(key);
    CPaperChoice* source = FindMember(kSourceChoice);
    if (!media || !source || !sheet_)
        return;
    CCapabilityAccess& caps = *sheet_->GetCapabilities();
    short stringId = 0, value = 0;
    media->GetPair(&stringId, &value, static_cast<short>(media->GetValue()));
    if (CCapabilityAccess::HasMediaBit2000(caps.MediaTypeFromNameId(static_cast<WORD>(stringId)))) {
        source->SetValue(0);
        return;
    }
    short index = 0;
    if (sheet_->IsClass(0, 0) && source->FindStringId(kFirstTrayName, &value, &index))
        source->SetValue(index);
    // Tested after the tray lookup and without an else, so value 0 wins if both class tests hold.
    if (sheet_->IsClass(1, 0))
        source->SetValue(0);
}

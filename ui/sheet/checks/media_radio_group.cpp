/*
 * Links a radio group of page layouts with the layout group in both directions. A click or a
 * selection passes through the base class, brings the list back and hands the member's layout on
 * through FollowSelection. A layout change comes in through OnLayoutChanged and only rewrites what
 * the members show. The item table serves both directions.
 */
#include "ui/sheet/checks/media_radio_group.h"

#include <utility>

#include "ui/kit/choice_list.h"
#include "ui/sheet/layout/moving_radio_group.h"

namespace {

constexpr WORD kPlainLayout = 3461;
// The pairs follow no fixed offset: 3471 lies 9 above its layout, 3472 only 7, so each one has to
// be listed.
constexpr std::pair<short, WORD> kLayoutOfItem[] = {
    {3471, 3462}, {3472, 3465}, {3473, 3464}, {3474, 3463}, {3475, 3466}, {3476, 3468}, {3477, 3467},
};
constexpr short kHide = 0;
constexpr short kShow = 5;

} // namespace

void CMediaRadioGroup::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                            int visible, int enabled, CControl* target, CMovingRadioGroup* layoutGroup)
{
    CRadioGroup::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, target);
    layoutGroup_ = layoutGroup;
    if (layoutGroup_)
        layoutGroup_->AddRadioGroup(this);
}

WORD CMediaRadioGroup::LayoutOfItem(short item)
{
    for (const auto& [memberItem, layout] : kLayoutOfItem)
        if (memberItem == item)
            return layout;
    // Item 0, which stands for no selection, also ends here, so a caller that must tell the two
    // apart has to test GetSelected itself.
    return kPlainLayout;
}

WORD CMediaRadioGroup::GetSelectedLayout()
{
    CControl* selected = GetSelected();
    return LayoutOfItem(selected ? selected->GetItemId() : 0);
}

// The group's selection stays where it is: only what each member shows follows the layout.
void CMediaRadioGroup::OnLayoutChanged(WORD layoutId, int phase)
{
    if (phase == 2)
        return;
    for (CControl* member = members_.FirstMember(); member; member = members_.NextMember(member)) {
        // Values are written to the members directly; going through Select would call
        // FollowSelection and hand a layout back in the middle of a change.
        member->SetValue(LayoutOfItem(member->GetItemId()) == layoutId ? 1 : 0);
        member->UpdateDisplay();
    }
}

void CMediaRadioGroup::ShowList(int)
{
    if (textPanel_)
        textPanel_->ShowWindow(kHide);
    if (!list_)
        return;
    list_->ShowWindow(kShow);
    if (!list_->IsEnabled())
        list_->SetEnabled(1);
}

void CMediaRadioGroup::OnMemberClicked(CControl* member)
{
    CRadioGroup::OnMemberClicked(member);
    ShowList(0);
    FollowSelection();
}

void CMediaRadioGroup::Select(CControl* member)
{
    CRadioGroup::Select(member);
    if (member && member->GetValue())
        ShowList(0);
    FollowSelection();
}

void CMediaRadioGroup::UpdateFromMembers()
{
    CRadioGroup::UpdateFromMembers();
    // Loading stops at showing the list and does not call FollowSelection, so it hands no layout
    // to the layout group.
    ShowList(0);
}

// A group without a selection leaves the layout alone. The layout list shows the layout taken,
// as the settings read the layout from it.
void CMediaRadioGroup::FollowSelection()
{
    if (!GetSelected() || !layoutGroup_)
        return;
    const WORD layout = GetSelectedLayout();
    // A member whose layout is already in force ends here, which spares a needless layout change.
    if (layout == layoutGroup_->GetLayout())
        return;
    short value = 0, index = 0;
    // If the control is no choice list or does not hold the layout, only the list update is
    // skipped; the layout is still taken.
    if (auto* list = dynamic_cast<CChoiceControl*>(list_);
        list && list->FindStringId(static_cast<short>(layout), &value, &index)) {
        list->SetValue(index);
        list->UpdateDisplay();
    }
    layoutGroup_->TakeLayout(layout);
}

void CMediaRadioMember::UpdateDisplay()
{
    CCheckBox::UpdateDisplay();
    if (!Attached())
        return;
    const LONG style = GetWindowLongW(window_, GWL_STYLE);
    // Changes the tab-stop bit alone and carries the other style bits over.
    SetWindowLongW(window_, GWL_STYLE, GetValue() == 1 ? style | WS_TABSTOP : style & ~WS_TABSTOP);
}

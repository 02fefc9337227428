/*
 * Carries a layout change from the radio group to the controls that depend on it. The two Take
 * methods store the id and start either a quick change (phase 0) or a full one (phase 2, then 1);
 * NotifyLayout then calls every registered member and the coordinator, which passes the change on
 * to the paper choices.
 */
#include "ui/sheet/layout/moving_radio_group.h"

#include <algorithm>

#include "ui/kit/bitmap_controls.h"
#include "ui/kit/dialog_base.h"
#include "ui/sheet/layout/layout_group.h"

namespace {

constexpr WORD kFittedLayout = 3462;
constexpr short kFittedPicture = 2743;

void Remove(std::vector<CLayoutMember*>& members, CLayoutMember* member)
{
    members.erase(std::remove(members.begin(), members.end(), member), members.end());
}

} // namespace

// Clears the partner, coordinator and picture, so these have to be set after Init.
void CMovingRadioGroup::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                             int visible, int enabled, CControl* target)
{
    CGroupControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, target);
    layout_ = 0;
    mouseMovePartner_ = nullptr;
    coordinator_ = nullptr;
    layoutPicture_ = nullptr;
    pictureMember_ = nullptr;
}

void CMovingRadioGroup::OnMouseMove()
{
    if (mouseMovePartner_)
        mouseMovePartner_->OnMouseMove();
}

void CMovingRadioGroup::SetLayoutPicture(CBitmapControl* picture, CLayoutMember* member)
{
    layoutPicture_ = picture;
    pictureMember_ = member;
}

void CMovingRadioGroup::RemoveRadioGroup(CLayoutMember* group) { Remove(radioGroups_, group); }
void CMovingRadioGroup::RemoveCheck(CLayoutMember* control) { Remove(checks_, control); }

// The layout id doubles as the caption's string id, except for 3462, which shows an empty text and
// picture 2743 instead.
void CMovingRadioGroup::ShowCaption(WORD layoutId)
{
    if (layoutId == kFittedLayout) {
        SetText(u"");
        if (layoutPicture_)
            layoutPicture_->SetImage(kFittedPicture);
    } else {
        SetTextId(static_cast<short>(layoutId));
    }
    SetVisible(1);
}

void CMovingRadioGroup::ShowLayout(WORD layoutId)
{
    ShowCaption(layoutId);
    NotifyLayout(layoutId, 0);
}

// Phase 2 reaches everyone before phase 1 starts, so no control attaches while another still has
// to detach. Unlike the quick path, this one also tells the owner.
void CMovingRadioGroup::SetLayout(WORD layoutId)
{
    NotifyLayout(layoutId, 2);
    NotifyLayout(layoutId, 1);
    ShowCaption(layoutId);
    NotifyOwner();
}

void CMovingRadioGroup::TakeLayoutQuick(WORD layoutId)
{
    layout_ = layoutId;
    ShowLayout(layoutId);
}

// The id is stored first, so layout_ is already the new one while members are being notified.
void CMovingRadioGroup::TakeLayout(WORD layoutId)
{
    layout_ = layoutId;
    SetLayout(layoutId);
}

// A member must not add to or remove from this list during its call, as that would invalidate the
// loop's iterators.
void CMovingRadioGroup::Notify(const std::vector<CLayoutMember*>& members, WORD layoutId, int phase)
{
    for (CLayoutMember* member : members)
        member->OnLayoutChanged(layoutId, phase);
}

// The order is fixed: the coordinator runs after the checks, groups, edits and scrolls, and the
// framing boxes come last.
void CMovingRadioGroup::NotifyLayout(WORD layoutId, int phase)
{
    Notify(checks_, layoutId, phase);
    Notify(radioGroups_, layoutId, phase);
    Notify(numEdits_, layoutId, phase);
    Notify(scrolls_, layoutId, phase);
    if (coordinator_)
        coordinator_->OnLayoutChanged(layoutId, phase);
    if (pictureMember_)
        pictureMember_->OnLayoutChanged(layoutId, phase);
    if (tileButton_)
        tileButton_->OnLayoutChanged(layoutId, phase);
    Notify(framingBoxes_, layoutId, phase);
}

void CMovingRadioGroup::NotifyOwner()
{
    if (owner_)
        owner_->OnControlModified();
}

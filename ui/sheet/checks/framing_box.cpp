/*
 * Shows a group box while at least one framed control is visible and hides it otherwise, an empty
 * list included; phase 2 leaves it alone.
 */
#include "ui/sheet/checks/framing_box.h"

#include <algorithm>

#include "ui/sheet/layout/moving_radio_group.h"

void CFramingBox::Init(CDialogBase* owner, short itemId, CMovingRadioGroup* layoutGroup,
                       std::vector<CWndObject*> framed)
{
    CGroupControl::Init(owner, -1, 0, itemId, 0, 0, 1, 1, nullptr);
    framed_ = std::move(framed);
    if (layoutGroup)
        layoutGroup->AddFramingBox(this);
}

void CFramingBox::OnLayoutChanged(WORD, int phase)
{
    if (phase == 2)
        return;
    // The framed pointers are used unchecked, so none may be null.
    SetVisible(std::any_of(framed_.begin(), framed_.end(), [](CWndObject* control) { return control->IsVisible(); })
                   ? 1
                   : 0);
}

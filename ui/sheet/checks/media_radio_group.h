#pragma once
// The media layout group (9400): choosing a member hands its layout to the layout group and
// brings the layout list back in place of the text panel; a member shows selected, and is a
// tab stop, while its layout is the sheet's.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/radio_group.h"
#include "ui/sheet/layout/layout_member.h"

class CMovingRadioGroup;

class CMediaRadioGroup : public CRadioGroup, public CLayoutMember {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CControl* target, CMovingRadioGroup* layoutGroup);
    using CRadioGroup::Init;
    void OnMemberClicked(CControl* member) override;
    void Select(CControl* member) override;
    void UpdateFromMembers() override;
    void OnLayoutChanged(WORD layoutId, int phase) override;

    WORD GetSelectedLayout();
    static WORD LayoutOfItem(short item);
    void ShowList(int flag);
    void SetListControl(CControl* list) { list_ = list; }
    void SetTextPanel(CWndObject* panel) { textPanel_ = panel; }

private:
    void FollowSelection();

    CMovingRadioGroup* layoutGroup_ = nullptr;
    CControl* list_ = nullptr;
    CWndObject* textPanel_ = nullptr;
};

// A member of the media group, standing beside the layout list that offers the other layouts.
// Taking the focus chooses it, so while the list holds another layout Tab passes it by: passing
// over a choice must not make it. It is reached then by a click, or by its layout in the list.
class CMediaRadioMember : public CCheckBox {
public:
    void UpdateDisplay() override;
};

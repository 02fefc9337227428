#pragma once
// The media layout group (9400): choosing a member hands its layout to the layout group and
// brings the layout list back in place of the text panel; a member shows selected while its
// layout is the sheet's.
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

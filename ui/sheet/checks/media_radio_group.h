#pragma once
// The media layout group (9400): choosing a member hands its layout to the layout group and
// brings the layout list back in place of the text panel.
#include "ui/kit/radio_group.h"

class CMovingRadioGroup;

class CMediaRadioGroup : public CRadioGroup {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CControl* target, CMovingRadioGroup* layoutGroup);
    using CRadioGroup::Init;
    void OnMemberClicked(CControl* member) override;
    void Select(CControl* member) override;
    void UpdateFromMembers() override;

    WORD GetSelectedLayout();
    void ShowList(int flag);
    void SetListControl(CControl* list) { list_ = list; }
    void SetTextPanel(CWndObject* panel) { textPanel_ = panel; }

private:
    void FollowSelection();

    CMovingRadioGroup* layoutGroup_ = nullptr;
    CControl* list_ = nullptr;
    CWndObject* textPanel_ = nullptr;
};

#pragma once
// The sheet's choice controls over the option lists: the base that takes part in the layout
// coordination, the paper-size choices with the custom size, the poster-size and tile-reset
// choices, and the layout list.
#include "ui/kit/choice_list.h"
#include "ui/sheet/layout/layout_member.h"

class CLayoutGroup;
class CMovingRadioGroup;
class CSettingsSheet;

class CPaperChoice : public CChoiceControl, public CLayoutMember {
public:
    virtual void Init(CSettingsSheet* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, short kind, CChoiceList* list, CLayoutGroup* coordinator);
    using CChoiceControl::Init;
    void Attach() override;
    void Refresh() override;
    void ResetToDefault() override;
    // Unless detaching, the control switches to the coordinator's list for its key; then the
    // layout rule, then the partner.
    void OnLayoutChanged(WORD layoutId, int phase) override;

protected:
    CSettingsSheet* Sheet() const { return sheet_; }
    CLayoutGroup* Coordinator() const { return coordinator_; }
    void ShowManualFeedNotice();

private:
    CLayoutGroup* coordinator_ = nullptr;
    CSettingsSheet* sheet_ = nullptr;
    int manualFeedCandidate_ = 0;
    int noticeApplies_ = 0;
};

class CPaperSizeChoice : public CPaperChoice {
public:
    void SetPartners(CControl* first, CControl* second);
    void SyncPartner(int compare);
    // The user's custom papers, as stored now, replace the ones listed; the paper last chosen
    // in the custom paper dialog becomes the current item.
    void MergeCustomPapers();
    void Refresh() override;
    void ResetToDefault() override;
    void SetFilled(int filled) override;

protected:
    CControl* first_ = nullptr;
    CControl* second_ = nullptr;

private:
    void RewriteCustomItem();
    void OpenCustomPaperDialog();
};

class CPaperSizeCombo : public CPaperSizeChoice {
public:
    void SetFurtherPartner(CControl* partner) { further_ = partner; }
    void ReadWindowState() override;
    void ResetToDefault() override;

private:
    CControl* further_ = nullptr;
};

class CPaperSizeCombo2 : public CPaperSizeChoice {
public:
    void SetPosterChoice(CChoiceControl* poster) { poster_ = poster; }
    void Refresh() override;

private:
    CChoiceControl* poster_ = nullptr;
};

class CResetChoice : public CPaperChoice {
public:
    void Refresh() override;
};

class CHelpLinkChoice : public CChoiceControl {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, short kind, CChoiceList* list, CMovingRadioGroup* layoutGroup);
    using CChoiceControl::Init;
    void ShowContextHelp(int helpCommand) override;
    void Refresh() override;
    // The layout id of the chosen layout.
    WORD GetCurrentLayoutId();
    void PassLayout();
    void PassLayoutQuick();
    void SetLinkedControl(CControl* control) { linked_ = control; }
    CControl* GetLinkedControl() const { return linked_; }

private:
    CMovingRadioGroup* layoutGroup_ = nullptr;
    CControl* linked_ = nullptr;
};

#pragma once
// CLayoutGroup, the layout coordinator: keeps the paper choices of the layout modes
// consistent. It re-points twin controls to their option lists, copies values between twins,
// rebuilds the paper-pair lists for a layout, resets the paper source when the media calls
// for it, and passes every layout change on to the paper choices.
#include <vector>

#include "platform/win/types.h"

class CControl;
class CChoiceList;
class COptionLists;
class CMovingRadioGroup;
class CPaperChoice;
class CSettingsSheet;
class CSheetRadioGroup2;

class CLayoutGroup {
public:
    CLayoutGroup() = default;
    virtual ~CLayoutGroup() = default;
    CLayoutGroup(const CLayoutGroup&) = delete;
    CLayoutGroup& operator=(const CLayoutGroup&) = delete;

    virtual void Bind(CSettingsSheet* sheet, COptionLists* lists, CMovingRadioGroup* layoutGroup,
                      CSheetRadioGroup2* qualityGroup);
    virtual void AddMember(CPaperChoice* control);
    virtual int HasMember(CPaperChoice* control);
    // The check that selects the alternate fitted-page lists.
    virtual void SetCheckControl(CControl* check) { check_ = check; }
    virtual void OnLayoutChanged(WORD layoutId, int phase);
    virtual void OnMemberChanged(CPaperChoice* member);
    virtual void CheckPaperSource(short key);
    virtual void OnCheckChanged(CControl* check);
    virtual void BroadcastLayout(WORD layoutId, int phase);
    virtual CPaperChoice* FindMember(short key);
    virtual void RebuildForLayout(WORD layoutId);
    virtual CChoiceList* GetListForKey(short key);
    virtual void SwitchList(short key, int alternate, int force);
    virtual void Recompute(WORD layoutId);

private:
    int Alternate();

    CSettingsSheet* sheet_ = nullptr;
    COptionLists* lists_ = nullptr;
    CControl* check_ = nullptr;
    std::vector<CPaperChoice*> members_;
    CMovingRadioGroup* layoutGroup_ = nullptr;
};

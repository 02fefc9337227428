#pragma once
// Two-sided layout modes: the mode check (9467) offers the two mode boxes (9468, 9469) in place
// of collation and the paired-page check, and the mode group (9423) puts them back to the
// first mode whenever the layout changes.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/radio_group.h"
#include "ui/sheet/checks/sheet_checks.h"
#include "ui/sheet/layout/layout_member.h"

class CMovingRadioGroup;
class CSheetCheck10;

// A radio member with a picture of its own that follows the layout rule.
class CSheetCheckBox : public CCheckBox, public CLayoutMember {
public:
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CRadioGroup* group, short imageId);
    using CCheckBox::Init;
    short GetImageId() const { return imageId_; }
    void OnLayoutChanged(WORD layoutId, int phase) override;

private:
    short imageId_ = 0;
};

class CSheetCheckBox2 : public CSheetCheckBox {
public:
    void SetModeCheck(CSheetCheck10* check) { modeCheck_ = check; }

protected:
    CSheetCheck10* modeCheck_ = nullptr;
};

// The mode check: each click swaps the mode boxes with collation and the paired-page check.
class CSheetCheck10 : public CSheetCheck {
public:
    void SetControls(CControl* firstBox, CControl* secondBox, CControl* collate, CControl* pairedPages);
    void OnClick(int activate) override;
    void OnLayoutChanged(WORD layoutId, int phase) override;
    void SetToggle(int flag) { toggle_ = flag; }

private:
    int toggle_ = 0;
    CControl* firstBox_ = nullptr;
    CControl* secondBox_ = nullptr;
    CControl* collate_ = nullptr;
    CControl* pairedPages_ = nullptr;
};

// A radio group registered with the layout group; layout changes reach it and its members.
class CSheetRadioGroup : public CRadioGroup, public CLayoutMember {
public:
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CControl* target, CMovingRadioGroup* layoutGroup);
    using CRadioGroup::Init;
    void OnLayoutChanged(WORD layoutId, int phase) override;

protected:
    void PassToMembers(WORD layoutId, int phase);

    CMovingRadioGroup* layoutGroup_ = nullptr;
};

class CLayoutRadioGroup : public CSheetRadioGroup {
public:
    void SetControls(CControl* firstBox, CControl* secondBox, CSheetCheck10* modeCheck, CControl* collate,
                     CControl* pairedPages);
    void OnLayoutChanged(WORD layoutId, int phase) override;

private:
    void KeepMode();
    void ResetMode();

    CControl* firstBox_ = nullptr;
    CControl* secondBox_ = nullptr;
    CSheetCheck10* modeCheck_ = nullptr;
    CControl* collate_ = nullptr;
    CControl* pairedPages_ = nullptr;
    WORD remembered_ = 0;
    bool recordNext_ = false;
};

#pragma once
// The page-layout area's labels, numeric edit and scroll controls, which follow the layout
// mode and the fit-to-page check, and the sheet's radio groups that move a partner.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/numeric_controls.h"
#include "ui/kit/radio_group.h"
#include "ui/kit/static_controls.h"
#include "ui/sheet/layout/layout_member.h"

class CLayoutGroup;
class CMovingRadioGroup;

// The gating rule: the layout rule, then enabled exactly while the gating check is clear.
class CLayoutGated : public CLayoutMember {
public:
    void SetGatingCheck(CControl* check) { gate_ = check; }

protected:
    void ApplyGate(CControl& self, WORD layoutId, int phase);
    void Gate(CControl& self);

private:
    CControl* gate_ = nullptr;
};

class CSheetStatic : public CStaticControl, public CLayoutGated {
public:
    void OnLayoutChanged(WORD layoutId, int phase) override { ApplyGate(*this, layoutId, phase); }
};

// A paper choice's label, which follows the layout mode as its choice does.
class CSheetPartnerStatic : public CPartnerStatic, public CLayoutMember {
public:
    void OnLayoutChanged(WORD layoutId, int phase) override;
};

class CLayoutNumEdit : public CRangeNumEdit, public CLayoutGated {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, short minimum, short maximum, short stepped, CControlLink* link,
              CMovingRadioGroup* layoutGroup);
    using CRangeNumEdit::Init;
    void OnLayoutChanged(WORD layoutId, int phase) override { ApplyGate(*this, layoutId, phase); }
};

class CLayoutScroll : public CRangeScroll, public CLayoutGated {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, short minimum, short maximum, short lineStep, short stepped, CControlLink* link,
              CMovingRadioGroup* layoutGroup);
    using CRangeScroll::Init;
    void SetLabel(CSheetStatic* label) { label_ = label; }
    void OnLayoutChanged(WORD layoutId, int phase) override;

private:
    CSheetStatic* label_ = nullptr;
};

// Print quality (9203): the option check 9320 follows the quality chosen.
class CSheetRadioGroup2 : public CRadioGroup {
public:
    void SetOptionCheck(CControl* check) { option_ = check; }
    void SetCoordinator(CLayoutGroup* coordinator) { coordinator_ = coordinator; }
    void OnMemberClicked(CControl* member) override;
    void Select(CControl* member) override;
    void UpdatePartners();

private:
    CControl* option_ = nullptr;
    CLayoutGroup* coordinator_ = nullptr;
};

// A group whose partner follows the selected member: after a click, after a checked member is
// selected and after the members were loaded.
class CSelectionRadioGroup : public CRadioGroup {
public:
    void OnMemberClicked(CControl* member) override;
    void Select(CControl* member) override;
    void UpdateFromMembers() override;
    virtual void OnSelection(CControl* member) = 0;
};

// Colour options (9080): the manual choice frees its button; the automatic one resets the
// colour level to 2.
class CSheetRadioGroup3 : public CSelectionRadioGroup {
public:
    void SetButton(CControl* button) { button_ = button; }
    void OnSelection(CControl* member) override;

private:
    CControl* button_ = nullptr;
};

// Machine options (9140): the option check is offered with the second and third choice.
class COptionRadioGroup : public CSelectionRadioGroup {
public:
    void SetButton(CControl* check) { check_ = check; }
    void OnSelection(CControl* member) override;

private:
    CControl* check_ = nullptr;
};

// The option check (9144), enabled by its option group.
class COptionCheck : public CCheckButton {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, COptionRadioGroup* group);
    using CCheckButton::Init;
};

#pragma once
// The sheet's check controls that keep partner controls consistent when they are clicked,
// when the layout mode changes, or when they are bound.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/control_links.h"
#include "ui/sheet/layout/layout_member.h"

class CMovingRadioGroup;
class CLayoutGroup;
class CSettingsSheet;
class CPaperSizeChoice;
class CPaperTypeChoice;
class CSheetStatic;
class CLayoutNumEdit;
class CLayoutScroll;
class CRadioGroup;

// IsPrinterClass for a control's owner; false without one.
bool IsClassOf(CDialogBase* owner, int printerClass, int variant);

// A check that follows the layout rule and passes layout changes to its linked control.
class CSheetCheck : public CCheckButton, public CLayoutMember {
public:
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CLayoutMember* linked, CMovingRadioGroup* layoutGroup);
    using CCheckButton::Init;
    void OnLayoutChanged(WORD layoutId, int phase) override;

protected:
    void Clear();

    CLayoutMember* linked_ = nullptr;
    CMovingRadioGroup* layoutGroup_ = nullptr;
};

// Collation (9440): reset by the layouts that print one copy set, blocked by two-sided printing.
class CSheetCheck3 : public CSheetCheck {
public:
    void InitWithLink(CDialogBase* owner, short keyId, short itemId, short helpId, CMovingRadioGroup* layoutGroup,
                      CFocusLink* link);
    void SetBlockingCheck(CControl* check) { blocking_ = check; }
    void OnClick(int activate) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void SetEnabled(int flag) override;
    void OnLayoutChanged(WORD layoutId, int phase) override;

private:
    CFocusLink* link_ = nullptr;
    CControl* blocking_ = nullptr;
};

class CSheetCheck16;

// Fit to page (9233): checked fits onto a sheet paper, clear scales by the scale controls.
class CSheetCheck4 : public CSheetCheck {
public:
    void SetPartners(CSheetStatic* label, CLayoutScroll* scroll, CLayoutNumEdit* edit, CPaperSizeChoice* target,
                     CSheetCheck16* fit);
    void OnClick(int activate) override;
    void OnLayoutChanged(WORD layoutId, int phase) override;

private:
    bool HasPartners() const { return label_ && scroll_ && edit_ && target_ && fit_; }
    void ApplyRule(bool checked);

    CSheetStatic* label_ = nullptr;
    CLayoutScroll* scroll_ = nullptr;
    CLayoutNumEdit* edit_ = nullptr;
    CPaperSizeChoice* target_ = nullptr;
    CSheetCheck16* fit_ = nullptr;
};

// Two-sided printing (9266): frees its binding check, and blocks collation and all but the
// media a two-sided page takes.
class CSheetCheck5 : public CSheetCheck {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CLayoutMember* linked, CMovingRadioGroup* layoutGroup) override;
    using CSheetCheck::Init;
    void SetPartners(CControl* second, CPaperTypeChoice* media);
    void SetDependent(CControl* dependent) { dependent_ = dependent; }
    void OnClick(int activate) override;
    void Reset();
    void OnLayoutChanged(WORD layoutId, int phase) override;

private:
    void HoldBackPartners(bool on);

    CControl* dependent_ = nullptr;
    CControl* second_ = nullptr;
    CPaperTypeChoice* media_ = nullptr;
};

// The binding edge (9268), usable only while two-sided printing is on.
class CSheetCheck6 : public CSheetCheck {
public:
    void SetGate(CSheetCheck5* gate, CFocusLink* link);
    void OnClick(int activate) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void SetEnabled(int flag) override;
    void OnLayoutChanged(WORD layoutId, int phase) override;

private:
    CSheetCheck5* gate_ = nullptr;
    CFocusLink* link_ = nullptr;
};

// The alternate fitted-page lists (9520).
class CSheetCheck7 : public CCheckButton, public CLayoutMember {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CLayoutGroup* coordinator);
    using CCheckButton::Init;
    void OnClick(int activate) override;
    void OnLayoutChanged(WORD layoutId, int phase) override;

private:
    CLayoutGroup* coordinator_ = nullptr;
};

// The exclusive pair 9208 / 9272 of class (0,2).
class CSheetCheck11 : public CCheckButton {
public:
    void SetOther(CControl* other) { other_ = other; }
    void OnClick(int activate) override;

private:
    CControl* other_ = nullptr;
};
using CSheetCheck12 = CSheetCheck11;

// Page borders (9450) and mirror image (9237): cleared where the layout hides or locks them.
class CSheetCheck13 : public CSheetCheck {
public:
    void OnLayoutChanged(WORD layoutId, int phase) override;
};
using CSheetCheck14 = CSheetCheck13;

// Booklet fit (9556): only the booklet keeps it.
class CSheetCheck15 : public CSheetCheck {
public:
    void OnLayoutChanged(WORD layoutId, int phase) override;
};

// Fit on the paper (9267): usable while fit to page is on.
class CSheetCheck16 : public CSheetCheck {
public:
    void SetSource(CControl* source) { source_ = source; }
    void OnLayoutChanged(WORD layoutId, int phase) override;

private:
    CControl* source_ = nullptr;
};

// Dry time off/on (9163 / 9164): the seconds controls work only while it is on.
class CSheetCheckBox3 : public CCheckBox {
public:
    void SetPartners(CControl* first, CControl* second, bool enablesWhenChecked);
    void OnClick(int activate) override;

private:
    CControl* first_ = nullptr;
    CControl* second_ = nullptr;
    bool enablesWhenChecked_ = false;
};
using CSheetCheckBox4 = CSheetCheckBox3;

// Portrait / landscape (9209 / 9210): taking the focus enables its target.
class CValueCheckBox : public CCheckBox {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CRadioGroup* group, CControl* target);
    using CCheckBox::Init;
    void OnSetFocus() override;
    CControl* GetTarget() const { return target_; }

private:
    CControl* target_ = nullptr;
};

/*
 * Holds a number with its limits in NumericRange and shows it in an edit field or a scroll bar,
 * each with its own copy. A range is either plain, with a minimum, maximum and default, or
 * stepped, with the table as its steps; SetRange picks the mode, and Shown, SetValue and Reset
 * follow it. The two range classes add a pointer to a CControlLink, through which a pair exchanges
 * numbers.
 */
#pragma once
// Controls that hold a number: a digits-only edit field kept in a range or on a six-step
// table, a scroll bar with line, page and thumb steps, and their spinner variants.
#include "ui/kit/control.h"

class CControlLink;

// Entries 1 to 6 of the step table; entry 0 is unused.
inline constexpr short kStepTable[7] = {0, 2, 4, 6, 8, 9, 16};

// The numeric state the edit field and the scroll bar share.
struct NumericRange {
    short value = 0;
    short defaultValue = 0;
    short minimum = 0;
    short maximum = 0;
    short stepped = 0;
    // Stands in for value while stepped is nonzero; Shown picks between the two.
    short steppedValue = 0;
    // From 1 to 6 in stepped mode; the 0 it starts with is raised to 1 by SetRange.
    short stepIndex = 0;
    short steps[7] = {};

    void SetRange(short low, short high, short isStepped);
    short Clamp(int n) const;
    void SetValue(int n);
    short Shown() const { return stepped ? steppedValue : value; }
    // SetRange must come first: with both limits still 0, a default of 5 would become 0.
    void SetDefault(int n) { defaultValue = Clamp(n); }
    void Reset();
};

class CNumEdit : public CControl {
public:
    void Attach() override;
    void UpdateDisplay() override;
    void ReadWindowState() override;
    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnKillFocus() override;
    void SetValue(int value) override;
    int GetValue() override;
    void SetDefault(int value) override;
    int GetDefault() override;
    void ResetToDefault() override;

    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, short minimum, short maximum, short stepped);
    virtual void SetRange(short minimum, short maximum, short stepped);
    // Returns 1 to let a character through and 0 to drop it; digits are passed on to CheckInsert.
    virtual int AcceptChar(WCHAR character);
    virtual int CheckInsert(WCHAR character);
    using CControl::Init;

protected:
    NumericRange range_;
};

class CRangeNumEdit : public CNumEdit {
public:
    void ReadWindowState() override;
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, short minimum, short maximum, short stepped, CControlLink* link);
    virtual void SetRangePartner(CControlLink* link);
    virtual void SetRangeAndPartner(short minimum, short maximum, short stepped, CControlLink* link);
    // A notify of 1 hands a changed number to the partner; other values keep it here.
    virtual void ReadAndNotify(int notify);
    virtual void OnPartnerChanged(int value);
    using CNumEdit::Init;

private:
    // Null for a field without a partner; this class doesn't delete the link.
    CControlLink* link_ = nullptr;
};

class CScrollControl : public CControl {
public:
    void UpdateDisplay() override;
    int Command(HWND window, short code, int first, LPARAM second) override;
    void SetValue(int value) override;
    int GetValue() override;
    void SetDefault(int value) override;
    int GetDefault() override;
    void ResetToDefault() override;

    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, short minimum, short maximum, short lineStep, short stepped);
    virtual void OnScroll(WPARAM wParam, LPARAM lParam, int vertical);
    virtual void SetRange(short minimum, short maximum, short lineStep, short stepped);
    using CControl::Init;

protected:
    NumericRange range_;
    // Counts for plain line steps; stepped mode moves by table entry, and pages have their own
    // step.
    short lineStep_ = 0;
};

class CRangeScroll : public CScrollControl {
public:
    void OnScroll(WPARAM wParam, LPARAM lParam, int vertical) override;
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, short minimum, short maximum, short lineStep, short stepped,
                      CControlLink* link);
    virtual void SetRangePartner(CControlLink* link);
    virtual void SetRangeAndPartner(short minimum, short maximum, short lineStep, short stepped, CControlLink* link);
    virtual void OnPartnerChanged(int value);
    using CScrollControl::Init;

private:
    CControlLink* link_ = nullptr;
};

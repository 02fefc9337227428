/*
 * Lets a label act for another control by forwarding mouse moves and help requests to a target
 * pointer set at Init or later. The derived labels add one link each: to an object updated on a
 * click, to a target that learns of its label, or to a radio group that lists the label. The
 * group-box base keeps the label's data but handles window messages in its own way.
 */
#pragma once
// Static texts that stand for another control, and the group-box base.
#include "ui/kit/control.h"

class CRadioGroupList;

class CStaticControl : public CControl {
public:
    void UpdateDisplay() override;
    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove() override;
    void ShowContextHelp(int helpCommand) override;
    void SetValue(int value) override;
    int GetValue() override;

    virtual int SetTarget(CControl* target);
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CControl* target);
    virtual CControl* GetTarget();
    using CControl::Init;

protected:
    // Not owned and may be null; it is checked before each forwarded call.
    CControl* target_ = nullptr;
};

// Handles focus messages itself and leaves the rest to the window's previous procedure, without
// the label's hit test.
class CGroupControl : public CStaticControl {
public:
    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CClickStatic : public CStaticControl {
public:
    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CControl* target, CWndObject* linked);
    virtual void OnClicked();
    using CStaticControl::Init;

private:
    // Updated on each left button press; null turns the click into an ordinary one.
    CWndObject* linked_ = nullptr;
};

class CStaticControl;

// Controls that know the static standing for them learn it through this operation; a
// pointer, since a 32-bit user word cannot hold one here.
class CStaticUser {
public:
    virtual ~CStaticUser() = default;
    virtual void SetPartnerStatic(CStaticControl* label) = 0;
};

// Init hands this label to the target when the target implements CStaticUser; other targets are
// still kept as plain targets.
class CPartnerStatic : public CStaticControl {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, CControl* target) override;
    using CStaticControl::Init;
};

class CGroupStatic : public CStaticControl {
public:
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CRadioGroupList* group);
    using CStaticControl::Init;
};

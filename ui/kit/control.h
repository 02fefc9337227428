#pragma once
// The base of every item control: an owner dialog, a partner that follows its visibility
// and enabled state, context help, the subclassing of its window and the owner's commands.
#include "ui/kit/wnd_object.h"

class CDialogBase;

// The owner's command codes.
enum ControlCommand : short {
    kCommandHelp = 0,
    kCommandContextMenu = 1,
    kCommandDrawItem = 2,
    kCommandReset = 3,
    kCommandRefresh = 4,
    kCommandBind = 5,
    kCommandReadBack = 6,
    kCommandVScroll = 7,
    kCommandHScroll = 8,
    kCommandClick = 9,
};

// The visible and enabled flags Init takes.
inline constexpr int kShown = 1;
inline constexpr int kHidden = 0;

class CControl : public CWndObject {
public:
    CControl();

    void Attach() override;
    void SetVisible(int flag) override;
    void SetEnabled(int flag) override;
    void Subclass() override;

    using CWndObject::Init;
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled);
    virtual LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual int Command(HWND window, short code, int first, LPARAM second);
    virtual void OnMouseMove();
    virtual void ShowContextHelp(int helpCommand);
    virtual void Refresh();
    virtual void SetTextId(short textId);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual void OnClick(int activate);
    virtual void OnTab(int forward);
    virtual void OnPaint();
    virtual void OnDrawItem(DRAWITEMSTRUCT* item);
    virtual void OnHelp(int helpCommand);
    virtual void SetValue(int value);
    virtual int GetValue();
    virtual void SetDefault(int value);
    virtual int GetDefault();
    virtual void ResetToDefault();
    virtual void SetPartner(CWndObject* partner);
    virtual void SetPartnerMode(int mode);
    virtual int GetPartnerMode();
    virtual void SetUserFlag(int flag);
    virtual int GetUserFlag();

    CDialogBase* GetOwner() const { return owner_; }
    short GetHelpId() const { return helpId_; }

protected:
    // Passes the message on to the window's previous procedure; 0 when there is none.
    LRESULT CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ApplyPartnerRule();
    // The owner's dialog procedure notification after a click or refresh.
    void NotifyChanged();
    void NotifyModified();

    CDialogBase* owner_ = nullptr;
    CWndObject* partner_ = nullptr;
    short helpId_ = 0;
    int partnerMode_ = 0;
    int userFlag_ = 1;
};

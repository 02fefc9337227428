#pragma once
// The root of the control objects: the state of one dialog item as the program sees it,
// kept while the item's window comes and goes.
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

// What a dialog sends its controls on WM_INITDIALOG: its page, its window and the procedure
// its item windows are subclassed with.
#pragma pack(push, 1)
struct BINDREC {
    SHORT pageIndex;
    HWND dialog;
    WNDPROC subclassProc;
};
#pragma pack(pop)

class CWndObject {
public:
    CWndObject();
    virtual ~CWndObject();
    CWndObject(const CWndObject&) = delete;
    CWndObject& operator=(const CWndObject&) = delete;

    virtual void Init(short page, short keyId, short itemId, short textId, int visible, int enabled);
    virtual void Bind(const BINDREC* record);
    virtual void Attach();
    virtual void Detach();
    virtual void UpdateDisplay();
    virtual void ReadWindowState();
    virtual int IsImageDrawn();
    virtual HWND FindWindow(HWND parent, int keep);
    virtual int IsVisible();
    virtual int HasFocus();
    virtual int IsModified();
    virtual int IsEnabled();
    virtual int IsAutoAttach();
    virtual int IsBound();
    virtual void SetAutoAttach(int flag);
    virtual void SetBound(int flag);
    virtual void SetVisible(int flag);
    virtual void SetHasFocus(int flag);
    virtual void SetFocus();
    virtual void SetModified(int flag);
    virtual void SetEnabled(int flag);
    virtual void SetText(const WCHAR* text);
    virtual WCHAR* GetText(WCHAR* buffer, short max);
    virtual void StoreTextId(short textId);
    virtual short GetTextId();
    virtual void ShowWindow(short showCommand);
    virtual HWND GetHwnd();
    virtual int IsHwnd(HWND window);
    virtual short GetItemId();
    virtual int IsItemId(short itemId);
    virtual HWND GetParentHwnd();
    virtual int IsParentHwnd(HWND window);
    virtual void Subclass();
    virtual short GetKeyId();
    virtual int IsKeyId(short keyId);

protected:
    // The window is attached: its handle is known.
    bool Attached() const { return window_ != nullptr; }

    int bound_ = 0;
    int autoAttach_ = 0;
    int visible_ = 1;
    int focus_ = 0;
    int modified_ = 0;
    int enabled_ = 1;
    short pageIndex_ = 0;
    short itemId_ = 0;
    short textId_ = 0;
    short keyId_ = 0;
    RECT clientRect_{};
    HWND window_ = nullptr;
    HWND parentWindow_ = nullptr;
    WNDPROC previousProc_ = nullptr;
    WNDPROC subclassProc_ = nullptr;
    BINDREC bindRecord_{};
};

// Binding, attaching and the stored state of a dialog item's object.
#include "ui/kit/wnd_object.h"

// The qualified name fixes the call to this class's Init, and a derived override could not run
// from here anyway. The object starts visible and enabled, on page 0 and without a window.
CWndObject::CWndObject() { CWndObject::Init(0, 0, 0, 0, 1, 1); }

CWndObject::~CWndObject()
{
    window_ = nullptr;
    parentWindow_ = nullptr;
}

// Resets the binding as well as the ids, and drops the window handle without calling Detach.
// Clearing previousProc_ makes the next Attach call Subclass again.
void CWndObject::Init(short page, short keyId, short itemId, short textId, int visible, int enabled)
{
    pageIndex_ = page;
    keyId_ = keyId;
    itemId_ = itemId;
    textId_ = textId;
    visible_ = visible;
    enabled_ = enabled;
    autoAttach_ = 1;
    bound_ = 0;
    focus_ = 0;
    modified_ = 0;
    window_ = nullptr;
    parentWindow_ = nullptr;
    previousProc_ = nullptr;
    subclassProc_ = nullptr;
    clientRect_ = {};
    bindRecord_ = {};
}

// Takes effect once: a bound or attached object ignores further records. A page index of -1
// accepts a record of any page, while an object of page 2 refuses a record of page 1.
void CWndObject::Bind(const BINDREC* record)
{
    if (!record || bound_ || Attached())
        return;
    if (pageIndex_ != -1 && pageIndex_ != record->pageIndex)
        return;
    // Only a probe, as keep is 0. If the dialog lacks the item, the object stays unbound and a
    // later record can still bind it.
    if (!FindWindow(record->dialog, 0))
        return;
    // The record is copied because Attach looks the item up through it, possibly long after the
    // caller's record is gone.
    bindRecord_ = *record;
    subclassProc_ = record->subclassProc;
    SetBound(1);
    parentWindow_ = record->dialog;
    if (autoAttach_)
        Attach();
}

// The lookup comes last in the test because it overwrites window_. It must not run while a window
// is already attached.
void CWndObject::Attach()
{
    if (!bound_ || Attached() || !FindWindow(bindRecord_.dialog, 1))
        return;
    if (!previousProc_)
        Subclass();
    GetClientRect(window_, &clientRect_);
    // State set while there was no window is pushed out here, which works because window_ is now
    // known.
    SetEnabled(enabled_);
    UpdateDisplay();
}

void CWndObject::Detach()
{
    if (!Attached())
        return;
    // Must run before the handle is cleared, so that an override can still query the window.
    // bound_ stays set, which lets Attach find the item again.
    ReadWindowState();
    window_ = nullptr;
}

void CWndObject::UpdateDisplay()
{
    if (Attached())
        ::ShowWindow(window_, IsVisible() ? SW_SHOWNORMAL : SW_HIDE);
}

void CWndObject::ReadWindowState() {}

int CWndObject::IsImageDrawn() { return 0; }

// A null parent falls back to the remembered dialog, if that window still exists. With keep set
// the result is stored even when it is null, so a failed search leaves the object detached.
HWND CWndObject::FindWindow(HWND parent, int keep)
{
    if (!parent)
        parent = IsWindow(parentWindow_) ? parentWindow_ : nullptr;
    const HWND found = parent ? GetDlgItem(parent, itemId_) : nullptr;
    if (keep)
        window_ = found;
    return found;
}

int CWndObject::IsVisible() { return visible_; }
int CWndObject::HasFocus() { return focus_; }
int CWndObject::IsModified() { return modified_; }
int CWndObject::IsEnabled() { return enabled_; }
int CWndObject::IsAutoAttach() { return autoAttach_; }
int CWndObject::IsBound() { return bound_; }
void CWndObject::SetAutoAttach(int flag) { autoAttach_ = flag; }
void CWndObject::SetBound(int flag) { bound_ = flag; }

void CWndObject::SetVisible(int flag)
{
    // Stored even without a window; UpdateDisplay applies it on the next Attach.
    visible_ = flag;
    if (Attached())
        ::ShowWindow(window_, flag ? SW_SHOWNORMAL : SW_HIDE);
}

void CWndObject::SetHasFocus(int flag) { focus_ = flag; }

void CWndObject::SetFocus()
{
    if (Attached())
        ::SetFocus(window_);
}

void CWndObject::SetModified(int flag) { modified_ = flag; }

void CWndObject::SetEnabled(int flag)
{
    enabled_ = flag;
    if (Attached())
        EnableWindow(window_, flag);
}

void CWndObject::SetText(const WCHAR* text)
{
    if (Attached())
        SetWindowTextW(window_, text);
}

WCHAR* CWndObject::GetText(WCHAR* buffer, short max)
{
    if (!buffer)
        return buffer;
    // Emptied first, so a detached object yields an empty string rather than old buffer contents.
    // max counts the terminator too.
    if (max > 0)
        buffer[0] = 0;
    if (Attached() && max > 0)
        GetWindowTextW(window_, buffer, max);
    return buffer;
}

void CWndObject::StoreTextId(short textId) { textId_ = textId; }
short CWndObject::GetTextId() { return textId_; }

// Leaves visible_ alone, so the next UpdateDisplay goes back to the stored flag.
void CWndObject::ShowWindow(short showCommand)
{
    if (Attached())
        ::ShowWindow(window_, showCommand);
}

HWND CWndObject::GetHwnd() { return window_; }
int CWndObject::IsHwnd(HWND window) { return window == window_ ? 1 : 0; }
short CWndObject::GetItemId() { return itemId_; }
int CWndObject::IsItemId(short itemId) { return itemId == itemId_ ? 1 : 0; }
HWND CWndObject::GetParentHwnd() { return parentWindow_; }
int CWndObject::IsParentHwnd(HWND window) { return window == parentWindow_ ? 1 : 0; }
void CWndObject::Subclass() {}
short CWndObject::GetKeyId() { return keyId_; }
int CWndObject::IsKeyId(short keyId) { return keyId == keyId_ ? 1 : 0; }

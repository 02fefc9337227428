// The dialog base: state shared by every dialog and page, message routing to the dialog or
// the control whose window a message belongs to, and the dialog face colours.
#include "ui/kit/dialog_base.h"

#include "common/csstring.h"
#include "common/csversion.h"

#include <algorithm>

namespace {

// Holds the state a dialog shares with its controls and decides who receives each message.
// RouteDialogMessage finds the dialog object for a window, or for its parent, and calls
// WindowProc. That passes the dialog's own messages to HandleMessage and an item's messages to the
// registered control, the recorded previous procedure or the system default. Commands take a
// second path, through DispatchToControl and Broadcast, over the same list of children. Many of
// the other methods are neutral defaults for derived classes to override.
short UILevelOf(CSOSVersion version)
{
    switch (version) {
    case CSOSWin9x:
        return 400;
    case CSOSWinNT:
        return 401;
    default:
        return 310;
    }
}

// Painting, mouse moves and the right button are not in the list, so a read-only item still draws
// itself and can still give context help.
bool SwallowedWhileReadOnly(UINT message)
{
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

} // namespace

CDialogBase::CDialogBase() : uiLevel_(UILevelOf(CSGetOSVersion()))
{
    // Settings start out as the object's own zeroed image, so GetSettings has something to return
    // from the start. The pointer leads into this same object, which a plain copy would get wrong.
    settings_ = reinterpret_cast<SHEETSETTINGS*>(ownSettings_);
}

// Registered controls are not owned and are not deleted here; the brushes are released by
// DeleteBrushes.
CDialogBase::~CDialogBase() = default;

// Window handles are never cut to 16 bits here, so every handle is already whole.
HWND CDialogBase::NormaliseHandle(HWND window) { return window; }

LRESULT CDialogBase::HandleMessage(HWND, UINT, WPARAM, LPARAM) { return 1; }
int CDialogBase::Run() { return 1; }
void CDialogBase::SetKeyId(short keyId) { keyId_ = keyId; }
short CDialogBase::GetKeyId() { return keyId_; }
SHEETSETTINGS* CDialogBase::GetSettings() { return settings_; }
CMonitorClient* CDialogBase::GetMonitorClient() { return monitor_; }
CCapabilityAccess* CDialogBase::GetCapabilities() { return capabilities_; }
HINSTANCE CDialogBase::GetInstance() { return instance_; }
DialogColors* CDialogBase::GetColors() { return &colors_; }
HWND CDialogBase::GetParentWindow() { return parentWindow_; }
short CDialogBase::GetUILevel() { return uiLevel_; }
int CDialogBase::IsBusy() { return busy_; }
// From now on RouteDialogMessage answers 0 for this dialog without calling WindowProc. The base
// has no method that clears the flag.
void CDialogBase::SetBusy() { busy_ = 1; }

int CDialogBase::FindSubclass(HWND window, WNDPROC* previous)
{
    for (short i = 0; i < subclassCount_; ++i) {
        if (subclasses_[i].window == window) {
            if (previous)
                *previous = subclasses_[i].previous;
            return 1;
        }
    }
    return 0;
}

void CDialogBase::AddSubclass(HWND window, WNDPROC previous)
{
    // Once 255 windows are recorded, further ones are not added.
    if (subclassCount_ < kMaxDialogChildren)
        subclasses_[subclassCount_++] = {window, previous};
}

// A message for an item passes the read-only filter first, then goes to the first registered
// control on that window. If no control claims the window, its recorded previous procedure handles
// it, so a subclassed item keeps working without its object.
LRESULT CDialogBase::WindowProc(int fromChild, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!fromChild)
        return HandleMessage(window, message, wParam, lParam);
    window = NormaliseHandle(window);
    if (!editable_) {
        const LONG id = GetWindowLongW(window, GWL_ID);
        const bool alwaysLive = id == 1 || id == 2 || id == 3130 || id == 3853;
        // The null test matters: without it, a window with no parent would compare equal to an
        // unset exempt window and escape the filter.
        const bool exempt = exemptWindow_ && GetParent(window) == exemptWindow_;
        if (!alwaysLive && !exempt && SwallowedWhileReadOnly(message))
            return 1;
    }
    for (short i = 0; i < childCount_; ++i)
        if (children_[i]->IsHwnd(window))
            return children_[i]->SubclassProc(window, message & 0xFFFF, wParam, lParam);
    WNDPROC previous = nullptr;
    if (FindSubclass(window, &previous))
        return CallWindowProcW(previous, window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// In mode 0 target is an item id carried in a pointer, so id 300 arrives as the pointer value 300
// and is cast back. The parent must match as well, since two dialogs can use the same id. In mode
// 1 target is the window handle itself. Any other mode matches nothing. The loop does not stop at
// a match, so several objects on one item all get the command.
void CDialogBase::DispatchToControl(const void* target, HWND dialog, short code, int first, LPARAM second,
                                    short mode)
{
    for (short i = 0; i < childCount_; ++i) {
        CControl* child = children_[i];
        bool matches = false;
        if (mode == 0)
            matches = child->IsItemId(static_cast<short>(reinterpret_cast<uintptr_t>(target))) &&
                      child->IsParentHwnd(dialog);
        else if (mode == 1)
            matches = child->IsHwnd(static_cast<HWND>(const_cast<void*>(target)));
        if (matches)
            child->Command(child->GetHwnd(), code, first, second);
    }
}

void CDialogBase::Broadcast(HWND dialog, short code, int first, LPARAM second)
{
    // A null dialog sends the command to all children; otherwise only to those whose parent it is.
    for (short i = 0; i < childCount_; ++i)
        if (!dialog || children_[i]->IsParentHwnd(dialog))
            children_[i]->Command(children_[i]->GetHwnd(), code, first, second);
}

void CDialogBase::SetEditable(int editable) { editable_ = editable; }
int CDialogBase::IsEditable() { return editable_; }
void CDialogBase::OnControlModified() {}
void CDialogBase::OnControlsUnmodified() {}
void CDialogBase::OnMouseMove(int) {}

void CDialogBase::RegisterControl(CControl* control)
{
    if (!control || childCount_ >= kMaxDialogChildren)
        return;
    // A control listed twice would run each command twice, for instance handling one click as two.
    // Init registers by itself, so a further call for the same control ends here.
    if (std::find(children_, children_ + childCount_, control) != children_ + childCount_)
        return;
    // Only the pointer is kept, so the control must stay alive for as long as this dialog handles
    // messages or commands.
    children_[childCount_++] = control;
}

void CDialogBase::UpdatePreview() {}
void CDialogBase::DrawPreview(int, int, int, int) {}
int CDialogBase::GetPageCount() { return 0; }
int CDialogBase::GetGroupSelection() { return 0; }
int CDialogBase::GetChoiceSelection() { return 0; }
COptionLists* CDialogBase::GetOptionLists() { return nullptr; }
void CDialogBase::SetWindow(HWND window) { window_ = window; }
void CDialogBase::GetCustomSize(short*, short*, short*) {}
void CDialogBase::SetCustomSize(short, short, short) {}
HANDLE CDialogBase::GetPrinterHandle() { return nullptr; }
HANDLE CDialogBase::OpenPrinterHandle(HANDLE) { return nullptr; }

void CDialogBase::GetPrinterName(WCHAR* out)
{
    if (out)
        CSiStrcpy(out, printerName_);
}

CQuickSetStore* CDialogBase::GetQuickSetStore() { return nullptr; }
CWatermarkStore* CDialogBase::GetWatermarkStore() { return nullptr; }
void CDialogBase::OnListCommand(int) {}
void CDialogBase::OnControlChanged(short) {}
void* CDialogBase::GetQuickSetButtons() { return nullptr; }
void* CDialogBase::GetQuickSetCombos() { return nullptr; }
short CDialogBase::GetHelpTopic() { return 0; }

void CDialogBase::GetOptionFlags(int* out)
{
    if (out)
        *out = 0;
}

void CDialogBase::StoreOptionFlags(int) {}
void CDialogBase::EnableEditControls(int) {}
CControl* CDialogBase::GetCheck9272() { return nullptr; }
CControl* CDialogBase::GetCheck9208() { return nullptr; }
int CDialogBase::BindControls() { return 1; }
void CDialogBase::DeleteControls() {}
int CDialogBase::SetControlDefaults() { return 1; }

void CDialogBase::ResetColors()
{
    // Colours are read only when there is no face brush yet; a later change of the system colours
    // needs CreateBrushes itself.
    if (!colors_.faceBrush)
        CreateBrushes();
}

void CDialogBase::DeleteBrushes()
{
    if (colors_.faceBrush)
        DeleteObject(colors_.faceBrush);
    if (colors_.secondBrush)
        DeleteObject(colors_.secondBrush);
    // Clearing the handles makes a second call harmless and lets ResetColors create the face brush
    // again.
    colors_.faceBrush = nullptr;
    colors_.secondBrush = nullptr;
}

void CDialogBase::CreateBrushes()
{
    colors_.face = GetSysColor(COLOR_BTNFACE);
    colors_.shadow = GetSysColor(COLOR_BTNSHADOW);
    colors_.highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    colors_.zero = 0;
    // The old brush is released first, so repeated calls do not pile up GDI objects. The second
    // brush is not touched here.
    if (colors_.faceBrush)
        DeleteObject(colors_.faceBrush);
    colors_.faceBrush = CreateSolidBrush(colors_.face);
}

// One procedure serves both the dialog window and its subclassed items. A message for item 300
// finds no entry for the item, finds the dialog through the parent, and goes on with fromChild set
// to 1.
LRESULT RouteDialogMessage(CDialogMap& map, HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool setWindow)
{
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialogBase*>(lParam);
        if (!dialog)
            return 0;
        // The dialog learns its window and is entered in the map before WindowProc runs, because
        // handling WM_INITDIALOG can itself send messages that have to find the dialog.
        if (setWindow)
            dialog->SetWindow(window);
        map.Register(window, dialog);
        return dialog->IsBusy() ? 0 : dialog->WindowProc(0, window, message, wParam, lParam);
    }
    CDialogBase* dialog = nullptr;
    int fromChild = 0;
    if (!map.Lookup(window, &dialog)) {
        const HWND parent = GetParent(window);
        // Messages that come before WM_INITDIALOG, such as WM_SETFONT, find no entry for the
        // window; with no mapped parent either, they are answered with 0.
        if (!parent || !IsWindow(parent) || !map.Lookup(parent, &dialog))
            return 0;
        fromChild = 1;
    }
    if (!dialog || dialog->IsBusy())
        return 0;
    return dialog->WindowProc(fromChild, window, message, wParam, lParam);
}

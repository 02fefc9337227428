/*
 * Drives a small modal dialog from its creation to OK or Cancel. When its window is initialised,
 * the derived class sets its texts and the controls are then told their window. OK makes the
 * controls read their windows before the derived class stores them, and Cancel only notifies it.
 * Every message then goes on to the modal base.
 */
#include "ui/settings/dialogs/editor_dialog.h"

CEditorDialog::CEditorDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                             CMonitorClient* monitor, short helpTopic, WORD templateId, DLGPROC procedure)
    : CModalDialog(parent, instance, settings, capabilities, monitor, helpTopic)
{
    // A derived constructor may still replace the template after this, as the machine options
    // dialog does.
    templateId_ = templateId;
    dialogProc_ = procedure;
}

void CEditorDialog::BindCloseButtons(short okHelp, short helpId, short helpValue)
{
    ok_.Init(this, -1, 10060, IDOK, 0, okHelp, kShown, kShown);
    cancel_.Init(this, -1, 10061, IDCANCEL, 0, 671, kShown, kShown);
    help_.Init(this, -1, 10062, 3130, 0, helpId, kShown, kShown, helpValue);
}

LRESULT CEditorDialog::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        OnInitDialog(window);
        // The record lives on the stack, so it is valid only during the broadcast.
        BINDREC record{0, window, reinterpret_cast<WNDPROC>(dialogProc_)};
        Broadcast(nullptr, kCommandBind, 0, reinterpret_cast<LPARAM>(&record));
    } else if (message == TerminateMessage() && wParam == IDOK) {
        Broadcast(window, kCommandReadBack, 0, 0);
        StoreControls();
    } else if (message == TerminateMessage() && wParam == IDCANCEL) {
        OnCancel();
    }
    return CModalDialog::HandleMessage(window, message, wParam, lParam);
}

INT_PTR EditorDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RouteDialogMessage(ModalDialogMap(), window, message, wParam, lParam, false);
}

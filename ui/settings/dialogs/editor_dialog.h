#pragma once
// The modal pattern every small dialog of the settings sheet shares: its controls bind to the
// dialog window on WM_INITDIALOG, read their windows back when OK ends it, and the dialog
// stores what it edits only then.
#include <memory>
#include <new>

#include "ui/kit/modal_dialog.h"

class CEditorDialog : public CModalDialog {
public:
    CEditorDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                  CMonitorClient* monitor, short helpTopic, WORD templateId, DLGPROC procedure);

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Before the controls bind: texts the dialog sets on its own items.
    virtual void OnInitDialog(HWND) {}
    // After the controls read their windows at OK.
    virtual void StoreControls() {}
    virtual void OnCancel() {}
    // OK, Cancel and Help of the base with their usual keys; Help shows `helpValue`.
    void BindCloseButtons(short okHelp, short helpId, short helpValue);
};

// The routing of every editor dialog's procedure: the object comes with WM_INITDIALOG.
INT_PTR EditorDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Builds an editor dialog for `owner` (its settings, capabilities, monitor client and module),
// runs it when it is ready, with the owner's editable state, and hands it back for its
// results; empty when it could not be made.
template <class Dialog, class... Extra>
std::unique_ptr<Dialog> RunEditorDialog(CDialogBase& owner, HWND parent, short helpTopic, Extra... extra)
{
    std::unique_ptr<Dialog> dialog(new (std::nothrow) Dialog(parent, owner.GetInstance(), owner.GetSettings(),
                                                             owner.GetCapabilities(), owner.GetMonitorClient(),
                                                             helpTopic, extra...));
    if (dialog && dialog->IsReady()) {
        dialog->SetEditable(owner.IsEditable());
        dialog->Run();
    }
    return dialog;
}

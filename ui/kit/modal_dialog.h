#pragma once
// A modal dialog run from a template of the resource library, centred over its owner, with
// a normal-weight font, context help, and OK, Cancel and Help buttons that end it through
// the registered message "TerminateDlg".
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/dialog_base.h"

inline constexpr WCHAR kTerminateMessageName[] = u"TerminateDlg";

class CCloseButton : public CPushButton {
public:
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled) override;
    void OnClick(int activate) override;
    using CPushButton::Init;

private:
    WORD terminateMessage_ = 0;
};

class CHelpButton : public CPushButton {
public:
    // The last value is kept and never read; the signature is the bitmap control's, so this
    // replaces that initialisation for help buttons.
    void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId, int visible,
              int enabled, short spare) override;
    void OnClick(int activate) override;
    using CPushButton::Init;

private:
    short spare_ = 0;
};

class CModalDialog : public CDialogBase {
public:
    CModalDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                 CMonitorClient* monitor, short helpTopic);
    ~CModalDialog() override;

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int Run() override;
    short GetHelpTopic() override;
    int IsReady();
    // Removes the dialog window from the process-wide dialog map.
    void Unregister();

    UINT TerminateMessage() const { return terminateMessage_; }

protected:
    void UseNormalWeightFont(HWND window);
    void CentreOverParent(HWND window);

    WORD templateId_ = 0;
    UINT terminateMessage_ = 0;
    DLGPROC dialogProc_ = nullptr;
    CCloseButton ok_;
    CCloseButton cancel_;
    CHelpButton help_;
    short helpTopic_ = 0;
    HFONT dialogFont_ = nullptr;
};

#pragma once
// The media notice 3760 and the manual-feed notice 3761 that the sheet's choices show. Each has
// a box that hides the notice from then on, machine-wide; the notice never shows itself again
// once that is stored, and never stores that it should show.
#include "ui/kit/bitmap_controls.h"
#include "ui/settings/dialogs/editor_dialog.h"

class CNoticeDialog : public CEditorDialog {
public:
    int BindControls() override;

protected:
    CNoticeDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                  CMonitorClient* monitor, short helpTopic, CDialogBase* sheet, WORD templateId,
                  const char16_t* hideValueName);
    void StoreControls() override;

private:
    CBitmapControl picture_;
    CCheckButton hide_;
    const char16_t* hideValueName_;
};

class CNoticeDialogON : public CNoticeDialog {
public:
    CNoticeDialogON(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                    CMonitorClient* monitor, short helpTopic, CDialogBase* sheet);
};

class CNoticeDialogMF : public CNoticeDialog {
public:
    CNoticeDialogMF(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                    CMonitorClient* monitor, short helpTopic, CDialogBase* sheet);
};

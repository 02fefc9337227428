#pragma once
// The machine options dialog (3740, or 3741 on some printer classes): which dialog a print job
// shows ("Options"), whether printing resumes on its own ("PrtResume"), whether the duplicate
// notice shows ("NShowDupDlg"), all machine-wide, and the options level of the settings image.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/slider.h"
#include "ui/kit/static_controls.h"
#include "ui/settings/dialogs/editor_dialog.h"
#include "ui/sheet/buttons/launchers.h"
#include "ui/sheet/checks/layout_controls.h"

class CMachineOptionsDialog : public CEditorDialog {
public:
    CMachineOptionsDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                          CMonitorClient* monitor, short helpTopic, CDialogBase* sheet);

    int BindControls() override;
    int SetControlDefaults() override;
    // 0 when the machine-wide store cannot be opened; the controls then stay as they are.
    int LoadControls();
    WORD GetTemplateId() const { return templateId_; }

protected:
    void StoreControls() override;

private:
    // "Options" when the store has none: the model's own first choice.
    WORD DefaultChoice();
    void SetChoice(WORD choice);
    CDialogBase& Sheet() { return sheet_ ? *sheet_ : *this; }

    CBitmapControl picture_;
    COptionRadioGroup choices_;
    CCheckBox choiceA_;
    CCheckBox choiceB_;
    CCheckBox choiceC_;
    COptionCheck resume_;
    CCheckButton duplicateNotice_;
    CGroupControl levelGroup_;
    CSliderControl level_;
    CStaticControl levelLow_;
    CStaticControl levelHigh_;
    CDialogBase* sheet_ = nullptr;
    CInfoButton resumeInfo_;
};

#pragma once
// Dialog 4400: one of two exclusive option bits of a flags word (0x400 for the first choice,
// 0x80 for the second), each radio button with a text label that selects it when clicked.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/control_links.h"
#include "ui/kit/radio_group.h"
#include "ui/settings/dialogs/editor_dialog.h"

class CDialog4400 : public CEditorDialog {
public:
    CDialog4400(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                CMonitorClient* monitor, short helpTopic, WORD flags);

    int BindControls() override;
    int SetControlDefaults() override;
    void LoadControls();
    WORD GetFlags() const { return flags_; }
    // 1 until the dialog ends with OK.
    int IsCancelled() const { return cancelled_; }

protected:
    void StoreControls() override;
    void OnCancel() override { cancelled_ = 1; }

private:
    int cancelled_ = 1;
    CTextButton labelA_;
    CTextButton labelB_;
    CFocusLink linkA_;
    CFocusLink linkB_;
    CLinkedCheckBox radioA_;
    CLinkedCheckBox radioB_;
    CRadioGroup group_;
    CBitmapControl picture_;
    WORD flags_ = 0;
};

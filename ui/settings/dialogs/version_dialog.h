#pragma once
// The version dialog 3730: the printer's name and the driver's version line. It stores nothing.
#include <string>

#include "ui/kit/bitmap_controls.h"
#include "ui/settings/dialogs/editor_dialog.h"

class CVersionDialog : public CEditorDialog {
public:
    CVersionDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                   CMonitorClient* monitor, short helpTopic, CDialogBase* sheet);

    int BindControls() override;
    // The two lines the dialog shows, as it shows them.
    std::u16string NameLine();
    std::u16string VersionLine();

protected:
    void OnInitDialog(HWND window) override;

private:
    CBitmapControl picture_;
    CDialogBase* sheet_ = nullptr;
};

#pragma once
// Dialog 3605: one 4-bit level of the settings image (the low bits of pdmLevels) on a slider.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/slider.h"
#include "ui/kit/static_controls.h"
#include "ui/settings/dialogs/editor_dialog.h"

class CDialog3605 : public CEditorDialog {
public:
    CDialog3605(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                CMonitorClient* monitor, short helpTopic);

    int BindControls() override;
    int SetControlDefaults() override;
    void LoadControls();

protected:
    void StoreControls() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CGroupControl group_;
    CStaticControl low_;
    CStaticControl high_;
    CSliderControl slider_;
    CBitmapControl picture_;
};

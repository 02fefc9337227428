/*
 * Edits one 4-bit level of the settings with a slider running from 0 to 4. The constructor binds
 * the controls and then loads the level. OK writes the slider's position back into the low four
 * bits and leaves the rest of the word alone.
 */
#include "ui/settings/dialogs/level_dialog.h"

#include "ui/driverui/devmode/settings_image.h"

namespace {

constexpr WORD kLevelTemplate = 3605;
constexpr int kLevelShown = 1;
constexpr DWORD kLevelBits = 0x0000000F;
constexpr int kDefaultLevel = 2;

} // namespace

CDialog3605::CDialog3605(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                         CMonitorClient* monitor, short helpTopic)
    : CEditorDialog(parent, instance, settings, capabilities, monitor, helpTopic, kLevelTemplate, EditorDialogProc)
{
    // Binding comes first, because loading sets the value of a slider that must already be
    // initialised.
    BindControls();
    LoadControls();
}

int CDialog3605::BindControls()
{
    group_.Init(this, -1, 9322, 4328, 0, 0, kLevelShown, kLevelShown, nullptr);
    low_.Init(this, -1, 9317, 4330, 0, 0, kLevelShown, kLevelShown, nullptr);
    high_.Init(this, -1, 9318, 4331, 0, 0, kLevelShown, kLevelShown, nullptr);
    slider_.Init(this, -1, 9303, 4329, 0, 611, kLevelShown, kLevelShown, 0, 4, 2791, 1, nullptr);
    picture_.Init(this, -1, 9124, 3338, 0, 0, kLevelShown, kLevelShown, 2751);
    BindCloseButtons(670, 672, kLevelTemplate);
    return 1;
}

int CDialog3605::SetControlDefaults()
{
    slider_.SetDefault(kDefaultLevel);
    return 1;
}

void CDialog3605::LoadControls()
{
    if (settings_)
        slider_.SetValue(static_cast<int>(settings_->priv.pdmLevels & kLevelBits));
}

void CDialog3605::StoreControls()
{
    if (!settings_)
        return;
    const DWORD levels = settings_->priv.pdmLevels;
    // With levels 0x4442 and the slider at 4, 0x4440 is kept and 4 is added, giving 0x4444.
    settings_->priv.pdmLevels = (levels & ~kLevelBits) | (static_cast<DWORD>(slider_.GetValue()) & kLevelBits);
}

LRESULT CDialog3605::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEMOVE)
        OnMouseMove(0);
    return CEditorDialog::HandleMessage(window, message, wParam, lParam);
}

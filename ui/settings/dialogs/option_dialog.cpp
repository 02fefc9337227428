/*
 * Lets the user pick one of two exclusive bits in a flags word that the caller passes in and reads
 * back with GetFlags. The constructor loads the radios from the word, and OK writes the chosen bit
 * into it. The settings are not touched, so the caller has to take over the result.
 */
#include "ui/settings/dialogs/option_dialog.h"

namespace {

constexpr WORD kOptionTemplate = 4400;
constexpr int kOptionShown = 1;
constexpr WORD kFirstChoice = 0x400;
constexpr WORD kSecondChoice = 0x80;

} // namespace

CDialog4400::CDialog4400(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings, CCapabilityAccess* capabilities,
                         CMonitorClient* monitor, short helpTopic, WORD flags)
    : CEditorDialog(parent, instance, settings, capabilities, monitor, helpTopic, kOptionTemplate, EditorDialogProc),
      flags_(flags)
{
    BindControls();
    LoadControls();
}

int CDialog4400::BindControls()
{
    labelA_.Init(this, -1, 9010, 4404, 1218, 516, kOptionShown, kOptionShown, 0, &linkA_);
    labelB_.Init(this, -1, 9011, 4405, 1219, 517, kOptionShown, kOptionShown, 0, &linkB_);
    group_.Init(this, -1, 9012, 4401, 0, 0, kOptionShown, kOptionShown, nullptr);
    radioA_.Init(this, -1, 9013, 4402, 0, 516, kOptionShown, kOptionShown, &group_, &linkA_);
    radioB_.Init(this, -1, 9014, 4403, 0, 517, kOptionShown, kOptionShown, &group_, &linkB_);
    picture_.Init(this, -1, 9124, 3338, 0, 0, kOptionShown, kOptionShown, 2751);
    BindCloseButtons(670, 0, kOptionTemplate);
    return 1;
}

int CDialog4400::SetControlDefaults()
{
    radioA_.SetDefault(1);
    radioB_.SetDefault(0);
    return 1;
}

// The second choice wins when the word carries both.
void CDialog4400::LoadControls()
{
    const bool second = (flags_ & kSecondChoice) != 0;
    radioA_.SetValue(second ? 0 : 1);
    radioB_.SetValue(second ? 1 : 0);
    // The group is brought up to date only after both members have their values.
    group_.UpdateFromMembers();
}

void CDialog4400::StoreControls()
{
    const bool second = radioB_.GetValue() != 0;
    const WORD set = second ? kSecondChoice : kFirstChoice;
    const WORD cleared = second ? kFirstChoice : kSecondChoice;
    // The other bits of the word survive: 0x0481 with the second choice becomes 0x0081, and 0x1400
    // with the first stays 0x1400.
    flags_ = static_cast<WORD>((flags_ | set) & ~cleared);
    // Only OK reaches this line, so a dialog that never ran counts as cancelled too.
    cancelled_ = 0;
}

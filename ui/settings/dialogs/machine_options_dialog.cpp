/*
 * Lets the user choose what happens when a job is printed and keeps the answers in the
 * machine-wide store, while the options level goes into the sheet's settings. The constructor
 * picks the template by printer class, binds the controls and loads them. OK writes them all back,
 * and the store is opened anew for loading and for storing.
 */
#include "ui/settings/dialogs/machine_options_dialog.h"

#include "common/c32/percis.h"
#include "ui/driverui/capability_access.h"
#include "ui/driverui/devmode/settings_image.h"
#include "ui/driverui/util/ui_util.h"

namespace {

constexpr WORD kMachineOptionsTemplate = 3740;
constexpr WORD kMachineOptionsTemplateSmall = 3741;
constexpr int kMachineOptionsShown = 1;
constexpr int kMachineOptionsHidden = 0;
constexpr DWORD kUIPrintAtOnce = 0x1;
constexpr DWORD kUIPreview = 0x2;
constexpr WORD kPrintAtOnce = 1;
constexpr WORD kPreview = 2;
constexpr WORD kPrintDialog = 3;

} // namespace

CMachineOptionsDialog::CMachineOptionsDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings,
                                             CCapabilityAccess* capabilities, CMonitorClient* monitor,
                                             short helpTopic, CDialogBase* sheet)
    : CEditorDialog(parent, instance, settings, capabilities, monitor, helpTopic, kMachineOptionsTemplate, EditorDialogProc),
      sheet_(sheet)
{
    // The template must be settled before BindControls, which passes templateId_ on to the Help
    // button.
    if (IsPrinterClass(this, 0, 5) || IsPrinterClass(this, 0, 1))
        templateId_ = kMachineOptionsTemplateSmall;
    BindControls();
    LoadControls();
}

int CMachineOptionsDialog::BindControls()
{
    picture_.Init(this, -1, 9124, 3338, 0, 0, kMachineOptionsShown, kMachineOptionsShown, 2751);
    choices_.Init(this, -1, 9140, 4500, 0, 0, kMachineOptionsShown, kMachineOptionsShown, nullptr);
    choiceA_.Init(this, -1, 9141, 4501, 0, 623, kMachineOptionsShown, kMachineOptionsShown, &choices_);
    choiceB_.Init(this, -1, 9142, 4502, 0, 624, kMachineOptionsShown, kMachineOptionsShown, &choices_);
    choiceC_.Init(this, -1, 9143, 4503, 0, 625, kMachineOptionsShown, kMachineOptionsShown, &choices_);
    resume_.Init(this, -1, 9144, 4504, 0, 626, kMachineOptionsShown, kMachineOptionsShown, &choices_);
    duplicateNotice_.Init(this, -1, 9186, 4524, 0, 634, kMachineOptionsShown, kMachineOptionsShown);
    // The class is asked of the owning sheet when there is one, otherwise of this dialog. The
    // level's four controls are initialised either way, so loading and storing can use the slider
    // even while it is hidden.
    const int level = IsPrinterClass(&Sheet(), 1, 4) || IsPrinterClass(&Sheet(), 0, 2) ? kMachineOptionsShown : kMachineOptionsHidden;
    levelGroup_.Init(this, -1, 9152, 4509, 0, 0, level, level, nullptr);
    level_.Init(this, -1, 9153, 4510, 0, 627, level, level, 0, 6, 2791, 1, nullptr);
    levelLow_.Init(this, -1, 9154, 4511, 0, 0, level, level, nullptr);
    levelHigh_.Init(this, -1, 9155, 4512, 0, 0, level, level, nullptr);
    help_.Init(this, -1, 9178, 3742, 0, 672, kMachineOptionsShown, kMachineOptionsShown, static_cast<short>(templateId_));
    resumeInfo_.Init(this, -1, 9244, 4611, 0, 1804, 1792, kMachineOptionsShown, kMachineOptionsShown, 2800, &resume_);
    ok_.Init(this, -1, 10060, IDOK, 0, 670, kMachineOptionsShown, kMachineOptionsShown);
    cancel_.Init(this, -1, 10061, IDCANCEL, 0, 671, kMachineOptionsShown, kMachineOptionsShown);
    return 1;
}

WORD CMachineOptionsDialog::DefaultChoice()
{
    DWORD uiFlags = 0;
    if (capabilities_)
        capabilities_->GetUIFlags(&uiFlags);
    // Print at once wins when both flags are set, so 0x3 gives 1 and 0x2 alone gives 2. Without
    // capabilities the flags stay 0 and the result is 3.
    return (uiFlags & kUIPrintAtOnce) ? kPrintAtOnce : (uiFlags & kUIPreview) ? kPreview : kPrintDialog;
}

// A value the dialog does not know sets no choice: the group would pick one of its own.
void CMachineOptionsDialog::SetChoice(WORD choice)
{
    choiceA_.SetValue(choice == kPrintAtOnce ? 1 : 0);
    choiceB_.SetValue(choice == kPreview ? 1 : 0);
    choiceC_.SetValue(choice == kPrintDialog ? 1 : 0);
    // For a stored 7 the three radios are cleared above and the group is not updated, so it stays
    // without a choice.
    if (choice >= kPrintAtOnce && choice <= kPrintDialog)
        choices_.UpdateFromMembers();
}

int CMachineOptionsDialog::SetControlDefaults()
{
    SetChoice(DefaultChoice());
    // This reads the radio that SetChoice has just set, so the order matters: print at once clears
    // resuming, the other two choices set it.
    resume_.SetValue(choiceA_.GetValue() ? 0 : 1);
    level_.SetValue(0);
    return 1;
}

int CMachineOptionsDialog::LoadControls()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error != PerPrinterOK)
        return 0;
    // Reading also writes: an absent word is stored with its default, so opening the dialog leaves
    // Options and PrtResume in the store even if it is cancelled.
    SetChoice(store.RetrieveOrStoreWord(u"Options", DefaultChoice()));
    resume_.SetValue(store.RetrieveOrStoreWord(u"PrtResume", 1) != 0 ? 1 : 0);
    // Absent reads as 0, the default: the notice shows.
    duplicateNotice_.SetValue(store.RetrieveWord(u"NShowDupDlg") == 0 ? 1 : 0);
    if (settings_)
        level_.SetValue(settings_->priv.pdmOptionsLevel);
    return 1;
}

void CMachineOptionsDialog::StoreControls()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error != PerPrinterOK)
        return;
    // No choice set (a stored value the dialog does not know) prints at once.
    const WORD choice = choiceA_.GetValue()   ? kPrintAtOnce
                        : choiceB_.GetValue() ? kPreview
                        : choiceC_.GetValue() ? kPrintDialog
                                              : kPrintAtOnce;
    store.StoreWord(u"Options", choice);
    store.StoreWord(u"PrtResume", resume_.GetValue() != 0 ? 1 : 0);
    // The stored word says the notice is hidden and the box says it shows, so the value is
    // inverted here as it is on loading.
    store.StoreWord(u"NShowDupDlg", duplicateNotice_.GetValue() != 0 ? 0 : 1);
    // A hidden slider still holds the level that was loaded, so OK then writes the same level
    // back.
    if (settings_)
        settings_->priv.pdmOptionsLevel = static_cast<BYTE>(level_.GetValue());
}

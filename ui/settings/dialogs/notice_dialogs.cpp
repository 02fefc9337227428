/*
 * Shows a notice with a box that turns it off for the whole machine. The shared base binds the
 * controls and, on OK with the box set, writes 1 under a value name. The two derived classes
 * differ only in the template and the value name they hand to the base.
 */
#include "ui/settings/dialogs/notice_dialogs.h"

#include "common/c32/percis.h"

namespace {

constexpr int kNoticeShown = 1;
constexpr int kNoticeHidden = 0;

} // namespace

// The name is kept as a pointer and not copied, so it must outlive the dialog; both derived
// classes pass string literals. The sheet argument is ignored.
CNoticeDialog::CNoticeDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings,
                             CCapabilityAccess* capabilities, CMonitorClient* monitor, short helpTopic,
                             CDialogBase*, WORD templateId, const char16_t* hideValueName)
    : CEditorDialog(parent, instance, settings, capabilities, monitor, helpTopic, templateId, EditorDialogProc),
      hideValueName_(hideValueName)
{
    // The base constructor has set templateId_ by now, which the Help button needs as its help
    // value.
    BindControls();
}

int CNoticeDialog::BindControls()
{
    picture_.Init(this, -1, 9124, 3338, 0, 0, kNoticeShown, kNoticeShown, 2751);
    ok_.Init(this, -1, 10060, IDOK, 0, 670, kNoticeShown, kNoticeShown);
    cancel_.Init(this, -1, 10061, IDCANCEL, 0, 671, kNoticeHidden, kNoticeShown);
    help_.Init(this, -1, 9178, 3742, 0, 672, kNoticeHidden, kNoticeShown, static_cast<short>(templateId_));
    hide_.Init(this, -1, 9248, 3764, 0, 0, kNoticeShown, kNoticeShown);
    return 1;
}

// A clear box stores nothing: a 1 stored before stays.
void CNoticeDialog::StoreControls()
{
    if (hide_.GetValue() == 0)
        return;
    // The store is opened only once there is something to write, and a store that cannot be opened
    // drops the choice silently.
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error == PerPrinterOK)
        store.StoreWord(hideValueName_, 1);
}

CNoticeDialogON::CNoticeDialogON(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings,
                                 CCapabilityAccess* capabilities, CMonitorClient* monitor, short helpTopic,
                                 CDialogBase* sheet)
    : CNoticeDialog(parent, instance, settings, capabilities, monitor, helpTopic, sheet, 3760, u"DontShowONDlg")
{
}

CNoticeDialogMF::CNoticeDialogMF(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings,
                                 CCapabilityAccess* capabilities, CMonitorClient* monitor, short helpTopic,
                                 CDialogBase* sheet)
    : CNoticeDialog(parent, instance, settings, capabilities, monitor, helpTopic, sheet, 3761, u"DontShowMFDlg")
{
}

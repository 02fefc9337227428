/*
 * Shows two read-only lines, the printer's name and a version text, both put together when the
 * dialog opens. The constructor only binds the controls; OnInitDialog then builds each line from
 * the settings, the printer class and strings from the monitor client.
 */
#include "ui/settings/dialogs/version_dialog.h"

#include <algorithm>
#include <iterator>

#include "ui/driverui/devmode/settings_image.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/monitor_client.h"

namespace {

constexpr WORD kVersionTemplate = 3730;
constexpr int kVersionShown = 1;
constexpr int kVersionHidden = 0;
constexpr WORD kModelSuffix = 1377;
constexpr WORD kVersionCaption = 1391;
constexpr char16_t kVersion[] = u"v 3.2  ";
constexpr int kNameItem = 3734;
constexpr int kVersionItem = 3735;
constexpr int kTextChars = 256;

} // namespace

CVersionDialog::CVersionDialog(HWND parent, HINSTANCE instance, SHEETSETTINGS* settings,
                               CCapabilityAccess* capabilities, CMonitorClient* monitor, short helpTopic,
                               CDialogBase* sheet)
    : CEditorDialog(parent, instance, settings, capabilities, monitor, helpTopic, kVersionTemplate, EditorDialogProc),
      sheet_(sheet)
{
    BindControls();
}

int CVersionDialog::BindControls()
{
    picture_.Init(this, -1, 9124, 3338, 0, 0, kVersionShown, kVersionShown, 2769);
    ok_.Init(this, -1, 10060, IDOK, 0, 673, kVersionShown, kVersionShown);
    // Cancel is bound hidden but enabled.
    cancel_.Init(this, -1, 10061, IDCANCEL, 0, 671, kVersionHidden, kVersionShown);
    return 1;
}

std::u16string CVersionDialog::NameLine()
{
    std::u16string line;
    if (settings_) {
        const WCHAR* name = settings_->ssPrinterName;
        // The search stops at the array's end, so a name filling the whole field without a
        // terminator is read correctly.
        line.assign(name, std::find(name, name + std::size(settings_->ssPrinterName), u'\0'));
    }
    // The class tests ask the sheet when one was given, otherwise this dialog.
    CDialogBase* owner = sheet_ ? sheet_ : this;
    WCHAR suffix[kTextChars] = {};
    // The suffix stays empty unless the first class test fails and the second holds, so appending
    // it then changes nothing.
    if (!IsPrinterClass(owner, 1, 0) && IsPrinterClass(owner, 0, 0) && monitor_)
        monitor_->LoadString(kModelSuffix, suffix, kTextChars);
    if (!IsPrinterClass(owner, 0, 2))
        line += suffix;
    return line;
}

std::u16string CVersionDialog::VersionLine()
{
    WCHAR caption[kTextChars] = {};
    if (monitor_)
        monitor_->LoadString(kVersionCaption, caption, kTextChars);
    // Without a monitor client the caption is empty and the line is just the version constant.
    return caption + std::u16string(kVersion);
}

void CVersionDialog::OnInitDialog(HWND window)
{
    SetWindowTextW(GetDlgItem(window, kNameItem), NameLine().c_str());
    SetWindowTextW(GetDlgItem(window, kVersionItem), VersionLine().c_str());
}

// Tests on the model's user-interface settings, on the printer's installed options and on
// the user's rights.
#include "ui/driverui/util/ui_util.h"

#include <algorithm>
#include <vector>

#include "inc/capability_records.h"
#include "platform/spool/winspool.h"
#include "platform/win/security.h"
#include "platform/win/handle_table.h"
#include "ui/driverui/capability_access.h"
#include "ui/driverui/device/device_settings.h"
#include "ui/kit/dialog_base.h"

namespace {

// Answers yes-or-no questions about the printer model, its installed options and the user's rights
// as plain ints. The class and feature tests both work on a fresh copy of the model's settings
// taken through the dialog, and one of them looks its bits up in a table. The option test instead
// reads the printer's own data through a handle the dialog supplies, and falls back on the
// caller's default. Nothing is kept between calls.
struct PrinterClassRow {
    int printerClass;
    int variant;
    DWORD classBit;
    DWORD variantBit;
};

// Apart from variant 0, which stands under both classes, a variant number occurs in one row.
// IsPrinterClass relies on this to tell a wrong class from an unknown variant.
constexpr PrinterClassRow kPrinterClasses[] = {
    {0, 0, 0x1, 0},       {0, 1, 0x1, 0x10000}, {0, 2, 0x1, 0x20000},  {1, 0, 0x2, 0},
    {1, 3, 0x2, 0x40000}, {1, 4, 0x2, 0x80000}, {0, 5, 0x1, 0x100000},
};

constexpr DeviceOption kInstalledOptions[] = {kDuplexBooklet, kInstallableTray2, kManualFeed};

UISETTINGS SettingsOf(CDialogBase* dialog)
{
    // Zeroed first, so a null dialog or missing capabilities leaves no bit set and the tests
    // answer 0.
    UISETTINGS settings{};
    CCapabilityAccess* caps = dialog ? dialog->GetCapabilities() : nullptr;
    if (caps)
        caps->GetUISettings(&settings);
    return settings;
}

} // namespace

int IsPrinterClass(CDialogBase* dialog, int printerClass, int variant)
{
    const DWORD word = SettingsOf(dialog).dwClassFlags;
    const auto* row = std::find_if(std::begin(kPrinterClasses), std::end(kPrinterClasses), [&](const PrinterClassRow& r) {
        return r.printerClass == printerClass && r.variant == variant;
    });
    if (row != std::end(kPrinterClasses)) {
        // The class bit is needed first; a variant other than 0 needs its own bit too. A word of
        // 0x10001 passes (0, 0) and (0, 1) but fails (0, 2), which wants 0x20000.
        if (!(word & row->classBit))
            return 0;
        return row->variant == 0 || (word & row->variantBit) != 0 ? 1 : 0;
    }
    // Reached when the pair has no row. Pair (1, 2) warns because variant 2 belongs to class 0,
    // while (2, 7) returns 0 silently.
    const bool otherClass = std::any_of(std::begin(kPrinterClasses), std::end(kPrinterClasses),
                                        [&](const PrinterClassRow& r) { return r.variant == variant; });
    if (otherClass)
        MessageBoxW(dialog ? dialog->GetWindow() : nullptr, u"Product Name Match. Printer Class Mismatch.",
                    u"Printer Class Information", MB_OK | MB_ICONWARNING);
    return 0;
}

int HasUIFeature(CDialogBase* dialog, DWORD bits) { return (SettingsOf(dialog).dwUIFlags & bits) != 0 ? 1 : 0; }

int GetInstalledOption(CDialogBase* dialog, int option, int defaultValue)
{
    // Options count from 1 and the array from 0; the range check comes before any handle is
    // opened.
    if (!dialog || option < 1 || option > static_cast<int>(std::size(kInstalledOptions)))
        return defaultValue;
    const HANDLE given = dialog->GetPrinterHandle();
    const HANDLE printer = dialog->OpenPrinterHandle(given);
    if (!printer)
        return defaultValue;
    BYTE installed = 0;
    const bool read = ReadOptionValue(printer, kDeviceOptions[kInstalledOptions[option - 1]].valueName, &installed);
    // A handle equal to the given one was not opened here, so it stays open for the dialog.
    if (printer != given)
        ClosePrinter(printer);
    return read ? installed : defaultValue;
}

int IsUserAdministrator() { return qx::security::CallerIsAdministrator() ? 1 : 0; }

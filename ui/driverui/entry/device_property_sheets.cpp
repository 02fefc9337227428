// DrvDevicePropertySheets: adds the device settings page to the printer's properties and
// stores what it shows when the sheet reports its result.
#include "inc/jvx_error.h"
#include "inc/vp_cap.h"
#include "platform/compstui/common_property_sheet.h"
#include "platform/win/local_memory.h"
#include "ui/driverui/device/device_settings.h"
#include "ui/driverui/devmode/ui_per_printer.h"
#include "ui/driverui/entry/driverui_exports.h"

namespace {

// Runs the device settings page through the life of a property sheet, one call for each reason the
// sheet reports. DeviceSheets looks up the printer's capabilities anew on each call except the
// final one, while the state that lasts between calls is a DEVSETTINGSBLOCK kept in UserData.
// AddDevicePage creates that block at INIT, StoreResult saves from it at SET_RESULT, and FreeBlock
// releases it at DESTROY.
constexpr char16_t kDeviceSheetTitle[] = u"NULL-UI-Title1";
constexpr DWORD kModelNameBytes = 514;

// The name is released first because its pointer lies inside the block. It may be null if its
// allocation failed, which LocalFree accepts.
void FreeBlock(DEVSETTINGSBLOCK* block)
{
    if (!block)
        return;
    LocalFree(block->pModelName);
    LocalFree(block);
}

// Returns 1 even when no page is added, so a model without the page or a failed allocation does
// not stop the rest of the property sheet.
LONG AddDevicePage(PROPSHEETUI_INFO& info, HANDLE printer, CUIPerPrinter& identity, VPCapabilities* caps, DWORD flags)
{
    info.Result = 0;
    if (!(flags & kDevicePageExists))
        return 1;
    // LPTR zero-fills the block, so pModelName is null until it is allocated and FreeBlock can
    // handle a half-built block.
    auto* block = static_cast<DEVSETTINGSBLOCK*>(LocalAlloc(LPTR, sizeof(DEVSETTINGSBLOCK)));
    if (!block)
        return 1;
    // The handle still belongs to the caller; FreeBlock does not close it.
    block->hPrinter = printer;
    block->dwFlags = flags;
    block->pCaps = caps;
    block->pModelName = static_cast<WCHAR*>(LocalAlloc(LPTR, kModelNameBytes));
    if (block->pModelName)
        identity.GetStr(CSPerPrinterDriverName, block->pModelName, kModelNameBytes / sizeof(WCHAR));
    // Stored before the steps that can still fail, so that DESTROY finds the block and frees it on
    // those paths too.
    info.UserData = reinterpret_cast<ULONG_PTR>(block);
    if (!block->pModelName || BuildDeviceSheet(&block->cpsui, DriverUiInstance(), block->pModelName, block) != 1)
        return 1;
    // The page description is the cpsui member inside the block, not a copy, which is one reason
    // the block is kept until DESTROY.
    INSERTPSUIPAGE_INFO insert{sizeof(INSERTPSUIPAGE_INFO), PSUIPAGEINSERT_PCOMPROPSHEETUI,
                               INSPSUIPAGE_MODE_LAST_CHILD, reinterpret_cast<ULONG_PTR>(&block->cpsui), 0, 0};
    if (info.pfnComPropSheet)
        block->hPage = info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_INSERT_PSUIPAGEW, 0,
                                            reinterpret_cast<LPARAM>(&insert));
    return 1;
}

LONG StoreResult(PROPSHEETUI_INFO& info, LPARAM parameter, DWORD flags)
{
    const auto* result = reinterpret_cast<const SETRESULT_INFO*>(parameter);
    auto* block = reinterpret_cast<DEVSETTINGSBLOCK*>(info.UserData);
    // A missing page or block leaves nothing to store and counts as success; the order of the
    // tests keeps a null block away from StoreDeviceSettings. If storing fails, an OK from the
    // sheet is passed on as CPSUI_CANCEL.
    const bool stored = !(flags & kDevicePageExists) || !block || StoreDeviceSettings(block);
    // A result whose settings could not all be stored is not reported as OK.
    info.Result = result && stored ? static_cast<ULONG_PTR>(result->Result) : static_cast<ULONG_PTR>(CPSUI_CANCEL);
    return 1;
}

LONG DeviceSheets(PROPSHEETUI_INFO* info, LPARAM parameter)
{
    if (info == nullptr)
        return -1;
    // The block is freed whatever else fails, so that it never outlives the sheet.
    if (info->Reason == PROPSHEETUI_REASON_DESTROY) {
        FreeBlock(reinterpret_cast<DEVSETTINGSBLOCK*>(info->UserData));
        // Clearing the pointer makes a repeated DESTROY harmless.
        info->UserData = 0;
        return 1;
    }
    const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(info->lParamInit);
    if (header == nullptr)
        return -1;
    PerPrinterErr error = PerPrinterOK;
    CUIPerPrinter printer(error, header->hPrinter);
    VPCapabilities* caps = nullptr;
    if (error != PerPrinterOK || VPCapabilities::VPCapGetPointer(caps, printer) < 0 || caps == nullptr)
        return 0;
    // Starts at 0 so that, if the query sets nothing, the model counts as having no device page.
    DWORD flags = 0;
    caps->GetDeviceSettingFlags(&flags);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        return AddDevicePage(*info, header->hPrinter, printer, caps, flags);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* sheet = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(parameter);
        if (sheet == nullptr)
            return -1;
        sheet->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        // The sheet receives only a pointer, which stays valid after the return because the title
        // is a static array.
        sheet->pTitle = kDeviceSheetTitle;
        sheet->hInst = DriverUiInstance();
        sheet->IconID = 0;
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        return StoreResult(*info, parameter, flags);
    default:
        return -1;
    }
}

} // namespace

LONG DrvDevicePropertySheets(PVOID info, LPARAM parameter)
{
    // An exception must not escape into the property sheet code that calls this, so it is logged
    // and reported as -1.
    try {
        return DeviceSheets(static_cast<PROPSHEETUI_INFO*>(info), parameter);
    } catch (...) {
        JvxLogInternalError(-1, u"device_property_sheets.cpp", __LINE__);
        return -1;
    }
}

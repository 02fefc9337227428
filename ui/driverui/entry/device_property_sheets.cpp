// DrvDevicePropertySheets. The device settings page itself belongs to the window system;
// until it is there no page is added, which the spooler's property sheet handles as it does
// for a model without a device page.
#include "inc/jvx_error.h"
#include "inc/vp_cap.h"
#include "platform/spool/compstui.h"
#include "ui/driverui/devmode/ui_per_printer.h"
#include "ui/driverui/entry/driverui_exports.h"

namespace {

constexpr char16_t kDeviceSheetTitle[] = u"NULL-UI-Title1";

LONG DeviceSheets(PROPSHEETUI_INFO* info, LPARAM parameter)
{
    if (info == nullptr)
        return -1;
    const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(info->lParamInit);
    if (header == nullptr)
        return -1;
    PerPrinterErr error = PerPrinterOK;
    CUIPerPrinter printer(error, header->hPrinter);
    VPCapabilities* caps = nullptr;
    if (error != PerPrinterOK || VPCapabilities::VPCapGetPointer(caps, printer) < 0 || caps == nullptr)
        return 0;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        info->Result = 0;
        return 1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* sheet = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(parameter);
        if (sheet == nullptr)
            return -1;
        sheet->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        sheet->pTitle = kDeviceSheetTitle;
        sheet->hInst = DriverUiInstance();
        sheet->IconID = 0;
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
    case PROPSHEETUI_REASON_SET_RESULT:
        return 1;
    default:
        return -1;
    }
}

} // namespace

LONG DrvDevicePropertySheets(PVOID info, LPARAM parameter)
{
    try {
        return DeviceSheets(static_cast<PROPSHEETUI_INFO*>(info), parameter);
    } catch (...) {
        JvxLogInternalError(-1, u"device_property_sheets.cpp", __LINE__);
        return -1;
    }
}

/*
 * Answers the property-sheet callbacks for a printer. INIT finds the printer's name from its
 * handle, loads the driver's module and adds the driver's page function to the sheet. The state
 * made there travels in UserData, gives the caption its text and is freed at DESTROY. An exception
 * or an unknown reason gives -1.
 */
#include "platform/spool/device_property_sheets.h"

#include <memory>
#include <string>

#include "platform/compstui/common_property_sheet.h"
#include "platform/spool/ui_module.h"

namespace {

// What the function keeps from INIT to DESTROY: the caption's printer name, and the driver's
// module, which its pages need while the sheet is shown.
struct PrinterSheet {
    explicit PrinterSheet(std::u16string printer) : name(std::move(printer)), driver(name) {}
    // The name must stay declared before the driver: members are built in declaration order, and
    // the driver is built from the name.
    std::u16string name;
    qx::spool::UiModule driver;
};

LONG AddDriverSheets(PROPSHEETUI_INFO& info)
{
    const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(info.lParamInit);
    // The size is checked before the other members are read, so a shorter header is refused.
    if (header == nullptr || header->cbSize < sizeof(DEVICEPROPERTYHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto name = qx::spool::HandlePrinterName(header->hPrinter);
    if (!name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    auto* sheet = new PrinterSheet(std::move(*name));
    // From here UserData owns the sheet. It is stored before the driver lookup can fail, so
    // DESTROY finds the sheet to delete.
    info.UserData = reinterpret_cast<ULONG_PTR>(sheet);
    auto* driver = sheet->driver.Entry<LONG(PROPSHEETUI_INFO*, LPARAM)>("DrvDevicePropertySheets");
    if (driver == nullptr)
        return -1;
    return info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW, reinterpret_cast<LPARAM>(driver),
                                info.lParamInit) != 0
               ? 1
               : -1;
}

LONG PrinterSheets(PROPSHEETUI_INFO& info, LPARAM lParam)
{
    auto* sheet = reinterpret_cast<PrinterSheet*>(info.UserData);
    switch (info.Reason) {
    case PROPSHEETUI_REASON_INIT:
        return AddDriverSheets(info);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        if (header == nullptr || sheet == nullptr)
            return -1;
        // The driver's pages keep what they show when the sheet closes with OK: no Apply.
        header->Flags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
        // The title points into the sheet's own string, so it is valid until DESTROY deletes the
        // sheet.
        header->pTitle = sheet->name.c_str();
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        if (const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam))
            info.Result = static_cast<ULONG_PTR>(result->Result);
        return 1;
    case PROPSHEETUI_REASON_DESTROY:
        // The sheet is null when INIT stopped early, and deleting null does nothing. Clearing
        // UserData keeps a repeated DESTROY from deleting twice.
        delete sheet;
        info.UserData = 0;
        return 1;
    default:
        return -1;
    }
}

} // namespace

LONG DevicePropertySheets(PROPSHEETUI_INFO* pCPSUIInfo, LPARAM lParam)
{
    return qx::CatchToLastError<LONG>(-1, [&] { return pCPSUIInfo ? PrinterSheets(*pCPSUIInfo, lParam) : -1; });
}

// The printer user-interface entry points, forwarded to QELTAGUI by ordinal. Each passes its
// arguments unchanged and returns the target's answer, or the fixed answer of an entry
// that cannot be bound.
#include "inc/privdevmode.h"
#include "kmd/km_export.h"
#include "kmd/km_partners.h"

namespace {

// Takes the place of the mode argument, which DrvAdvancedDocumentProperties does not receive from
// its caller.
constexpr DWORD kAdvancedDocumentProperties = 0x16;
constexpr INT PRINTER_EVENT_INITIALIZE = 3;

// Both levels of the upgrade record start with the printer name.
struct DriverUpgradeInfo {
    // Only this first pointer may be read through the type; what follows it depends on the level,
    // which the upgrade entry ignores.
    LPWSTR pPrinterName;
};

using DevicePropertySheetsFn = LONG(PVOID, LPARAM);
using DocumentPropertySheetsFn = LONG(PVOID, LPARAM);
using DocumentPropertiesFn = LONG(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
using DeviceCapabilitiesFn = DWORD(HANDLE, LPWSTR, WORD, PVOID, PDEVMODEW);
using DevQueryPrintExFn = BOOL(PVOID);
using DocumentEventFn = INT(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID);
using ConvertDevModeFn = BOOL(LPWSTR, PDEVMODEW, PDEVMODEW, LONG*, DWORD);
using PrinterEventFn = BOOL(LPWSTR, INT, DWORD, LPARAM);
using QueryJobAttributesFn = BOOL(HANDLE, PDEVMODEW, DWORD, LPBYTE);

// The ordinals must match the exports of QELTAGUI, since no names are given to fall back on.
// documentProperties and printerEvent each serve two exports below, so a change to either affects
// both.
KMBoundEntry devicePropertySheets{KMPartner::Gui, 1, nullptr};
KMBoundEntry documentPropertySheets{KMPartner::Gui, 2, nullptr};
KMBoundEntry documentProperties{KMPartner::Gui, 3, nullptr};
KMBoundEntry deviceCapabilities{KMPartner::Gui, 4, nullptr};
KMBoundEntry devQueryPrintEx{KMPartner::Gui, 5, nullptr};
KMBoundEntry documentEvent{KMPartner::Gui, 6, nullptr};
KMBoundEntry convertDevMode{KMPartner::Gui, 7, nullptr};
KMBoundEntry printerEvent{KMPartner::Gui, 8, nullptr};
KMBoundEntry queryJobAttributes{KMPartner::Gui, 9, nullptr};

} // namespace

// An answer of 0 can come from the target or from a failed binding; the caller cannot tell the two
// apart.
KM_EXPORT LONG DrvDevicePropertySheets(PVOID info, LPARAM lParam)
{
    auto* target = KMBound<DevicePropertySheetsFn>(devicePropertySheets);
    return target ? target(info, lParam) : 0;
}

KM_EXPORT LONG DrvDocumentPropertySheets(PVOID info, LPARAM lParam)
{
    auto* target = KMBound<DocumentPropertySheetsFn>(documentPropertySheets);
    return target ? target(info, lParam) : 0;
}

// The mode decides what the target does with the two records, so it is passed through untouched,
// as are null pointers.
KM_EXPORT LONG DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW output,
                                     PDEVMODEW input, DWORD mode)
{
    auto* target = KMBound<DocumentPropertiesFn>(documentProperties);
    return target ? target(window, printer, deviceName, output, input, mode) : 0;
}

// Shares the target of DrvDocumentProperties and differs only in the fixed mode, so both exports
// see the same behaviour behind them.
KM_EXPORT LONG DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW output,
                                             PDEVMODEW input)
{
    auto* target = KMBound<DocumentPropertiesFn>(documentProperties);
    return target ? target(window, printer, deviceName, output, input, kAdvancedDocumentProperties) : 0;
}

KM_EXPORT DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, PVOID output,
                                      PDEVMODEW devmode)
{
    auto* target = KMBound<DeviceCapabilitiesFn>(deviceCapabilities);
    // The fallback is -1, the failure value of DeviceCapabilities, because 0 could be read as a
    // real answer to a capability query.
    return target ? target(printer, deviceName, capability, output, devmode) : static_cast<DWORD>(-1);
}

// A failed binding answers FALSE here, while the older DevQueryPrint below answers TRUE without
// asking the target.
KM_EXPORT BOOL DevQueryPrintEx(PVOID info)
{
    auto* target = KMBound<DevQueryPrintExFn>(devQueryPrintEx);
    return target ? target(info) : FALSE;
}

KM_EXPORT INT DrvDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inputSize, PVOID input, ULONG outputSize,
                               PVOID output)
{
    auto* target = KMBound<DocumentEventFn>(documentEvent);
    // The fallback is -1, which the spooler reads as a failed event; 0 would mean that the event
    // is not supported.
    return target ? target(printer, dc, event, inputSize, input, outputSize, output) : -1;
}

// Without a target neither the output record nor the needed size is written, so a caller must
// check for FALSE before using them.
KM_EXPORT BOOL DrvConvertDevMode(LPWSTR printerName, PDEVMODEW input, PDEVMODEW output, LONG* needed, DWORD mode)
{
    auto* target = KMBound<ConvertDevModeFn>(convertDevMode);
    return target ? target(printerName, input, output, needed, mode) : FALSE;
}

KM_EXPORT BOOL DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam)
{
    auto* target = KMBound<PrinterEventFn>(printerEvent);
    return target ? target(printerName, event, flags, lParam) : FALSE;
}

// The upgrade is the printer's initialisation event; whatever that answers, the upgrade
// itself has succeeded.
KM_EXPORT BOOL DrvUpgradePrinter(DWORD /*level*/, LPBYTE upgradeInfo)
{
    auto* target = KMBound<PrinterEventFn>(printerEvent);
    // This is the one case in which the upgrade fails: there is no target to send the event to.
    if (target == nullptr)
        return FALSE;
    // A null record is tolerated: the event is still sent, with a null printer name.
    LPWSTR printerName =
        upgradeInfo ? reinterpret_cast<const DriverUpgradeInfo*>(upgradeInfo)->pPrinterName : nullptr;
    target(printerName, PRINTER_EVENT_INITIALIZE, 0, 0);
    return TRUE;
}

// Unlike the other forwarders, this one answers TRUE when its entry cannot be bound.
KM_EXPORT BOOL DrvQueryJobAttributes(HANDLE printer, PDEVMODEW devmode, DWORD level, LPBYTE info)
{
    auto* target = KMBound<QueryJobAttributesFn>(queryJobAttributes);
    return target ? target(printer, devmode, level, info) : TRUE;
}

// Every job may print; there is no error text to point at.
KM_EXPORT BOOL DevQueryPrint(HANDLE /*printer*/, PDEVMODEW /*devmode*/, DWORD* resourceId)
{
    // The caller may pass null when it does not want the resource number.
    if (resourceId != nullptr)
        *resourceId = 0;
    return TRUE;
}

// Answers without opening any window; the property sheets are reached through
// DrvDevicePropertySheets instead.
KM_EXPORT BOOL PrinterProperties(HWND /*window*/, HANDLE /*printer*/)
{
    return TRUE;
}

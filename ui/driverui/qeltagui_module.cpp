// QELTAGUI as a module: its entry, which keeps the module handle, and its ordinal table.
#include "platform/module/module.h"
#include "ui/driverui/entry/driverui_exports.h"
#include "ui/driverui/util/ui_util.h"

namespace {

// The cast drops the signature, so a caller must cast back to the function's exact type before
// calling.
template <class Function>
FARPROC Address(Function* function)
{
    return reinterpret_cast<FARPROC>(function);
}

// QELTAKMD forwards by ordinal, so a number must stay with its function; renumbering would send
// calls to the wrong entry.
const QxExportEntry kOrdinals[] = {
    {1, "DrvDevicePropertySheets", Address(&DrvDevicePropertySheets)},
    {2, "DrvDocumentPropertySheets", Address(&DrvDocumentPropertySheets)},
    {3, "DrvDocumentProperties", Address(&DrvDocumentProperties)},
    {4, "DrvDeviceCapabilities", Address(&DrvDeviceCapabilities)},
    {5, "DevQueryPrintEx", Address(&DevQueryPrintEx)},
    {6, "DrvDocumentEvent", Address(&DrvDocumentEvent)},
    {7, "DrvConvertDevMode", Address(&DrvConvertDevMode)},
    {8, "DrvPrinterEvent", Address(&DrvPrinterEvent)},
    {9, "DrvQueryJobAttributes", Address(&DrvQueryJobAttributes)},
};

BOOL QeltaguiEntry(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    // Setup runs once, when the process loads the module. Thread notices and unloading pass
    // through with TRUE and change nothing.
    if (reason == DLL_PROCESS_ATTACH) {
        SetDriverUiInstance(instance);
        ProvideBitmapTable();
    }
    return TRUE;
}

} // namespace

QX_MODULE_EXPORTS(kOrdinals)
QX_MODULE(QeltaguiEntry)

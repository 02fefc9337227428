#pragma once
// The spooler's calls that reach a printer driver's user-interface module. Each loads the
// module named as the printer's driver configuration file, calls its entry point by name
// and frees it again, as the spooler does; a printer whose module cannot be loaded or lacks
// the entry fails the call. Adding a printer (qx::spool::AddPrinter) runs the module's
// DrvPrinterEvent with PRINTER_EVENT_INITIALIZE the same way.
#include "platform/spool/winddiui.h"
#include "platform/spool/winspool.h"

extern "C" {
// The driver's DrvDocumentEvent answer; DOCUMENTEVENT_FAILURE with the last error set when
// the printer or its module cannot be reached.
INT DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);
// The driver's DrvDeviceCapabilities answer for the printer named pDevice; -1 when the
// printer or its module cannot be reached.
INT DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput, const DEVMODEW* pDevMode);
// The driver's DrvDocumentProperties answer; -1 when the printer or its module cannot be
// reached. Without a printer handle the printer named pDeviceName is opened for the call.
LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                         DEVMODEW* pDevModeInput, DWORD fMode);
}

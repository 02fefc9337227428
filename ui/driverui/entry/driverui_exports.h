#pragma once
// The spooler's user-interface entry points of QELTAGUI, bound by ordinal 1..9, and the
// window-less document-properties path they share.
#include "platform/spool/winddiui.h"
#include "platform/win/types.h"

extern "C" {
LONG DrvDevicePropertySheets(PVOID info, LPARAM parameter);
LONG DrvDocumentPropertySheets(PVOID info, LPARAM parameter);
LONG DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                           DWORD mode);
DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, PVOID output, DEVMODEW* devmode);
BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* info);
INT DrvDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output);
BOOL DrvConvertDevMode(LPWSTR printerName, DEVMODEW* input, DEVMODEW* output, LONG* needed, DWORD mode);
BOOL DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM parameter);
BOOL DrvQueryJobAttributes(HANDLE printer, DEVMODEW* devmode, DWORD level, LPBYTE info);
}

// The header's DEVMODE answer without a window: 1, 0 on failure, or 1508 for a size query.
LONG DocumentPropertiesNoUI(DOCUMENTPROPERTYHEADER* header);

// The library's module handle, kept at process attach.
void SetDriverUiInstance(HINSTANCE instance);
HINSTANCE DriverUiInstance();

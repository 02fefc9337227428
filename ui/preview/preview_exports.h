#pragma once
// The exports of QELTASUM: the picture of the settings drawn into another dialog's items.
#include "platform/gdi/devmode.h"
#include "platform/window/winuser.h"

struct DeviceContext;
struct PREVIEWTARGETS;
struct SHEETSETTINGS;

extern "C" {
int DrawCPreviewDM(HWND dialog, DWORD base, DWORD mask, const PREVIEWTARGETS* targets, const SHEETSETTINGS* settings);
int DrawCPreviewDC(HWND dialog, DWORD base, DWORD mask, const PREVIEWTARGETS* targets, const DeviceContext* dc);
int DrawCPreviewNT(HWND dialog, DWORD base, DWORD mask, const PREVIEWTARGETS* targets, const DEVMODEW* devmode,
                   LPCWSTR printerName);
int DrawCPreview(HWND control, DWORD ignored, const PREVIEWTARGETS* targets, const SHEETSETTINGS* settings);
}

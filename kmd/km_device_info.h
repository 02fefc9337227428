#pragma once
// What the engine learns about the device: DEVINFO and GDIINFO, from the PDEV's job record.
#include "kmd/km_pdev.h"
#include "platform/gdi/driver_interface.h"

void KMFillDevInfo(const KMPDEV* pdev, ULONG size, DEVINFO* devInfo);

// Also settles the surface resolution in the PDEV's record: the engine's resolution words,
// when set, replace dmPrintQuality and dmYResolution.
void KMFillGdiInfo(KMPDEV* pdev, ULONG size, GDIINFO* gdiInfo);

#pragma once
// The spooler-side entry points, forwarded to QELTADDI. The graphics driver reaches the back
// end only through these: its packets go through the module's own DrvSplWritePrinter.
#include "kmd/km_export.h"
#include "platform/win/types.h"

KM_EXPORT HANDLE DrvSplStartDoc(HANDLE printer, DWORD jobId);
KM_EXPORT BOOL DrvSplWritePrinter(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written);
KM_EXPORT BOOL DrvSplEndDoc(HANDLE job);
KM_EXPORT BOOL DrvSplClose(HANDLE job);
KM_EXPORT BOOL DrvSplStartPage(HANDLE job);
KM_EXPORT BOOL DrvSplEndPage(HANDLE job);
KM_EXPORT BOOL DrvSplAbort(HANDLE job);

// The back end's job open with the spooler-binding flag; null when it cannot be bound or
// refuses the job.
HANDLE KMSplStartDoc(HANDLE printer, DWORD jobId, DWORD flag);

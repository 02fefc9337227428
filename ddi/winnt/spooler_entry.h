#pragma once
// The spooler-side entry points of the back end. The driver entry binds them by ordinal
// (101 to 107) and the job open with the spooler-binding flag by name.
#include "inc/device_context.h"
#include "platform/win/types.h"

class CSPerPrinter;

namespace ddi {

HANDLE KVDrvSplStartDoc(HANDLE printer, DWORD jobId, DWORD spoolerByName);
HANDLE DrvSplStartDoc(HANDLE printer, DWORD jobId);
// The chunk's reply is the result and the written count (see the dispatcher).
BOOL DrvSplWritePrinter(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written);
BOOL DrvSplEndDoc(HANDLE job);
BOOL DrvSplClose(HANDLE job);
BOOL DrvSplStartPage(HANDLE job);
BOOL DrvSplEndPage(HANDLE job);
BOOL DrvSplAbort(HANDLE job);

// Ends the job and frees its objects; 1 done, 0 without job data.
WORD Disable(DeviceContext* dc);
// Disable, and `ended` gets the status of the job's end (in direct mode the document prints
// its held pages then), negative on failure.
WORD DisableJob(DeviceContext* dc, int32_t& ended);
// Replays a finished spool file for the printer; 0 or the first failure.
int32_t CreateBackEndSpoolFile(const WCHAR* fileName, CSPerPrinter* printer);

} // namespace ddi

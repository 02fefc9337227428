#pragma once
// The handlers that the packet dispatcher calls for the job and page packets, and the job's
// cancellation test.
#include "ddi/ddi_job.h"

BOOL KMIsDrawingPacket(DWORD type);

namespace ddi {

// KM_STARTDOC: builds (or, with the restart flag, rebuilds) the job. 1 done, 0 failed.
BOOL DDIStartDoc(DeviceContext* dc);
// KM_STARTPAGE: steps over the packet. 1 done, 0 failed.
BOOL DDIStartPage(DeviceContext* dc);
// KM_STARTBANDING and KM_NEXTBAND: one pass of the page machine. 1 go on, 0 failed.
WORD DDINextBand(DeviceContext* dc, SHORT origin[2], SHORT band[4]);
// KM_STARTDOC under the system-wide "QELTAStartDoc" mutex.
BOOL StartDocLocked(DeviceContext* dc);

// Ends the current page: spooled or registered with the Document, and the next page made
// current. A status.
int32_t DDIEndPage(DeviceContext* dc);
// Job and page state back to their start. 0 (or the page reset's result).
int32_t DDIResetJobState(DeviceContext* dc);
int32_t DDIResetPageState(DeviceContext* dc);
// The job-wide decisions at the first band of the job. 0 or a negative status.
int32_t DDIFirstBand(DeviceContext* dc);

// Reads the per-machine word "Bidi" into *result (when given). FALSE when the store cannot
// be opened.
BOOL DDIBidiSetting(WORD* result);
int32_t DDIAllocImageHook(DeviceContext* dc);

// -6 when the job's cancel word is set, else 0.
int32_t DDICheckCancel(DeviceContext* dc);

} // namespace ddi

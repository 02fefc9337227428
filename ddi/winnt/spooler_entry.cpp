// The job handle: a zero-filled device context with the back end's spooler-side record hung
// off it. The start-of-document packet builds the rest.
#include "ddi/winnt/spooler_entry.h"

#include <new>

#include "ddi/ddi_job.h"
#include "ddi/packet_gather.h"
#include "ddi/winnt/job_handles.h"

namespace ddi {
namespace {

void FreeDeviceFonts(DDISpoolJobState& state)
{
    delete state.deviceFonts;
    state.deviceFonts = nullptr;
}

// Drops what the record holds and the record itself.
void FreeJobState(DeviceContext& dc)
{
    DDISpoolJobState* state = JobStateOf(&dc);
    if (state == nullptr || state->sizeMarker != sizeof(DDISpoolJobState))
        return;
    FreeDeviceFonts(*state);
    FreePendingChunks(*state);
    state->sizeMarker = 0;
    delete state;
    dc.pSpoolJobState = nullptr;
}

template <class Action>
BOOL WithJobState(HANDLE job, Action action)
{
    try {
        if (!IsJobHandle(job))
            return FALSE;
        DDISpoolJobState* state = JobStateOf(static_cast<DeviceContext*>(job));
        if (state == nullptr)
            return FALSE;
        action(*state);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

} // namespace

HANDLE KVDrvSplStartDoc(HANDLE printer, DWORD jobId, DWORD spoolerByName)
{
    DeviceContext* dc = nullptr;
    try {
        dc = new DeviceContext{};
        auto* state = new DDISpoolJobState{};
        dc->pSpoolJobState = state;
        state->hPrinter = printer;
        state->dwJobNumber = jobId;
        state->dwJobState = kJobCreated;
        state->sizeMarker = sizeof(DDISpoolJobState);
        dc->dwJobId = jobId;
        dc->dwSpoolerByName = spoolerByName;
        RegisterJobHandle(dc);
        return dc;
    } catch (...) {
        if (dc != nullptr)
            delete JobStateOf(dc);
        delete dc;
        return nullptr;
    }
}

HANDLE DrvSplStartDoc(HANDLE printer, DWORD jobId)
{
    return KVDrvSplStartDoc(printer, jobId, 0);
}

BOOL DrvSplStartPage(HANDLE job)
{
    return WithJobState(job, [](DDISpoolJobState& state) { state.dwJobState |= kJobPageOpen; });
}

BOOL DrvSplEndPage(HANDLE job)
{
    return WithJobState(job, [](DDISpoolJobState& state) { state.dwJobState ^= kJobPageOpen; });
}

// A handle whose device context was never built keeps its size word 0; it is released here
// all the same, so a job refused before its first packet leaks nothing. FALSE when the job's
// end failed: in direct mode the document prints its held pages here.
BOOL DrvSplClose(HANDLE job)
{
    if (!IsJobHandle(job))
        return FALSE;
    auto* dc = static_cast<DeviceContext*>(job);
    int32_t ended = 0;
    try {
        if (dc->wSize == kDeviceContextSize)
            DisableJob(dc, ended);
    } catch (...) {
        if (DDISpoolJobState* state = JobStateOf(dc))
            FreeDeviceFonts(*state);
        return FALSE;
    }
    FreeJobState(*dc);
    dc->wSize = 0;
    ForgetJobHandle(dc);
    delete dc;
    return ended < 0 ? FALSE : TRUE;
}

} // namespace ddi

// The job-end entry points: the end of the document, its abort, the release of the job and
// the replay of a spool file by name.
#include <vector>

#include "common/c32/csperprinter.h"
#include "ddi/ddi_page.h"
#include "ddi/drawing_sink.h"
#include "ddi/ime_module.h"
#include "ddi/job_end.h"
#include "ddi/page_layout.h"
#include "ddi/render_link.h"
#include "ddi/winnt/job_handles.h"
#include "ddi/winnt/spooler_entry.h"
#include "engine/doc/document.h"
#include "inc/spool_file.h"
#include "platform/spool/winspool.h"

namespace ddi {
namespace {

// Asks the spooler about the job through a printer handle of its own, closed before returning. A
// failure at any step answers false, so the document then ends in the normal way.
bool JobBeingDeleted(const DeviceContext* dc)
{
    if (dc->pPrinter == nullptr)
        return false;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(dc->pPrinter->GetCStr(CSPerPrinterFriendlyName), &handle, nullptr))
        return false;
    DWORD needed = 0;
    // The first call has no buffer and only reports the size needed.
    GetJobW(handle, dc->dwJobId, 1, nullptr, 0, &needed);
    // The block is never smaller than the structure, so reading Status stays within it.
    std::vector<BYTE> block(std::max<DWORD>(needed, sizeof(JOB_INFO_1W)));
    bool deleting = false;
    if (needed != 0 && GetJobW(handle, dc->dwJobId, 1, block.data(), static_cast<DWORD>(block.size()), &needed)) {
        const DWORD status = reinterpret_cast<const JOB_INFO_1W*>(block.data())->Status;
        deleting = (status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0;
    }
    ClosePrinter(handle);
    return deleting;
}

// Realized brushes are blocks of their own, kept in arrival order.
void FreeBrushes(DDISpoolJobState& state)
{
    if (state.brushList == nullptr)
        return;
    // The loop relies on GetHead detaching the block it returns and giving null once the list is
    // empty.
    while (void* brush = state.brushList->GetHead())
        std::free(brush);
    delete state.brushList;
    // Clearing the pointer makes a repeated call harmless.
    state.brushList = nullptr;
}

// Takes down what the job owns, in order of dependence: the drawing sink first, then the page's
// render buffers, and the page itself near the end. The context's page pointers are cleared last
// because the calls before still receive the context.
void ReleaseJobObjects(DeviceContext* dc, DDIJobData& job)
{
    ddi::CurrentDrawingSink().EndJob(dc);
    job.drawing.reset();
    if (job.currentPage != nullptr)
        job.currentPage->CloseRenderBuffers(dc);
    DDIFreeImageHook(job.codecHook);
    delete job.ime;
    job.ime = nullptr;
    if (job.currentPage != nullptr) {
        job.currentPage->ClosePage(dc, 0);
        delete job.currentPage;
        job.currentPage = nullptr;
    }
    dc->pCurrentPage = nullptr;
    dc->pPageData = nullptr;
}

} // namespace

// Only marks the job and notifies with 1; nothing is freed here. The mark makes a later
// DrvSplEndDoc skip its final output, and the objects remain until DisableJob.
BOOL DrvSplAbort(HANDLE job)
{
    try {
        if (!IsJobHandle(job))
            return FALSE;
        auto* dc = static_cast<DeviceContext*>(job);
        if (DDISpoolJobState* state = JobStateOf(dc))
            state->dwJobState |= kJobAborted;
        // A job closed before it was built may have no data, in which case the notification goes
        // out without a hook.
        const DDIJobData* data = JobDataOf(dc);
        DDINotifyJobEnd(data != nullptr ? data->codecHook : nullptr, dc->pPrinter, 1);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// Finishes the document's output but keeps the job's objects for Disable. Exceptions are caught so
// that none crosses the exported boundary.
BOOL DrvSplEndDoc(HANDLE job)
{
    if (!IsJobHandle(job))
        return FALSE;
    auto* dc = static_cast<DeviceContext*>(job);
    try {
        DDISpoolJobState* state = JobStateOf(dc);
        if (state == nullptr)
            return FALSE;
        // This comes before the abort test below, so that a job deleted in the spooler produces no
        // last sheet.
        if (dc->dwSpoolerByName == 1 && JobBeingDeleted(dc))
            DrvSplAbort(job);
        FreeBrushes(*state);
        state->dwJobState |= kJobEnded;
        // Without a built context there is no output to finish, but the brushes, the ended bit and
        // the notification are still handled.
        const bool built = dc->wSize == kDeviceContextSize && dc->pJobData != nullptr;
        // A negative last error or an abort suppresses the final output. Otherwise a non-zero
        // spool mode ends the back end's document, and a direct job with several pages per sheet
        // closes its sheet.
        if (built && dc->lLastError >= 0 && (state->dwJobState & kJobAborted) == 0) {
            if (dc->dwSpoolMode != 0)
                DDIEndDocBackEnd(dc);
            else if ((LayoutWord(*dc) & kLayoutPagesPerSheet) != 0)
                DDIEndLayoutSheet(dc, 1);
        }
        DDINotifyJobEnd(dc->pJobData != nullptr ? dc->pJobData->codecHook : nullptr, dc->pPrinter, 0);
        // The result follows the last error alone, so an abort by itself does not make it FALSE.
        return dc->lLastError >= 0 ? TRUE : FALSE;
    } catch (...) {
        dc->lLastError = kDDIFault;
        return FALSE;
    }
}

WORD Disable(DeviceContext* dc)
{
    int32_t ended = 0;
    return DisableJob(dc, ended);
}

// Returns 1 both when it refuses the handle and when the release is done, and 0 when the context
// has no job data. In the early returns ended keeps the caller's value. After a full release dc is
// destroyed and must not be used again.
WORD DisableJob(DeviceContext* dc, int32_t& ended)
{
    if (!IsJobHandle(dc) || dc->wSize != kDeviceContextSize)
        return 1;
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr)
        return 0;
    dc->hRenderDevice = nullptr;
    // Runs while the job data is still attached; its status goes to the caller through ended and
    // does not stop the release.
    ended = DDIDisableJob(dc);
    dc->dwFlags &= ~kDCDisableClears;
    ReleaseJobObjects(dc, *job);
    delete job;
    // Cleared before DCDestroy so that the context no longer points at the deleted job.
    dc->pJobData = nullptr;
    DCDestroy(dc, 1);
    return 1;
}

// Opens the named spool file and replays it for the given printer. A negative open status is
// returned unchanged and nothing is replayed; otherwise the replay's own status is the result.
int32_t CreateBackEndSpoolFile(const WCHAR* fileName, CSPerPrinter* printer)
{
    try {
        SpoolFile* file = nullptr;
        const int32_t status = SFCreateBackEndSpoolFile(&file, fileName);
        if (status < 0)
            return status;
        return ReplaySpoolFile(file, printer, nullptr);
    } catch (...) {
        return kDDIFault;
    }
}

} // namespace ddi

// One chunk of the KM packet stream: gathered into its group, and a complete group dispatched
// by its type. The return value and the written count are the reply to the driver entry.
#include <optional>

#include "ddi/ddi_handlers.h"
#include "ddi/drawing_sink.h"
#include "ddi/packet_gather.h"
#include "ddi/packet_reader.h"
#include "ddi/page_backend.h"
#include "ddi/winnt/job_handles.h"
#include "ddi/winnt/spooler_entry.h"
#include "inc/backend_failure.h"
#include "inc/ddi_profiler.h"
#include "inc/km_packets.h"
#include "inc/page_data.h"
#include "platform/win/last_error.h"

// This one list serves two decisions: RunGroup skips these types while drawing is suppressed, and
// Dispatch sends them to DrawPacket. A type missing here would be accepted with TRUE and never
// drawn.
BOOL KMIsDrawingPacket(DWORD type)
{
    switch (type) {
    case KM_BITBLT:
    case KM_STROKEANDFILLPATH:
    case KM_STROKEPATH:
    case KM_FILLPATH:
    case KM_REALIZEBRUSH:
    case KM_STRETCHBLT:
    case KM_PAINT:
    case KM_LINETO:
    case KM_COPYBITS:
    case KM_TEXTOUT:
        return TRUE;
    default:
        return FALSE;
    }
}

namespace ddi {
namespace {

// The profiler counter of each drawing packet type.
std::optional<WORD> ProfilerId(DWORD type)
{
    switch (type) {
    case KM_BITBLT: return 7;
    case KM_STROKEANDFILLPATH: return 8;
    case KM_STROKEPATH: return 9;
    case KM_FILLPATH: return 10;
    case KM_STRETCHBLT: return 11;
    case KM_PAINT: return 12;
    case KM_LINETO: return 13;
    case KM_COPYBITS: return 14;
    case KM_TEXTOUT: return 15;
    default: return std::nullopt;
    }
}

// Counts the packet on the page's back end when there is page data, then asks the profiler whether
// to skip it; a skipped packet still reports success. KM_REALIZEBRUSH has no counter, so it goes
// straight to the sink.
BOOL DrawPacket(DeviceContext* dc, DWORD type)
{
    if (const std::optional<WORD> id = ProfilerId(type)) {
        if (dc->pPageData != nullptr)
            ChangeBackEnd(*dc->pPageData, [&](PageBackEnd& part) { DDIProfiler::IncrementCount(*id, part.profiler); });
        if (DDIProfiler::SCFunc(*id))
            return TRUE;
    }
    // RunGroup clears this flag before each dispatch, so a stroke that follows a fill does not
    // inherit it.
    if (type == KM_STROKEANDFILLPATH || type == KM_FILLPATH)
        dc->dwFlags |= kDCPathFill;
    return CurrentDrawingSink().Draw(dc, type);
}

BOOL Dispatch(DeviceContext* dc, DWORD type)
{
    // This comes before the size check because a new job's context is zero-filled: its wSize stays
    // 0 until the start of the document has built it.
    if (type == KM_STARTDOC)
        return StartDocLocked(dc);
    if (dc->wSize != kDeviceContextSize) {
        // Nothing can be drawn or banded before the job is built.
        dc->lLastError = kDDIFault;
        return FALSE;
    }
    switch (type) {
    case KM_STARTPAGE:
        return DDIStartPage(dc);
    case KM_STARTBANDING:
    case KM_NEXTBAND: {
        SHORT origin[2] = {};
        SHORT band[4] = {};
        // Only a result of exactly 1 counts as success. The origin and band rectangle are scratch
        // outputs here and go no further.
        return DDINextBand(dc, origin, band) == 1 ? TRUE : FALSE;
    }
    case KM_QUERYFONT:
        return CurrentDrawingSink().QueryDeviceFont(dc);
    case KM_BANDINGMODE:
        // From here on RunGroup skips the drawing packets but still frees their groups and reports
        // success for them.
        dc->dwFlags |= kDCDrawingSuppressed;
        return TRUE;
    default:
        // A type that no case knows is accepted and ignored, so it does not fail the job.
        return KMIsDrawingPacket(type) ? DrawPacket(dc, type) : TRUE;
    }
}

// Runs the group's handler; a fault becomes -16 and a failed call. The group is freed in
// every case.
BOOL RunGroup(DeviceContext* dc, DDISpoolJobState& state, const GatherResult& group, bool& faulted)
{
    BOOL result = TRUE;
    RewindPacketReader(state);
    const bool suppressed = (dc->dwFlags & kDCDrawingSuppressed) != 0 && KMIsDrawingPacket(group.typeWord);
    try {
        if (!suppressed) {
            dc->dwFlags &= ~kDCPathFill;
            result = Dispatch(dc, group.typeWord);
        }
    } catch (...) {
        dc->lLastError = kDDIFault;
        faulted = true;
        result = FALSE;
    }
    FreeGroup(state, group.completedByBulk);
    return result;
}

// Either scan mode bit is enough. WriteChunk passes the answer back as a written count of 1.
bool AsksOnePass(const DeviceContext* dc, DWORD type)
{
    return type == KM_STARTBANDING && (dc->dwPageScanMode & (kScanSinglePass | kScanClassifyWhileMarking)) != 0;
}

BOOL WriteChunk(DeviceContext* dc, BYTE* chunk, DWORD size, DWORD& written)
{
    DDISpoolJobState& state = *JobStateOf(dc);
    const GatherResult gathered = GatherChunk(state, chunk, size);
    BOOL result = TRUE;
    bool faulted = false;
    switch (gathered.outcome) {
    case Gathered::Refused:
        result = FALSE;
        // Running out of memory is not stored: a negative lLastError would fail the later chunks
        // too, through the check at the end of this method.
        if (gathered.status != kDDINoMemory)
            dc->lLastError = gathered.status;
        break;
    case Gathered::Dropped:
        FreeGroup(state, gathered.completedByBulk);
        break;
    case Gathered::Complete:
        result = RunGroup(dc, state, gathered, faulted);
        break;
    case Gathered::Pending:
    case Gathered::ErrorNotice:
        break;
    }
    // A fault reports the whole chunk as written and still fails, whereas a handler that merely
    // returns FALSE reports 0.
    if (faulted) {
        written = size;
        return FALSE;
    }
    // For a 512-byte chunk the count is 0 after a failed handler, 1 when it completes a
    // KM_STARTBANDING group that asks for one pass, and 512 otherwise, which includes a chunk that
    // only adds to a pending group.
    written = result == FALSE ? 0 : (gathered.outcome == Gathered::Complete && AsksOnePass(dc, gathered.typeWord) ? 1 : size);
    // An error kept from an earlier chunk fails this one even if its own handler succeeded; the
    // written count stays as computed above.
    if (result == TRUE && dc->lLastError < 0)
        result = FALSE;
    return result;
}

// A refusal tells the driver entry why: a cause the platform named while the chunk ran (the
// job cancelled, the disk full) stands, any other is the back end's status.
void ReportRefusal(const DeviceContext* dc)
{
    const DWORD cause = GetLastError();
    if (cause == ERROR_CANCELLED || cause == ERROR_DISK_FULL)
        return;
    SetLastError(dc->lLastError < 0 ? BackEndFailureCode(dc->lLastError) : ERROR_WRITE_FAULT);
}

} // namespace

BOOL DrvSplWritePrinter(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written)
{
    // Cleared first so that ReportRefusal cannot mistake a cancel or disk-full code left by
    // earlier work for this chunk's cause.
    SetLastError(ERROR_SUCCESS);
    DWORD count = 0;
    BOOL result = TRUE;
    if (!IsJobHandle(job) || JobStateOf(static_cast<DeviceContext*>(job)) == nullptr) {
        result = FALSE;
    } else if (buffer != nullptr) {
        auto* dc = static_cast<DeviceContext*>(job);
        try {
            result = WriteChunk(dc, static_cast<BYTE*>(buffer), size, count);
        } catch (...) {
            dc->lLastError = kDDIFault;
            result = FALSE;
        }
    } else {
        // A null buffer carries no packet: the call only asks for the job's state. It counts the
        // full size as written and fails if lLastError is negative.
        count = size;
        result = static_cast<DeviceContext*>(job)->lLastError < 0 ? FALSE : TRUE;
    }
    // An unknown handle has no lLastError that may be read, so the handle is checked again before
    // the report.
    if (result == FALSE && IsJobHandle(job))
        ReportRefusal(static_cast<DeviceContext*>(job));
    if (written != nullptr)
        *written = count;
    return result;
}

} // namespace ddi

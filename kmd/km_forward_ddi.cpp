// The spooler-side entry points, forwarded to QELTADDI by ordinal (the job open with the
// spooler-binding flag by name). An entry that cannot be bound answers 0.
#include "kmd/km_backend.h"
#include "kmd/km_partners.h"

namespace {

using StartDocFn = HANDLE(HANDLE, DWORD);
using StartDocWithFlagFn = HANDLE(HANDLE, DWORD, DWORD);
using WritePrinterFn = BOOL(HANDLE, LPVOID, DWORD, LPDWORD);
using JobFn = BOOL(HANDLE);

// A null name means the entry is bound by its ordinal. The last entry is the reverse, with ordinal
// 0 and a name. A wrong ordinal would bind another function under this signature, which the
// compiler cannot notice.
KMBoundEntry startDoc{KMPartner::Ddi, 101, nullptr};
KMBoundEntry writePrinter{KMPartner::Ddi, 102, nullptr};
KMBoundEntry endDoc{KMPartner::Ddi, 103, nullptr};
KMBoundEntry closeJob{KMPartner::Ddi, 104, nullptr};
KMBoundEntry startPage{KMPartner::Ddi, 105, nullptr};
KMBoundEntry endPage{KMPartner::Ddi, 106, nullptr};
KMBoundEntry abortJob{KMPartner::Ddi, 107, nullptr};
KMBoundEntry startDocWithFlag{KMPartner::Ddi, 0, "KVDrvSplStartDoc"};

// Serves the five entries whose only argument is the job handle, so they can share one signature
// and one fallback.
BOOL ForwardJob(KMBoundEntry& entry, HANDLE job)
{
    auto* target = KMBound<JobFn>(entry);
    return target ? target(job) : FALSE;
}

} // namespace

KM_EXPORT HANDLE DrvSplStartDoc(HANDLE printer, DWORD jobId)
{
    auto* target = KMBound<StartDocFn>(startDoc);
    return target ? target(printer, jobId) : nullptr;
}

// When the entry cannot be bound, the count behind `written` is left as the caller set it.
KM_EXPORT BOOL DrvSplWritePrinter(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written)
{
    auto* target = KMBound<WritePrinterFn>(writePrinter);
    return target ? target(job, buffer, size, written) : FALSE;
}

// DrvEndDoc also calls this directly, and a FALSE makes the whole document end as failed.
KM_EXPORT BOOL DrvSplEndDoc(HANDLE job)
{
    return ForwardJob(endDoc, job);
}

KM_EXPORT BOOL DrvSplClose(HANDLE job)
{
    return ForwardJob(closeJob, job);
}

KM_EXPORT BOOL DrvSplStartPage(HANDLE job)
{
    return ForwardJob(startPage, job);
}

KM_EXPORT BOOL DrvSplEndPage(HANDLE job)
{
    return ForwardJob(endPage, job);
}

KM_EXPORT BOOL DrvSplAbort(HANDLE job)
{
    return ForwardJob(abortJob, job);
}

// Used when a fresh document opens its job. A null answer makes DrvStartDoc return FALSE before
// the PDEV's job state is touched.
HANDLE KMSplStartDoc(HANDLE printer, DWORD jobId, DWORD flag)
{
    auto* target = KMBound<StartDocWithFlagFn>(startDocWithFlag);
    return target ? target(printer, jobId, flag) : nullptr;
}

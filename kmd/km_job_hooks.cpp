// Document and page hooks: the job opens and closes in the back end, pages are announced.
#include <algorithm>
#include <cstring>

#include "kmd/km_backend.h"
#include "kmd/km_guard.h"
#include "kmd/km_hooks.h"
#include "kmd/km_job.h"
#include "kmd/km_writer.h"

namespace {

constexpr DWORD kSpoolerBindingByName = 1;
constexpr size_t kDocNameMax = 255;

void StoreDocName(PRIVDEVMODE& devmode, const WCHAR* name)
{
    std::memset(devmode.pdmDocName, 0, sizeof devmode.pdmDocName);
    for (size_t i = 0; i < kDocNameMax && name[i] != u'\0'; ++i)
        devmode.pdmDocName[i] = name[i];
}

// A fresh document opens a job in the back end; the PDEV takes the document only when the
// back end has accepted it.
bool OpenJob(KMPDEV& pdev, const WCHAR* docName, DWORD jobId)
{
    HANDLE job = KMSplStartDoc(pdev.hPrinter, jobId, kSpoolerBindingByName);
    if (job == nullptr)
        return false;
    pdev.flJob = kKMDocumentOpen;
    pdev.cPages = 0;
    pdev.hBackEndJob = job;
    if (docName != nullptr)
        StoreDocName(pdev.devmode, docName);
    return true;
}

bool SendStartDoc(KMPDEV& pdev)
{
    KM_STARTDOC_PACKET packet{};
    packet.dwType = KM_STARTDOC;
    std::memcpy(packet.abDevmode, &pdev.devmode, sizeof packet.abDevmode);
    packet.dwResetFlag = pdev.flJob & kKMMadeInDocument;
    return KMWritePacket(&pdev, &packet, sizeof packet, 0, TRUE) == 0;
}

// Clears the surface to white for the page to come.
void KMClearBand(KMPDEV& pdev)
{
    if (pdev.band.pBits != nullptr)
        std::fill_n(pdev.band.pBits, pdev.band.cjSize, BYTE{0xFF});
}

} // namespace

BOOL DrvStartDoc(SURFOBJ* surface, LPWSTR docName, DWORD jobId)
{
    KMPDEV* pdev = KMPdevOf(surface);
    if (pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return KMGuardedSoFar<BOOL>(FALSE, [&](BOOL&) -> BOOL {
        if ((pdev->flJob & kKMMadeInDocument) == 0 && !OpenJob(*pdev, docName, jobId))
            return FALSE;
        if (pdev->hBackEndJob == nullptr)
            return FALSE;
        return SendStartDoc(*pdev) ? TRUE : FALSE;
    });
}

// The back end's job is ended and closed whatever happened to the drawing; a PDEV without a
// job has nothing to end. A document with a failed write, or one the back end could not
// finish (its held pages failed to print), ends as failed, so no one takes it for printed.
BOOL DrvEndDoc(SURFOBJ* surface, FLONG /*flags*/)
{
    KMPDEV* pdev = KMPdevOf(surface);
    if (pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return KMGuardedSoFar<BOOL>(FALSE, [&](BOOL&) -> BOOL {
        bool finished = (pdev->flJob & kKMJobError) == 0;
        pdev->flJob &= ~(kKMDocumentOpen | kKMPageOpen | kKMMadeInDocument);
        if (HANDLE job = pdev->hBackEndJob) {
            pdev->hBackEndJob = nullptr;
            finished = DrvSplEndDoc(job) != FALSE && finished;
            finished = DrvSplClose(job) != FALSE && finished;
        }
        return finished ? TRUE : FALSE;
    });
}

BOOL DrvStartPage(SURFOBJ* surface)
{
    KMPDEV* pdev = KMPdevOf(surface);
    if (pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return KMGuardedSoFar<BOOL>(FALSE, [&](BOOL&) -> BOOL {
        if ((pdev->flJob & kKMJobError) != 0)
            return FALSE;
        if ((pdev->flJob & kKMPageOpen) != 0)
            return TRUE;
        KMClearBand(*pdev);
        DrvSplStartPage(pdev->hBackEndJob);
        DWORD packet = KM_STARTPAGE;
        if (KMWritePacket(pdev, &packet, sizeof packet, 0, TRUE) != 0)
            return FALSE;
        pdev->flJob |= kKMPageOpen;
        ++pdev->cPages;
        return TRUE;
    });
}

BOOL DrvSendPage(SURFOBJ* surface)
{
    KMPDEV* pdev = KMPdevOf(surface);
    if (pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return KMGuardedSoFar<BOOL>(FALSE, [&](BOOL&) { return KMSendPage(*pdev); });
}

BOOL KMSendPage(KMPDEV& pdev)
{
    if ((pdev.flJob & kKMJobError) != 0)
        return FALSE;
    if ((pdev.flJob & kKMPageOpen) != 0) {
        pdev.flJob &= ~kKMPageOpen;
        DrvSplEndPage(pdev.hBackEndJob);
    }
    return TRUE;
}

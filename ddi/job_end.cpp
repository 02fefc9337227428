/*
 * Ends a job on one of two paths. In spool mode the end of the document appends a trailer to the
 * spool file, sets a reader over the same file, destroys the front-end object and replays the
 * pages through the reader. Otherwise the document object is completed or aborted when the job is
 * disabled. Errors gather in the device context's lLastError, and a negative value there means the
 * spool file is deleted instead of replayed. Both ways out clear the printer's busy mark.
 */
#include "ddi/job_end.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "common/c32/csmutex.h"
#include "common/c32/csperprinter.h"
#include "ddi/ddi_document.h"
#include "ddi/ddi_handlers.h"
#include "ddi/ddi_page.h"
#include "ddi/page_layout.h"
#include "ddi/spool_bytes.h"
#include "engine/winnt/spoolfil.h"
#include "inc/spool_file.h"
#include "inc/vp_cap.h"
#include "inc/vp_registry.h"
#include "platform/sync/thread.h"

namespace ddi {
namespace {

// The page records that go into the trailer: no more than the page count says.
std::vector<SpoolPageRecord> TrailerRecords(const DeviceContext* dc, DDIJobData& job)
{
    // The records are moved out and the job's list is cleared, so they cannot be written into a
    // second trailer.
    std::vector<SpoolPageRecord> records = std::move(job.spoolPages);
    job.spoolPages.clear();
    if (records.size() > dc->wPageCount)
        records.resize(dc->wPageCount);
    return records;
}

} // namespace

void WriteSpoolTrailer(DeviceContext* dc, SpoolFile* file)
{
    // Taken before the first write, because this position goes in last and tells the reader where
    // the trailer begins.
    const DWORD position = SFNextWritePosition(file);
    std::array<BYTE, kDeviceContextSize> image{};
    if (const int32_t status = DCWriteImage(dc, image.data(), kDeviceContextSize); status < 0)
        dc->lLastError = status;
    SFWriteData(dc, file, kDeviceContextSize, image.data(), nullptr);
    const std::vector<SpoolPageRecord> records = TrailerRecords(dc, *JobDataOf(dc));
    const WORD count = static_cast<WORD>(records.size());
    SFWriteData(dc, file, sizeof count, &count, nullptr);
    for (const SpoolPageRecord& record : records) {
        ByteWriter bytes;
        // The record must come to kPageRecordSize, 14 bytes, with a zero link as its last four;
        // the reader works out the expected file size from that.
        bytes.Put(record.pageNumber).Put(record.start).Put(record.length).Put(DWORD{0});
        SFWriteData(dc, file, static_cast<WORD>(bytes.Bytes().size()), bytes.Bytes().data(), nullptr);
    }
    // The position must be the file's last four bytes, since ReadSpoolTrailer starts from there
    // and works backwards.
    SFWriteData(dc, file, sizeof position, &position, nullptr);
    if (const LPCWSTR name = SFGetSpoolFileName(file)) {
        const std::u16string_view text(name);
        // A longer name is cut to leave room for the terminator.
        const size_t n = std::min(text.size(), std::size(dc->szSpoolFileName) - 1);
        std::copy_n(text.begin(), n, dc->szSpoolFileName);
        dc->szSpoolFileName[n] = 0;
    }
}

namespace {

// The back end's reading side over the front end's open file: the replay reads what was
// written through the descriptor that wrote it, never the file reopened by its name.
SpoolFile* ReaderOver(SpoolFile* frontEnd)
{
    CSFile* file = SFGetCSFile(frontEnd);
    if (file == nullptr)
        return nullptr;
    auto* reader = new (std::nothrow) TempFile(*file);
    if (reader == nullptr)
        return nullptr;
    reader->SetPointer(0, 0);
    auto* spool = new (std::nothrow) BackEndSpoolFile(reader);
    // Without the spool object nobody else would own the reader, so it is deleted here.
    if (spool == nullptr)
        delete reader;
    return spool;
}

} // namespace

void DDIEndDocBackEnd(DeviceContext* dc)
{
    DDIEndLayoutSheet(dc, 1);
    SpoolFile* reader = nullptr;
    if (dc->dwSpoolMode != 0 && dc->pSpoolFile != nullptr) {
        // The mutex covers the trailer and the hand-over to the reader, but is released before the
        // replay.
        CSMutex mutex(u"QELTAPrintBEJob");
        mutex.Aquire();
        WriteSpoolTrailer(dc, dc->pSpoolFile);
        // An error recorded before the trailer counts here as well as one from writing it.
        if (dc->lLastError < 0)
            SFDeleteSpoolFile(dc->pSpoolFile);
        else
            reader = ReaderOver(dc->pSpoolFile);
        // The reader is made before this, while the front end still has its file open.
        const int32_t destroyed = SFDestroySpoolFileObject(dc->pSpoolFile);
        dc->pSpoolFile = nullptr;
        mutex.Release();
        if (destroyed < 0) {
            dc->lLastError = destroyed;
            SFDestroySpoolFileObject(reader);
            VPSetVPNotBusy(dc->pPrinter);
            return;
        }
    }
    if (dc->dwSpoolMode != 0 && dc->lLastError >= 0) {
        // A null reader at this point means it could not be created, which is reported as
        // kDDISpoolRange. ReplaySpoolFile takes the reader over, so it is not destroyed here.
        const int32_t replayed = reader != nullptr ? ReplaySpoolFile(reader, dc->pPrinter, dc->pSpoolJobState) : kDDISpoolRange;
        if (replayed < 0)
            dc->lLastError = replayed;
    } else if (reader != nullptr) {
        SFDestroySpoolFileObject(reader);
    }
    VPSetVPNotBusy(dc->pPrinter);
}

int32_t DDIDisableJob(DeviceContext* dc)
{
    // Undoes the idle priority that the start of the job may have set.
    if (GetPriorityClass(GetCurrentProcess()) != NORMAL_PRIORITY_CLASS)
        SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    DDIJobData& job = *JobDataOf(dc);
    int32_t documentStatus = 0;
    if (dc->dwSpoolMode != 0) {
        job.spoolPages.clear();
        if (dc->pSpoolFile != nullptr) {
            int32_t status = SFDeleteSpoolFile(dc->pSpoolFile);
            const int32_t destroyed = SFDestroySpoolFileObject(dc->pSpoolFile);
            dc->pSpoolFile = nullptr;
            // The first failure wins: a failed deletion is reported even when destroying the
            // object succeeded.
            status = status < 0 ? status : destroyed;
            if (status < 0) {
                VPSetVPNotBusy(dc->pPrinter);
                return status;
            }
        }
    } else if (dc->pDocument != nullptr) {
        const DDISpoolJobState* state = JobStateOf(dc);
        const bool aborted = state != nullptr && (state->dwJobState & kJobAborted) != 0;
        documentStatus = aborted ? dc->pDocument->AbortDocument(dc, 1, 1) : dc->pDocument->DocumentComplete(dc);
        if (documentStatus < 0)
            LogStatus(documentStatus, u"ntjob", __LINE__);
        delete dc->pDocument;
        dc->pDocument = nullptr;
    }
    int32_t status = DDIResetJobState(dc);
    // A document failure outranks the result of the reset, which has still been carried out by
    // now.
    if (documentStatus < 0)
        dc->lLastError = status = documentStatus;
    VPSetVPNotBusy(dc->pPrinter);
    return status;
}

} // namespace ddi

// Jobs: a document's pages and bytes, from StartDocPrinterW to EndDocPrinter or AbortPrinter.
#include <cstring>

#include "platform/spool/job_control.h"
#include "platform/spool/spool_tables.h"
#include "platform/spool/write_behaviour.h"
#include "platform/store/user.h"
#include "platform/win/code_page.h"
#include "platform/win/identity.h"
#include "platform/win/wide_string.h"

using namespace qx::spool;
using qx::store::db::Mode;
using qx::store::db::Run;
using qx::store::db::Session;

namespace {

// Either bit cancels the document. A job whose row is gone counts too, as ReadStatus gives it
// JOB_STATUS_DELETED.
constexpr DWORD kCancelledStatus = JOB_STATUS_DELETING | JOB_STATUS_DELETED;

std::u16string ComputerName()
{
    WCHAR name[256];
    // In, the room in the buffer; out, the length without the zero.
    DWORD size = 256;
    return GetComputerNameW(name, &size) ? std::u16string(name, size) : u"localhost";
}

// No datatype means RAW, and RAW passes in any letter case; StartJob records RAW either way.
bool AcceptedDatatype(LPCWSTR datatype)
{
    std::u16string_view name = qx::View(datatype);
    return name.empty() || qx::EqualsNoCase(name, u"RAW");
}

// An output file, when named, is an absolute path.
bool AcceptedOutputFile(LPCWSTR outputFile)
{
    std::u16string_view name = qx::View(outputFile);
    return name.empty() || std::filesystem::path(qx::Utf16ToUtf8(name)).is_absolute();
}

// The job's status bits, after adding `mark`; a job gone from the queue reads as deleted.
LONG ReadStatus(DWORD jobId, DWORD mark, DWORD& bits)
{
    // Set before the lookup, so that a missing row leaves it standing and the call still succeeds.
    bits = JOB_STATUS_DELETED;
    return Run(mark ? Mode::Write : Mode::Read, [&](Session& session) -> LONG {
        JobRecord job;
        if (!tables::FindJob(session, jobId, job))
            return ERROR_SUCCESS;
        job.status |= mark;
        if (mark)
            tables::UpdateJob(session, job);
        bits = job.status;
        return ERROR_SUCCESS;
    });
}

// Records the job's progress; a non-zero `status` replaces its status bits.
LONG RecordJob(Session& session, const ActiveJob& active, DWORD status)
{
    JobRecord job;
    if (!tables::FindJob(session, active.id, job))
        return ERROR_INVALID_PARAMETER;
    // With 0 the stored bits stay as they were just read, so a cancel set since the last record is
    // not lost.
    if (status)
        job.status = status;
    job.pages = active.pages;
    job.size = active.size;
    // Recorded each time, as the commit can change it: a job in a folder moves on to another name
    // when its first is taken.
    job.path = active.file.FinalPath();
    tables::UpdateJob(session, job);
    return ERROR_SUCCESS;
}

// The place handed for the document's output file: it serves the next document alone, and
// only by the name it was judged by.
std::optional<PortTarget> JudgedPlace(std::optional<std::pair<std::filesystem::path, PortTarget>> handed,
                                      std::u16string_view destination)
{
    // Without a match the place is dropped, and JobFile::Open follows the destination's links
    // itself.
    if (!handed || handed->first != std::filesystem::path(qx::Utf16ToUtf8(destination)))
        return std::nullopt;
    return std::move(handed->second);
}

// Queues a new job of the handle's printer; its bytes go to the output file when one is named.
LONG StartJob(PrinterHandle& handle, const DOC_INFO_1W& doc, DWORD& jobId)
{
    handle.written.reset();
    // Both are taken off the handle before anything can fail, so a start that fails below does not
    // leave them to a later document.
    std::optional<std::pair<std::filesystem::path, PortTarget>> handed = std::exchange(handle.judgedPort, std::nullopt);
    const bool keepTemporary = std::exchange(handle.keepTemporary, false);
    std::u16string destination;
    LONG status = Run(Mode::Write, [&](Session& session) -> LONG {
        PrinterRecord printer;
        if (!tables::PrinterById(session, handle.printerId, printer))
            return ERROR_INVALID_HANDLE;
        JobRecord job;
        job.printer = printer.id;
        if (doc.pDocName)
            job.document = doc.pDocName;
        job.datatype = u"RAW";
        job.machine = ComputerName();
        job.user = qx::store::CurrentUserName();
        job.status = JOB_STATUS_SPOOLING;
        job.submitted = qx::store::db::Now();
        // The row comes before the file, because the file's names are made from the job's id: job
        // 12 in a folder becomes job12.prn.
        jobId = tables::InsertJob(session, job);
        destination = doc.pOutputFile && *doc.pOutputFile ? std::u16string(doc.pOutputFile) : printer.port;
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    ActiveJob active;
    active.id = jobId;
    // Opened between the two sessions rather than inside one, as opening a FIFO waits until some
    // program reads it.
    status = JobFile::Open(destination, jobId, active.file, JudgedPlace(std::move(handed), destination));
    if (keepTemporary)
        active.file.KeepAsTemporary();
    // A second write to the row, now that the path is known; the status stays JOB_STATUS_SPOOLING.
    if (status == ERROR_SUCCESS)
        status = Run(Mode::Write, [&](Session& session) -> LONG {
            return RecordJob(session, active, 0);
        });
    // The handle takes the job even after a failure, since DropJob works on the handle's job and
    // removes the row inserted above.
    handle.job = std::move(active);
    if (status != ERROR_SUCCESS)
        DropJob(handle);
    return status;
}

BOOL WriteJob(ActiveJob& job, const BYTE* data, DWORD size, DWORD& written)
{
    WriteDecision decision = NextWriteDecision(size);
    DWORD bits = 0;
    // The mark is stored before the bits are tested, so a decision that marks the job
    // JOB_STATUS_DELETING cancels this same write. A cancel also wins over the decision's own
    // error.
    if (LONG status = ReadStatus(job.id, decision.markStatus, bits); status != ERROR_SUCCESS)
        return Fail(status);
    if (bits & kCancelledStatus)
        return Fail(ERROR_PRINT_CANCELLED);
    if (decision.failError)
        return Fail(decision.failError);
    LONG status = job.file.Write(data, decision.allowed, written);
    if (status != ERROR_SUCCESS)
        return Fail(status);
    // Counts what was written, which may be less than asked: if the disk fills after 4096 of 8192
    // bytes, the write succeeds with 4096. The row learns the new size at the next RecordJob.
    job.size += written;
    return TRUE;
}

BOOL EndJob(PrinterHandle& handle)
{
    DWORD bits = 0;
    // Without the job's status the document stays open: EndDocPrinter may be called again.
    if (LONG status = ReadStatus(handle.job->id, 0, bits); status != ERROR_SUCCESS)
        return Fail(status);
    // A cancelled document ends without its file being put in place, and the caller is still told
    // that it ended.
    if (bits & kCancelledStatus) {
        DropJob(handle);
        return TRUE;
    }
    if (LONG status = handle.job->file.Commit(); status != ERROR_SUCCESS) {
        DropJob(handle);
        return Fail(status);
    }
    // The job leaves the handle here, so another document can start whatever the steps below
    // return.
    ActiveJob finished = std::move(*handle.job);
    handle.job.reset();
    handle.written = finished.file.TakeWritten();
    // Runs once the file is committed but before the row says JOB_STATUS_PRINTED.
    RunCommittedHook(finished.file.FinalPath());
    LONG status = Run(Mode::Write, [&](Session& session) -> LONG {
        return RecordJob(session, finished, JOB_STATUS_PRINTED);
    });
    return status == ERROR_SUCCESS ? TRUE : Fail(status);
}

} // namespace

namespace qx::spool {

// The file is moved out, so a second call gets nothing; the next StartJob clears one that was not
// taken.
std::optional<WrittenFile> TakeWrittenFile(HANDLE printer)
{
    std::optional<WrittenFile> written;
    WithPrinter(printer, [&](PrinterHandle& handle) -> BOOL {
        written = std::exchange(handle.written, std::nullopt);
        return TRUE;
    });
    return written;
}

// Matters only when the destination is a folder, where Commit then leaves the file under its
// temporary name. StartJob uses the flag up.
void KeepNextJobTemporary(HANDLE printer)
{
    WithPrinter(printer, [&](PrinterHandle& handle) -> BOOL {
        handle.keepTemporary = true;
        return TRUE;
    });
}

void HandJudgedPort(HANDLE printer, const std::filesystem::path& port, PortTarget judged)
{
    WithPrinter(printer, [&](PrinterHandle& handle) -> BOOL {
        // Replaces a place handed earlier; the name is kept beside it for JudgedPlace to compare.
        handle.judgedPort.emplace(port, std::move(judged));
        return TRUE;
    });
}

// The handle must have a job; callers see to that first.
void DropJob(PrinterHandle& printer)
{
    printer.job->file.Discard();
    // Copied out before the reset destroys the job that holds it.
    DWORD id = printer.job->id;
    printer.job.reset();
    Run(Mode::Write, [&](Session& session) -> LONG {
        tables::DeleteJob(session, id);
        return ERROR_SUCCESS;
    });
}

} // namespace qx::spool

extern "C" DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo)
{
    if (Level != 1)
        return Fail(ERROR_INVALID_LEVEL);
    if (!pDocInfo)
        return Fail(ERROR_INVALID_PARAMETER);
    // Zero is the failure answer, and it stands when a check below refuses the document.
    DWORD jobId = 0;
    WithPrinter(hPrinter, [&](PrinterHandle& handle) -> BOOL {
        DOC_INFO_1W doc;
        // Copied out, as a byte pointer need not be aligned for the structure.
        std::memcpy(&doc, pDocInfo, sizeof(doc));
        if (handle.job)
            return Fail(ERROR_INVALID_PRINTER_STATE);
        if (!AcceptedDatatype(doc.pDatatype))
            return Fail(ERROR_INVALID_DATATYPE);
        if (!AcceptedOutputFile(doc.pOutputFile))
            return Fail(ERROR_INVALID_NAME);
        LONG status = StartJob(handle, doc, jobId);
        if (status != ERROR_SUCCESS) {
            // The row may have been inserted and its id set before the failure, so the id is
            // cleared again.
            jobId = 0;
            return Fail(status);
        }
        return TRUE;
    });
    return jobId;
}

extern "C" BOOL StartPagePrinter(HANDLE hPrinter)
{
    return WithPrinter(hPrinter, [&](PrinterHandle& handle) -> BOOL {
        if (!handle.job)
            return Fail(ERROR_SPL_NO_STARTDOC);
        // Pages count when they start. Recording them also brings the row's size up to date with
        // the writes so far.
        ++handle.job->pages;
        LONG status = Run(Mode::Write, [&](Session& session) -> LONG {
            return RecordJob(session, *handle.job, 0);
        });
        return status == ERROR_SUCCESS ? TRUE : Fail(status);
    });
}

extern "C" BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten)
{
    // A null buffer is accepted with a size of zero; such a call still reads the job's status and
    // so reports a cancel.
    if (!pcWritten || (!pBuf && cbBuf != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    *pcWritten = 0;
    return WithPrinter(hPrinter, [&](PrinterHandle& handle) -> BOOL {
        if (!handle.job)
            return Fail(ERROR_SPL_NO_STARTDOC);
        return WriteJob(*handle.job, static_cast<const BYTE*>(pBuf), cbBuf, *pcWritten);
    });
}

extern "C" BOOL EndPagePrinter(HANDLE hPrinter)
{
    // Nothing is recorded here, as StartPagePrinter has already counted the page.
    return WithPrinter(hPrinter, [&](PrinterHandle& handle) -> BOOL {
        return handle.job ? TRUE : Fail(ERROR_SPL_NO_STARTDOC);
    });
}

extern "C" BOOL EndDocPrinter(HANDLE hPrinter)
{
    return WithPrinter(hPrinter, [&](PrinterHandle& handle) -> BOOL {
        return handle.job ? EndJob(handle) : Fail(ERROR_SPL_NO_STARTDOC);
    });
}

extern "C" BOOL AbortPrinter(HANDLE hPrinter)
{
    return WithPrinter(hPrinter, [&](PrinterHandle& handle) -> BOOL {
        if (!handle.job)
            return Fail(ERROR_SPL_NO_STARTDOC);
        // Takes back a file's bytes only: what a device or FIFO was sent has already gone out, and
        // its descriptor is just closed.
        DropJob(handle);
        return TRUE;
    });
}

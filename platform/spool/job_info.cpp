// Job information records, levels 1 and 2.
#include <ctime>

#include "platform/spool/info_packer.h"
#include "platform/spool/spool_call.h"
#include "platform/spool/spool_tables.h"

using namespace qx::spool;
using qx::store::db::Mode;
using qx::store::db::Run;
using qx::store::db::Session;

namespace {

// Answers queries about one job of a printer and marks a job as deleting. Both entry points
// resolve the printer handle, then find the job through FindJobOf, which accepts it only for that
// handle's printer. A query fills a JobView inside a read session and packs the caller's record
// from it once the session's work is done. A deletion looks the job up and stores its new status
// within one write session.
constexpr DWORD kPriority = 1;

struct JobView {
    JobRecord job;
    std::u16string printerName;
    std::u16string driverName;
    DWORD position = 0;
};

SYSTEMTIME SubmitTime(const JobRecord& job)
{
    // The stored time counts seconds since the epoch, and the record gets it in UTC, not local
    // time.
    return qx::UtcSystemTime(std::chrono::system_clock::from_time_t(static_cast<std::time_t>(job.submitted)));
}

// The fields levels 1 and 2 share.
template <class Info>
Info JobInfo(InfoPacker& packer, const JobView& view)
{
    const JobRecord& job = view.job;
    Info info {};
    info.JobId = job.id;
    info.pPrinterName = packer.String(view.printerName);
    info.pMachineName = packer.String(u"\\\\" + job.machine);
    info.pUserName = packer.String(job.user);
    // A job started without a document name gives a null pointer here, so readers must check
    // before using it.
    info.pDocument = job.document ? packer.String(*job.document) : nullptr;
    info.pDatatype = packer.String(job.datatype);
    info.Status = job.status;
    info.Priority = kPriority;
    info.Position = view.position;
    info.TotalPages = job.pages;
    // Progress is all or nothing: a job of 3 pages reports 0 printed until JOB_STATUS_PRINTED is
    // set, then 3.
    info.PagesPrinted = job.status & JOB_STATUS_PRINTED ? job.pages : 0;
    info.Submitted = SubmitTime(job);
    return info;
}

JOB_INFO_2W Info2(InfoPacker& packer, const JobView& view)
{
    JOB_INFO_2W info = JobInfo<JOB_INFO_2W>(packer, view);
    info.pNotifyName = packer.String(view.job.user);
    info.pPrintProcessor = packer.String(u"winprint");
    info.pParameters = packer.String(u"");
    info.pDriverName = packer.String(view.driverName);
    info.Size = static_cast<DWORD>(view.job.size);
    return info;
}

// The job when it belongs to the handle's printer; ERROR_INVALID_PARAMETER otherwise.
LONG FindJobOf(Session& session, int64_t printerId, DWORD jobId, JobView& view)
{
    PrinterRecord printer;
    // The job is read first because its printer is compared next. A failure can leave the view
    // partly filled, so callers use it only on ERROR_SUCCESS.
    if (!tables::FindJob(session, jobId, view.job) || view.job.printer != printerId ||
        !tables::PrinterById(session, printerId, printer))
        return ERROR_INVALID_PARAMETER;
    view.printerName = printer.name;
    view.driverName = printer.driver;
    view.position = tables::QueuePosition(session, view.job);
    return ERROR_SUCCESS;
}

} // namespace

extern "C" BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (!CheckInfoRequest(Level == 1 || Level == 2, pJob, cbBuf, pcbNeeded))
        return FALSE;
    return WithPrinter(hPrinter, [&](PrinterHandle& handle) -> BOOL {
        // Declared outside the session's lambda because the packing below still reads it.
        JobView view;
        LONG status = Run(Mode::Read, [&](Session& session) -> LONG {
            return FindJobOf(session, handle.printerId, JobId, view);
        });
        if (status != ERROR_SUCCESS)
            return Fail(status);
        if (Level == 1) {
            // There is one record, so its index is ignored. A caller's size query and the call
            // that follows each read the job anew, so the size needed can change between them.
            return PackRecords<JOB_INFO_1W>(
                1, [&](InfoPacker& packer, size_t) { return JobInfo<JOB_INFO_1W>(packer, view); }, pJob, cbBuf,
                pcbNeeded, nullptr);
        }
        return PackRecords<JOB_INFO_2W>(
            1, [&](InfoPacker& packer, size_t) { return Info2(packer, view); }, pJob, cbBuf, pcbNeeded, nullptr);
    });
}

// Only JOB_CONTROL_DELETE: the job is marked deleting; the writer of its document sees it
// and takes no more bytes.
extern "C" BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command)
{
    if (Level != 0 || pJob != nullptr || Command != JOB_CONTROL_DELETE)
        return Fail(ERROR_INVALID_PARAMETER);
    return WithPrinter(hPrinter, [&](PrinterHandle& handle) -> BOOL {
        const LONG status = Run(Mode::Write, [&](Session& session) -> LONG {
            JobView view;
            if (const LONG found = FindJobOf(session, handle.printerId, JobId, view); found != ERROR_SUCCESS)
                return found;
            // Or-ing the bit in keeps the status bits already set.
            view.job.status |= JOB_STATUS_DELETING;
            tables::UpdateJob(session, view.job);
            return ERROR_SUCCESS;
        });
        return status == ERROR_SUCCESS ? TRUE : Fail(status);
    });
}

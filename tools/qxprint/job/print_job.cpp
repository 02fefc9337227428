#include "tools/qxprint/job/print_job.h"

#include "platform/host/host_error.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"
#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"
#include "tools/qxprint/job/printer_setup.h"
#include "tools/qxprint/output/output_places.h"
#include "tools/qxprint/telling/job_failure.h"

namespace qx::print {
namespace {

// A step of the job that failed, with the code it left.
JobError StepError(const std::string& step)
{
    const DWORD error = GetLastError();
    return JobError(StepFailure(step, error), 0, error);
}

// The spooler's own folder of jobs, in the machine root, which takes a job without a port.
std::filesystem::path SpoolJobs()
{
    return qx::MachineDirectory("spool/jobs");
}

// Why the spooler refused to begin a job in its own folder of jobs: a file system there that
// cannot place a job safely is the machine root's to change; any other cause is the step's.
std::string SpoolRefusal(DWORD error)
{
    if (error == ERROR_CALL_NOT_IMPLEMENTED)
        return NoSafePlacingInSpool(SpoolJobs());
    return StepFailure("the spooler refused the job", error);
}

// Why the spooler could not put the finished job in its place: the port, or its own folder of
// jobs.
std::string NotPutInPlace(DWORD error, const std::u16string& output, const qx::spool::PortTarget* judged)
{
    if (!output.empty())
        return JobNotPutInPlace(error, Utf16ToUtf8(output), judged);
    if (error == ERROR_CALL_NOT_IMPLEMENTED)
        return NoSafePlacingInSpool(SpoolJobs());
    return JobNotPutInPlace(error, SpoolJobs());
}

// The spooler's side of the job: a RAW document on the printer, ended when the driver has
// written it all, aborted (and its bytes dropped) on any other way out.
class SpoolerDocument {
public:
    SpoolerDocument(const JobTarget& target, const std::u16string& name) : name_(name)
    {
        std::u16string printer = target.printer;
        if (!OpenPrinterW(printer.c_str(), &printer_, nullptr))
            throw StepError("cannot open the printer");
        if (target.port)
            output_ = std::filesystem::absolute(*target.port).u16string();
        judged_ = target.judged;
        if (!output_.empty() && target.judged)
            qx::spool::HandJudgedPort(printer_, Utf16ToUtf8(output_), qx::spool::CopyOf(*target.judged));
        if (target.copiedOut)
            qx::spool::KeepNextJobTemporary(printer_);
        WCHAR type[] = u"RAW";
        DOC_INFO_1W info{name_.data(), output_.empty() ? nullptr : output_.data(), type};
        jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        if (jobId_ == 0) {
            const DWORD error = GetLastError();
            ClosePrinter(printer_);
            throw JobError(output_.empty() ? SpoolRefusal(error)
                                           : PortRefusal(error, Utf16ToUtf8(output_), target.judged.get()),
                           0, error);
        }
    }
    ~SpoolerDocument()
    {
        if (!ended_)
            AbortPrinter(printer_);
        ClosePrinter(printer_);
    }
    SpoolerDocument(const SpoolerDocument&) = delete;
    SpoolerDocument& operator=(const SpoolerDocument&) = delete;

    std::filesystem::path End()
    {
        ended_ = true;
        if (!EndDocPrinter(printer_)) {
            const DWORD error = GetLastError();
            throw JobError(NotPutInPlace(error, output_, judged_.get()), 0, error);
        }
        const auto path = qx::spool::JobFilePath(jobId_);
        if (!path)
            throw JobError("the spooler lost the job");
        return *path;
    }

    // The file End() committed the job to, if any.
    std::optional<qx::spool::WrittenFile> TakeWritten() const { return qx::spool::TakeWrittenFile(printer_); }

    HANDLE Printer() const { return printer_; }
    DWORD JobId() const { return jobId_; }

private:
    std::u16string name_;
    std::u16string output_;
    std::shared_ptr<const qx::spool::PortTarget> judged_;
    HANDLE printer_ = nullptr;
    DWORD jobId_ = 0;
    bool ended_ = false;
};

[[noreturn]] void ThrowPageFailure(size_t page)
{
    const DWORD error = GetLastError();
    throw JobError(PageFailure(page, error), error);
}

void PrintPages(qx::host::Job& job, const Document& document, const PageProgress& progress)
{
    if (!job.StartDoc())
        throw StepError("the driver refused to start the document");
    for (size_t page = 0; page < document.pages.size(); ++page) {
        if (progress)
            progress(page + 1, document.pages.size());
        if (!job.StartPage())
            ThrowPageFailure(page + 1);
        document.pages[page](job);
        const qx::host::PageOutcome outcome = job.EndPage();
        if (!outcome.completed || outcome.failedCalls != 0)
            ThrowPageFailure(page + 1);
    }
    if (!job.EndDoc())
        throw StepError("the driver could not end the document");
}

} // namespace

PrintedJob PrintDocument(const JobTarget& target, const PRIVDEVMODE& record, const std::u16string& documentName,
                         const LayOut& layOut, const PageProgress& progress)
{
    try {
        const qx::host::Driver driver(DriverDirectory() / "libqeltakmd.so");
        SpoolerDocument spooler(target, documentName);
        size_t pages = 0;
        {
            qx::host::JobSettings settings;
            const auto* bytes = reinterpret_cast<const BYTE*>(&record);
            settings.devmode.assign(bytes, bytes + sizeof record);
            settings.deviceName = target.printer;
            settings.printer = spooler.Printer();
            settings.documentName = documentName;
            settings.jobId = spooler.JobId();
            qx::host::Job job(driver, std::move(settings));
            const Document document = layOut(PageArea::Of(job));
            PrintPages(job, document, progress);
            pages = document.pages.size();
        }
        std::filesystem::path file = spooler.End();
        return {std::move(file), pages, spooler.TakeWritten()};
    } catch (const qx::host::HostError& error) {
        throw JobError(error.what());
    }
}

} // namespace qx::print

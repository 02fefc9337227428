/*
 * Sends a job to a printer as one spooler document of one page. SendJobResource finds its bytes
 * with StoredJobBytes, SendJobBuffer takes them from the caller, and both go through Send. Send
 * has to keep the spooler's order: open, start document, start page, write, end page, end
 * document. Failures come back as 0, without a reason.
 */
#include "services/jobs/job_sender.h"

#include "platform/module/resource.h"
#include "platform/spool/winspool.h"
#include "services/jobs/printer_access.h"
#include "services/module/svb_module.h"

namespace qx::services {
namespace {

// Every byte written, each write taking up where the last one stopped; a write that fails
// or takes nothing ends it.
bool WriteAll(HANDLE printer, const BYTE* bytes, DWORD count)
{
    DWORD sent = 0;
    while (sent < count) {
        // Reset for each call, so a write that succeeds without reporting a count ends the loop
        // instead of repeating. A count above what was offered is refused as well, since it would
        // carry `sent` past `count` and pass for a whole job.
        DWORD written = 0;
        if (!WritePrinter(printer, const_cast<BYTE*>(bytes + sent), count - sent, &written) || written == 0 ||
            written > count - sent)
            return false;
        sent += written;
    }
    return true;
}

int Send(const char* printer, const void* bytes, DWORD count)
{
    OpenedPrinter opened(printer);
    if (!opened)
        return 0;
    // An array and not a literal, because the document structure takes pointers to writable text.
    char16_t documentName[] = u"Printer Services";
    DOC_INFO_1W document{documentName, nullptr, const_cast<LPWSTR>(DocumentDataType(CSGetOSVersion()))};
    if (StartDocPrinterW(opened.Handle(), 1, reinterpret_cast<LPBYTE>(&document)) == 0)
        return 0;
    // The chain stops at the first step that fails, and the document already started is then
    // aborted rather than ended.
    const bool whole = StartPagePrinter(opened.Handle()) &&
                       WriteAll(opened.Handle(), static_cast<const BYTE*>(bytes), count) &&
                       EndPagePrinter(opened.Handle());
    if (!whole) {
        AbortPrinter(opened.Handle());
        return 0;
    }
    return EndDocPrinter(opened.Handle()) ? 1 : 0;
}

} // namespace

std::span<const BYTE> StoredJobBytes(UINT jobId)
{
    const HMODULE module = ResourceModule();
    // A resource id has 16 bits; without this test 0x10081 would be cut to 0x81 and find job 129.
    if (jobId == 0 || jobId > 0xFFFF)
        return {};
    const HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(kServiceJobType),
                                        MAKEINTRESOURCEW(static_cast<WORD>(jobId)), 0);
    const auto* bytes = found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
    // The span points into the resource itself; nothing is copied here.
    return bytes ? std::span<const BYTE>(bytes, SizeofResource(module, found)) : std::span<const BYTE>();
}

const char16_t* DocumentDataType(CSOSVersion version)
{
    return version == CSOSWinNT ? u"RAW" : nullptr;
}

} // namespace qx::services

extern "C" {

int SendJobResource(const char* printer, UINT jobId)
{
    const std::span<const BYTE> job = qx::services::StoredJobBytes(jobId);
    return job.empty() ? 0 : qx::services::Send(printer, job.data(), static_cast<DWORD>(job.size()));
}

int SendJobBuffer(const char* printer, const void* bytes, DWORD count)
{
    // A count of 0 with a non-null pointer still starts and ends a document, with no write in
    // between.
    return bytes ? qx::services::Send(printer, bytes, count) : 0;
}

} // extern "C"

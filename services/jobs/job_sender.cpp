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
    char16_t documentName[] = u"Printer Services";
    DOC_INFO_1W document{documentName, nullptr, const_cast<LPWSTR>(DocumentDataType(CSGetOSVersion()))};
    if (StartDocPrinterW(opened.Handle(), 1, reinterpret_cast<LPBYTE>(&document)) == 0)
        return 0;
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

const char16_t* DocumentDataType(CSOSVersion version)
{
    return version == CSOSWinNT ? u"RAW" : nullptr;
}

} // namespace qx::services

extern "C" {

int SendJobResource(const char* printer, UINT jobId)
{
    const HMODULE module = qx::services::ResourceModule();
    if (jobId == 0 || jobId > 0xFFFF)
        return 0;
    const HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(kServiceJobType),
                                        MAKEINTRESOURCEW(static_cast<WORD>(jobId)), 0);
    if (!found)
        return 0;
    const void* bytes = LockResource(LoadResource(module, found));
    return bytes ? qx::services::Send(printer, bytes, SizeofResource(module, found)) : 0;
}

int SendJobBuffer(const char* printer, const void* bytes, DWORD count)
{
    return bytes ? qx::services::Send(printer, bytes, count) : 0;
}

} // extern "C"

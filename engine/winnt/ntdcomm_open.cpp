/*
 * Builds the stream path for a job and opens it. Arguments, capabilities and the printer's port
 * are checked first, so no path is made for a printer that cannot take a job.
 */
#include <cstring>
#include <new>
#include <string>

#include "common/c32/csperprinter.h"
#include "common/c32/csprinterpath.h"
#include "engine/winnt/ntdcomm.h"
#include "inc/device_context.h"
#include "inc/spool_job_state.h"
#include "inc/vp_cap.h"

namespace {

// Null for a missing context or job state; the constructor then opens a job by printer name
// instead.
HANDLE SpoolerHandleOf(const DeviceContext* dc)
{
    return dc != nullptr && dc->pSpoolJobState != nullptr ? dc->pSpoolJobState->hPrinter : nullptr;
}

} // namespace

LONG CreateAndOpenStreamPath(DeviceContext* dc, DataCommPath** out, CSPerPrinter& printer, VPCapabilities* caps, int,
                             int, int)
{
    if (out == nullptr || caps == nullptr) {
        return -4;
    }
    *out = nullptr;
    const DWORD jobId = dc != nullptr ? dc->dwJobId : 0;
    const LPCWSTR name = printer.GetCStr(CSPerPrinterFriendlyName);
    // A missing name becomes an empty string, which the constructor refuses when there is no
    // spooler handle either.
    const std::u16string printerName = name != nullptr ? std::u16string(name).substr(0, 257) : std::u16string();

    DataCommPathData pathData{};
    if (const LONG status = caps->GetDataCommPathData(&pathData); status < 0) {
        return status;
    }
    if (CSGetPrinterPathAttributes(printer, nullptr, nullptr, nullptr) != 0) {
        // A port that cannot take a job, whatever the sign of the answer.
        return kPathUnavailable;
    }
    LONG status = 0;
    DataCommPath* path = nullptr;
    try {
        path = new DataCommPath(SpoolerHandleOf(dc), caps, jobId, &status, printerName.c_str(),
                                dc != nullptr ? static_cast<int>(dc->dwSpoolerByName) : 0);
    } catch (const std::bad_alloc&) {
        return -3;
    }
    // A failed constructor skips OpenPath, and its own status is returned.
    if (status >= 0) {
        status = path->OpenPath();
    }
    *out = path;
    return status;
}

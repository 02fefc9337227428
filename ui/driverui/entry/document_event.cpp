// DrvDocumentEvent: the job DEVMODE at CreateDC and ResetDC, the timing line and the status
// monitor at StartDoc; DevQueryPrintEx.
#include <string>

#include "common/c32/percis.h"
#include "inc/jvx_error.h"
#include "platform/store/profile.h"
#include "platform/win/local_memory.h"
#include "platform/win/system_time.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/devmode/ui_per_printer.h"
#include "ui/driverui/entry/driverui_exports.h"
#include "ui/driverui/job/job_prepare.h"
#include "ui/driverui/job/status_monitor.h"

namespace {

// The merged and prepared job record, allocated for the spooler to free; null on failure.
DEVMODEW* PrepareJob(HANDLE printerHandle, const DEVMODEW* application)
{
    // The constructor reports failure through error rather than by throwing, so error has to be
    // read before the object is used.
    PerPrinterErr error = PerPrinterOK;
    CUIPerPrinter printer(error, printerHandle);
    if (error != PerPrinterOK)
        return nullptr;
    // LPTR zeroes the block, so whatever GetBytes does not fill reads as zero. The memory comes
    // from LocalAlloc because FreeJob gives it back with LocalFree.
    auto* record = static_cast<PRIVDEVMODE*>(LocalAlloc(LPTR, kJobRecordSize));
    if (record == nullptr)
        return nullptr;
    DWORD size = 0;
    printer.GetBytes(kUIPerPrinterDevmode, record, kJobRecordSize, &size);
    // A zero answer means the merge failed. Until the function returns the record nobody else
    // knows of it, so this exit and the next one both free it.
    if (MergeDevmode(&record->dm, application, printer) == 0) {
        LocalFree(record);
        return nullptr;
    }
    // A record whose geometry could not be made would give the driver a page of nothing.
    if (const int32_t status = PrepareJobDevmode(*record, printer); status < 0) {
        JvxLogInternalError(status, u"document_event.cpp", __LINE__);
        LocalFree(record);
        return nullptr;
    }
    ApplyUserModeText(*record);
    // This comes after the preparation so that the low resolution replaces what the earlier steps
    // left. The public fields and the pdmGdi fields are set together, so both describe the same
    // resolution.
    if ((record->pdmAppFixBits & kFixLowResolution) != 0) {
        record->dm.dmPrintQuality = kLowResolution;
        record->dm.dmYResolution = kLowResolution;
        record->pdmGdiXRes = kLowResolution;
        record->pdmGdiYRes = kLowResolution;
    }
    // The caller gets the address of the public part, and FreeJob later passes that address to
    // LocalFree. That works as long as dm stays the first member of the record.
    return &record->dm;
}

// The output is a slot for one pointer, not a buffer for the record. On failure the slot is left
// as it was.
INT StoreJob(HANDLE printer, const DEVMODEW* application, ULONG outputSize, PVOID output)
{
    if (output == nullptr || outputSize < sizeof(DEVMODEW*))
        return DOCUMENTEVENT_FAILURE;
    DEVMODEW* record = PrepareJob(printer, application);
    if (record == nullptr)
        return DOCUMENTEVENT_FAILURE;
    *static_cast<DEVMODEW**>(output) = record;
    return DOCUMENTEVENT_SUCCESS;
}

// The counterpart of StoreJob for the two POST events: the input points at the pointer that was
// handed out, hence the extra dereference.
void FreeJob(ULONG inputSize, PVOID input)
{
    if (input == nullptr || inputSize < sizeof(DEVMODEW*))
        return;
    DEVMODEW* record = *static_cast<DEVMODEW**>(input);
    // Null or a record that is not the driver's fails this test and is left alone.
    if (IsValidDevmode(record))
        LocalFree(record);
}

void WriteTiming(const WCHAR* documentName)
{
    // Timing is optional: a store that cannot be opened, or a Timings value of 0, ends the
    // function without writing.
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error != PerPrinterOK || store.RetrieveOrStoreWord(u"Timings", 0) == 0)
        return;
    // Decimal digits are plain ASCII, so widening them one by one is enough. A document named
    // Letter at tick 5000 gives the section Letter with StartDoc=5000.
    const std::string ticks = std::to_string(GetTickCount());
    WritePrivateProfileStringW(documentName, u"StartDoc", std::u16string(ticks.begin(), ticks.end()).c_str(),
                               u"QELTATIM.INI");
}

// Answers success whatever happens to the timing line or the monitor, so neither can stop a job
// from printing. The input holds a pointer to the DOCINFOW pointer.
INT StartDoc(HANDLE printerHandle, ULONG inputSize, PVOID input)
{
    if (input != nullptr && inputSize >= sizeof(DOCINFOW*)) {
        const DOCINFOW* document = *static_cast<DOCINFOW* const*>(input);
        if (document != nullptr && document->lpszDocName != nullptr)
            WriteTiming(document->lpszDocName);
    }
    PerPrinterErr error = PerPrinterOK;
    CUIPerPrinter printer(error, printerHandle);
    if (error == PerPrinterOK)
        StartStatusMonitor(printer.GetCStr(CSPerPrinterFriendlyName), printer.GetCStr(CSPerPrinterPortName));
    return DOCUMENTEVENT_SUCCESS;
}

// The PRE events allocate a record and the matching POST events free it, so a change to how one
// side allocates must be made on the other.
INT HandleDocumentEvent(HANDLE printer, INT event, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output)
{
    switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE: {
        if (input == nullptr || inputSize < sizeof(DOCEVENT_CREATEDCPRE))
            return DOCUMENTEVENT_FAILURE;
        return StoreJob(printer, static_cast<const DOCEVENT_CREATEDCPRE*>(input)->pdm, outputSize, output);
    }
    case DOCUMENTEVENT_RESETDCPRE: {
        if (input == nullptr || inputSize < sizeof(DEVMODEW*))
            return DOCUMENTEVENT_FAILURE;
        // Here the input points straight at a DEVMODE pointer, while CREATEDCPRE wraps it in a
        // structure; the size checks differ for that reason.
        return StoreJob(printer, *static_cast<DEVMODEW* const*>(input), outputSize, output);
    }
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST:
        FreeJob(inputSize, input);
        return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTDOC:
        return StartDoc(printer, inputSize, input);
    default:
        return DOCUMENTEVENT_SUCCESS;
    }
}

} // namespace

INT DrvDocumentEvent(HANDLE printer, HDC /*dc*/, INT event, ULONG inputSize, PVOID input, ULONG outputSize,
                     PVOID output)
{
    // The entry has C linkage and is called by the spooler, so an exception must not leave it; it
    // becomes a logged failure.
    try {
        return HandleDocumentEvent(printer, event, inputSize, input, outputSize, output);
    } catch (...) {
        JvxLogInternalError(DOCUMENTEVENT_FAILURE, u"document_event.cpp", __LINE__);
        return DOCUMENTEVENT_FAILURE;
    }
}

// A job without query information is let through; a record without a DEVMODE holds none of
// ours, so it answers as any other record that is not the driver's.
BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* info)
{
    // The conditional operator binds more loosely than ||, so both tests together choose between
    // TRUE and FALSE.
    return info == nullptr || IsValidDevmode(info->pDevMode) ? TRUE : FALSE;
}

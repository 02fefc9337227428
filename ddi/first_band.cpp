// The job-wide decisions of the first band of a job: who prints (the job ID and its check
// value), which dialogs may be shown, spooling or page-by-page rendering, the page-scan mode.
#include <algorithm>
#include <string>
#include <vector>

#include "common/c32/csjobid.h"
#include "common/c32/csnames.h"
#include "common/c32/csosinfo.h"
#include "common/c32/csperprinter.h"
#include "ddi/ddi_document.h"
#include "ddi/ddi_handlers.h"
#include "inc/crc16.h"
#include "ddi/first_band.h"
#include "ddi/job_dialogs.h"
#include "inc/page_data.h"
#include "inc/spool_file.h"
#include "inc/vp_cap.h"
#include "inc/vp_registry.h"
#include "platform/spool/winspool.h"
#include "platform/win/wide_string.h"

namespace ddi {
namespace {

constexpr DWORD kComputerBytes = 256;
constexpr DWORD kUserBytes = 160;
constexpr DWORD kNarrowChars = 127;
constexpr DWORD kNoDialogOptions = kDCOptionPreview | kDCOptionPrintDialog | kDCOptionShowWarning;
constexpr DWORD kDialogConfirmed = 0x4000000;

// Copies at most chars - 1 characters and always terminates. `chars` must be at least 1, since the
// subtraction is unsigned.
void CopyCut(std::u16string_view from, WCHAR* to, size_t chars)
{
    const size_t n = std::min(from.size(), chars - 1);
    std::copy_n(from.begin(), n, to);
    to[n] = 0;
}

// The dialogs the job's options ask for; -6 when the user cancels one.
int32_t AskTheUser(DeviceContext* dc)
{
    JobDialogs& dialogs = CurrentJobDialogs();
    // The pen warning appears on its own just when no print dialog was asked for.
    if ((dc->dwOptions & kDCOptionShowWarning) != 0 && (dc->dwOptions & kDCOptionPrintDialog) == 0 &&
        dialogs.BlackPenWarning(dc) == DialogAnswer::Cancelled)
        return kDDICancelled;
    if ((dc->dwOptions & kDCOptionPrintDialog) == 0)
        return 0;
    const WORD layout = LayoutWord(*dc);
    const bool presentAsPlain = layout == 2 && (OptionFlags(*dc) & 0x2) != 0;
    // Layout 2 is shown to the dialog as 0 when flag 0x2 is set. The true value goes back before
    // the answer is looked at, so a cancelled dialog leaves it intact as well.
    if (presentAsPlain)
        SetDevmodeField<WORD>(*dc, kLayoutWordAt, 0);
    const DialogAnswer answer = dialogs.PrintTimeOptions(dc);
    if (presentAsPlain)
        SetDevmodeField<WORD>(*dc, kLayoutWordAt, layout);
    if (answer == DialogAnswer::Cancelled)
        return kDDICancelled;
    if (answer == DialogAnswer::Confirmed)
        dc->dwOptions |= kDialogConfirmed;
    return 0;
}

void ChooseSpoolMode(DeviceContext* dc)
{
    // Collated copies force the spool option in the devmode. This must come before the next test,
    // which reads the option back.
    if (dc->wCopies > 1 && (dc->dwFlags & kDCFlagCollated) != 0)
        SetDevmodeField<WORD>(*dc, kOptionFlagsAt, static_cast<WORD>(OptionFlags(*dc) | kOptionSpool));
    if ((OptionFlags(*dc) & kOptionSpool) != 0 || dc->wDuplex != 1 || (dc->dwOptions & kDCOptionPreview) != 0)
        dc->dwSpoolMode = 1;
}

// Fills in the job ID, its check value and the remote flag. The local names are fetched first and
// serve as the comparison; for a job from another computer they are overwritten with that job's
// names, so the ID and the check value name the true origin.
void IdentifyJob(DeviceContext* dc)
{
    // The limits are in bytes, so the buffers hold half as many characters: 128 and 80.
    std::vector<WCHAR> computer(kComputerBytes / 2, 0);
    std::vector<WCHAR> user(kUserBytes / 2, 0);
    CSGetComputerName(computer.data(), kComputerBytes);
    CSGetDefaultUserName(user.data(), kUserBytes);
    const DWORD jobId = JobStateOf(dc)->dwJobNumber;
    if (DDIJobFromOtherComputer(dc->pPrinter, computer.data(), user.data(), jobId))
        dc->dwFlags |= kDCRemoteJob;
    CSGenerateJobID(dc->szJobId, computer.data(), kComputerBytes, user.data(), kUserBytes);
    std::string narrow;
    // The check value covers at most 127 characters, one byte each, with '?' for anything beyond
    // ASCII.
    for (size_t i = 0; i < kNarrowChars && computer[i] != 0; ++i)
        narrow.push_back(computer[i] < 0x80 ? static_cast<char>(computer[i]) : '?');
    dc->wJobIdCrc = static_cast<WORD>(DDIJobCheckValue(narrow.data(), static_cast<DWORD>(narrow.size())));
    // Clears the preview and dialog requests where no user may be at this screen. AskTheUser and
    // ChooseSpoolMode run later and see the options already cleared.
    if ((dc->dwFlags & kDCRemoteJob) != 0 || CSIsVersionNTTerminalServer())
        dc->dwOptions &= ~kNoDialogOptions;
}

int32_t StartOutput(DeviceContext* dc)
{
    // Mode 0 renders straight into a document; otherwise a spool file is created, and dc->wValid
    // is the first thing written to it.
    if (dc->dwSpoolMode == 0)
        return DDICreateDocument(&dc->pDocument, dc, 0, 0);
    const int32_t status = SFCreateFrontEndSpoolFile(dc, &dc->pSpoolFile, 1);
    if (status < 0)
        return status;
    SFWriteData(dc, dc->pSpoolFile, sizeof dc->wValid, &dc->wValid, nullptr);
    return 0;
}

// The order matters: identification may switch the dialogs off, the dialogs may change the
// settings, and the spool mode and page scan mode are chosen from what then stands. The first
// negative status ends the sequence before output starts.
int32_t FirstBand(DeviceContext* dc)
{
    VPCapabilities* caps = nullptr;
    if (const LONG status = VPCapabilities::VPCapGetPointer(caps, *dc->pPrinter); status < 0)
        return status;
    IdentifyJob(dc);
    if (const int32_t status = AskTheUser(dc); status < 0)
        return status;
    ChooseSpoolMode(dc);
    const PAGEPRIVATE& page = dc->pPageData->abPrivate;
    dc->dwPageScanMode = caps->GetPageScanMode(page.wMediaId, page.wQuality);
    // Overrides the mode chosen by the capabilities for media with this bit, if the option asks
    // for it.
    if ((page.wMediaId & 0x800) != 0 && (OptionFlags(*dc) & kOptionSinglePassMedia) != 0)
        dc->dwPageScanMode = kScanSinglePass;
    dc->dwCancelSelector = 1;
    JvxSetCancelState(dc->pPrinter, 1, 0);
    return StartOutput(dc);
}

} // namespace

DWORD DDIJobCheckValue(const char* text, DWORD length)
{
    return qx::UsageCrc16(text != nullptr ? std::string_view(text, length) : std::string_view());
}

// Every failure, from a null printer to a job that cannot be read, counts as a local job and
// leaves both name buffers untouched.
BOOL DDIJobFromOtherComputer(CSPerPrinter* printer, WCHAR* computer, WCHAR* user, DWORD jobId)
{
    if (printer == nullptr)
        return FALSE;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer->GetCStr(CSPerPrinterFriendlyName), &handle, nullptr))
        return FALSE;
    DWORD needed = 0;
    // This first call just asks for the size. The block is at least one structure long, and the
    // strings read later point into it.
    GetJobW(handle, jobId, 2, nullptr, 0, &needed);
    std::vector<BYTE> block(std::max<DWORD>(needed, sizeof(JOB_INFO_2W)));
    bool remote = false;
    if (needed != 0 && GetJobW(handle, jobId, 2, block.data(), static_cast<DWORD>(block.size()), &needed)) {
        const auto* info = reinterpret_cast<const JOB_INFO_2W*>(block.data());
        const std::u16string machine = info->pMachineName != nullptr ? info->pMachineName : u"";
        // The spooler's name must start with two backslashes and have something after them. The
        // rest is compared without regard to case, so \\DESK1 matches desk1 and is local.
        remote = machine.size() > 2 && machine.starts_with(u"\\\\") && computer != nullptr && user != nullptr &&
                 lstrcmpiW(machine.c_str() + 2, computer) != 0;
        if (remote) {
            // Drops the two backslashes, so the buffer has the same form as a local computer name.
            CopyCut(std::u16string_view(machine).substr(2), computer, kComputerBytes / 2);
            CopyCut(info->pUserName != nullptr ? std::u16string_view(info->pUserName) : std::u16string_view(), user,
                    kUserBytes / 2);
        }
    }
    ClosePrinter(handle);
    return remote ? TRUE : FALSE;
}

int32_t DDICreateDocument(Document** out, DeviceContext* dc, WORD presentation, WORD output)
{
    // The constructor reports through `status`. When it fails, *out still holds the object, which
    // the caller has to dispose of.
    LONG status = 0;
    *out = new (std::nothrow) DDIDocument(dc, &status, presentation, output);
    return *out == nullptr ? kDDINoMemory : status;
}

// The band machine stores a failure as the error status, except a cancellation that
// application fix 0x400 keeps from the engine.
int32_t DDIFirstBand(DeviceContext* dc)
{
    const int32_t status = FirstBand(dc);
    // Positive statuses are flattened to 0, so callers see either success or a negative error.
    return status < 0 ? status : 0;
}

} // namespace ddi

// The printer's cancel word is shared by its jobs in this process: a preview that prints
// leaves it as it stands, so it neither cancels a job beside it nor erases a real cancel.
int32_t DDIDocument::PreviewDoc(DeviceContext* dc)
{
    // Any answer other than a cancellation counts as success.
    return ddi::CurrentJobDialogs().Preview(dc, this) == ddi::DialogAnswer::Cancelled ? kDDICancelled : 0;
}

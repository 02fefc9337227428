/*
 * Opens and closes a print job: it creates the output path, writes the job header, and later
 * writes the trailer or the cancel sequence before the path is closed and deleted. StartJob resets
 * the state that the page and raster code shares and hands over to WriteJobHeader; EndJob picks
 * WriteJobTrailer or AbortJob. The header moves from the universal exit through the PJL lines to
 * the job language, and that order has to stay. Optional parts depend on device flags, on escape
 * rows that are not empty, and on per-machine options.
 */
#include <cstring>
#include <string>

#include "common/c32/percis.h"
#include "engine/dc_devmode.h"
#include "engine/encap/pcldencp.h"
#include "engine/encap/pjl_clock.h"
#include "engine/encap/pjl_text.h"
#include "engine/encap/pjl_usage.h"
#include "engine/winnt/ntdcomm.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/vp_cap.h"
#include "inc/vp_registry.h"
#include "platform/module/resource.h"
#include "platform/win/system_time.h"

namespace {

constexpr DWORD kFlagPrinterStatusCommand = 0x8000;
constexpr DWORD kFlagPjlJobName = 0x80000;
constexpr DWORD kFlagPjlDateTime = 0x10000000;
constexpr DWORD kFlagUsageData = 0x08000000;
constexpr WORD kRowJobLanguage = 0;
constexpr WORD kRowUniversalExit = 1;
constexpr WORD kRowJobConfiguration = 2;
constexpr WORD kRowReset = 3;
constexpr WORD kRowEndOfJob = 4;
constexpr WORD kRowAbortReset = 8;
constexpr WORD kRowBannerEnd = 36;
constexpr WORD kRowInterventionTimeout = 107;
constexpr WORD kRowJobHeaderEnd = 93;
constexpr WORD kRowUsageData = 103;
// Five data bytes follow the W, zero bytes among them, so it is written with sizeof minus the
// closing null; a string length would stop at the first zero.
constexpr char kPrinterStatusCommand[] = "\033&i5W\a\r\x00\x00\x01";
constexpr DWORD kAbortPollMilliseconds = 3000;
constexpr DWORD kAbortPollInterval = 50;

constexpr WORD kResourceUnidiMode = 20001;
constexpr WORD kResourceUnidiDraft = 20000;
// Tested after the media id is shifted right by eight, so it stands for 0x0800 in the whole word:
// media 0x0C00 gives 0x0C, which has the bit.
constexpr BYTE kPageFlagUnidiDraft = 0x08;
// The capabilities' size answer (-4) when the resource directory cannot be read.
constexpr DWORD kBinaryResourceUnreadable = 0xFFFFFFFC;

// A per-machine job option; its default when the store cannot be opened.
WORD MachineOption(const WCHAR* name, WORD defaultValue)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    return error != PerPrinterOK ? defaultValue : machine.RetrieveOrStoreWord(name, defaultValue);
}

bool InterventionTimeoutOn()
{
    return MachineOption(u"UserInterventionTimeout", 1) != 0;
}

bool UnidiDraftPage(const DeviceContext& dc)
{
    const PUBLICPAGEDATA* page = dc.pPageData;
    // The page may be missing when the job starts; that counts as not being a draft page.
    return page != nullptr && page->abPrivate.wQuality == 2 &&
           ((page->abPrivate.wMediaId >> 8) & kPageFlagUnidiDraft) != 0;
}

bool UsageLogOn()
{
    PerPrinterErr error = PerPrinterOK;
    PerPUMP pump(error);
    // A store that cannot be opened means the log is off, and the job goes on.
    return error == PerPrinterOK && pump.RetrieveWord(u"Log") != 0;
}

} // namespace

LONG PCLEncapsulator::StartJob(DeviceContext* dc)
{
    if (dc == nullptr || dc->pPrinter == nullptr || dc->pCapabilities == nullptr) {
        return -4;
    }
    // The encapsulator can be used for several jobs, so whatever a former job left in the row,
    // group and page counters has to go before the first write.
    bBlankRun = bGroupOpen = bRasterStarted = 0;
    wPendingBlankRows = 0;
    dwCompression = 0;
    wPagesStarted = 0;
    bLog = UsageLogOn() ? 1 : 0;
    bWidthSensingAll = MachineOption(u"WidthSensingAllBSizePages", 0) != 0 ? 1 : 0;
    bUnidiDraftSent = 0;
    adwSeedBlank.fill(0);
    blankLengthA = blankLengthB = 0;
    blankCacheA.assign(32, 0);
    blankCacheB.assign(32, 0);
    // EndJob leaves this null; a job that was started but not ended leaves its path here, and it
    // would leak without the delete.
    delete pPath;
    pPath = nullptr;
    if (const LONG status = CreateAndOpenStreamPath(dc, &pPath, *dc->pPrinter, dc->pCapabilities, 0, 0, 0);
        status < 0) {
        return status;
    }
    // An open that reports success yet yields no path gets its own error, so the header is not
    // written without a path.
    if (pPath == nullptr) {
        return kPathUnavailable;
    }
    return WriteJobHeader(dc);
}

// Each step runs only while status is not negative, so the first failure skips the rest of the
// header and is what StartJob returns.
LONG PCLEncapsulator::WriteJobHeader(DeviceContext* dc)
{
    LONG status = Write(dc, abNullBlock.data(), abNullBlock.size());
    if (status >= 0 && MachineOption(u"UnidiPlainDraftPrintMode", 0) != 0) {
        status = SendBinaryResource(dc, kResourceUnidiMode);
        if (status >= 0 && UnidiDraftPage(*dc)) {
            status = SendBinaryResource(dc, kResourceUnidiDraft);
            // Remembered whatever the write returned; WriteJobTrailer then sends the mode resource
            // once more at the end of the job.
            bUnidiDraftSent = 1;
        }
    }
    if (status >= 0) {
        // PJL is read only after the universal exit, so this row comes before the job name, date
        // and usage lines, and the job language row after them.
        status = WriteEscapeRow(dc, kRowUniversalExit);
    }
    if (status >= 0 && (encap.dwDeviceFlags & kFlagPjlJobName) != 0) {
        // strnlen stops at the array's size, so an id that fills szJobId without a closing null is
        // still read within bounds.
        const std::string name(dc->szJobId, strnlen(dc->szJobId, sizeof dc->szJobId));
        status = Write(dc, "@PJL JOB NAME=\"" + qx::encap::SafeJobName(name) + "\"\n");
    }
    if (status >= 0 && (encap.dwDeviceFlags & kFlagPjlDateTime) != 0) {
        SYSTEMTIME utc{};
        GetSystemTime(&utc);
        TIME_ZONE_INFORMATION zone{};
        // The return value tells whether standard or daylight time is in force, which the
        // structure alone does not.
        const DWORD zoneState = GetTimeZoneInformation(&zone);
        status = Write(dc, qx::encap::PjlDateTimeLines(utc, zone, zoneState));
    }
    if (status >= 0 && (encap.dwDeviceFlags & kFlagUsageData) != 0 && !EscapeRowEmpty(kRowUsageData) &&
        qx::encap::UsageDataToPrinterOn()) {
        // This is a view into the escape blob, not a copy, so the blob must stay unchanged until
        // the line is built.
        const std::string_view row(reinterpret_cast<const char*>(pEscapeBlob.data()) + escapes[kRowUsageData].wOffset,
                                   escapes[kRowUsageData].wLength);
        status = Write(dc, qx::encap::JobUsageDataLine(*dc, row));
    }
    for (const WORD row : {kRowJobLanguage, kRowJobConfiguration}) {
        if (status >= 0) {
            status = WriteEscapeRow(dc, row);
        }
    }
    if (status >= 0 && !EscapeRowEmpty(kRowInterventionTimeout)) {
        status = WriteEscapeRow(dc, kRowInterventionTimeout);
        if (status >= 0) {
            // These two bytes are the data of the row just written. The explicit length of 2
            // matters: built from the literal alone, the view would end at the first zero byte.
            status = Write(dc, InterventionTimeoutOn() ? std::string_view("\x03\x84", 2) : std::string_view("\0\0", 2));
        }
    }
    if (status >= 0) {
        status = WriteEscapeRow(dc, kRowJobHeaderEnd);
    }
    if (status >= 0 && (encap.dwDeviceFlags & kFlagPrinterStatusCommand) != 0) {
        Write(dc, kPrinterStatusCommand, sizeof kPrinterStatusCommand - 1);
    }
    return status;
}

LONG PCLEncapsulator::SendPreamble(DeviceContext* dc)
{
    // Without a path there is nothing to reset, and that counts as success.
    if (pPath == nullptr) {
        return 0;
    }
    const LONG status = Write(dc, abNullBlock.data(), abNullBlock.size());
    return status < 0 ? status : WriteEscapeRow(dc, kRowAbortReset);
}

LONG PCLEncapsulator::WriteJobTrailer(DeviceContext* dc)
{
    if ((encap.dwDeviceFlags & kFlagPrinterStatusCommand) != 0) {
        Write(dc, kPrinterStatusCommand, sizeof kPrinterStatusCommand - 1);
    }
    if (qx::engine::Layout(*dc) == kLayoutBanner) {
        WriteEscapeRow(dc, kRowBannerEnd);
    }
    // If the reset cannot be written, the job stops here and the remaining trailer commands are
    // not tried.
    LONG status = WriteEscapeRow(dc, kRowReset);
    if (status < 0) {
        return status;
    }
    // The first failure is the one reported; the later commands still go out.
    const auto keepFirstFailure = [&status](LONG next) {
        if (status >= 0) {
            status = next;
        }
    };
    status = WriteEscapeRow(dc, kRowUniversalExit);
    if ((encap.dwDeviceFlags & kFlagPjlJobName) != 0) {
        keepFirstFailure(WriteEscapeRow(dc, kRowEndOfJob));
    }
    if (bUnidiDraftSent != 0) {
        keepFirstFailure(SendBinaryResource(dc, kResourceUnidiMode));
    }
    return status;
}

LONG PCLEncapsulator::SendBinaryResource(DeviceContext* dc, WORD id)
{
    if (dc == nullptr || dc->pCapabilities == nullptr) {
        return -4;
    }
    const DWORD size = dc->pCapabilities->GetBinaryResourceSize(id);
    // A resource that is absent or unreadable is no error: nothing is sent and the job continues.
    if (size == 0 || size == kBinaryResourceUnreadable) {
        return 0;
    }
    const HGLOBAL loaded = dc->pCapabilities->LoadBinaryResource(id, size);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    const LONG status = bytes != nullptr ? Write(dc, bytes, size) : 0;
    // Released only after Write has returned, because bytes points into the loaded resource.
    if (loaded != nullptr) {
        FreeResource(loaded);
    }
    return status;
}

LONG PCLEncapsulator::AbortJob(DeviceContext* dc)
{
    Flush(dc);
    // The unsigned subtraction in the loop survives the tick counter's wrap: from 0xFFFFFF00 to
    // 0x00000100 it still gives 0x200, or 512 ms.
    const DWORD start = GetTickCount();
    // Gives the spooler and the printer time to see the cancel before the reset goes out.
    while (GetTickCount() - start < kAbortPollMilliseconds) {
        // With 50 ms of sleep between calls, the cancel state is polled about 60 times at most in
        // the 3000 ms.
        JvxCheckCancel(dc, 0, nullptr);
        Sleep(kAbortPollInterval);
    }
    SendPreamble(dc);
    const LONG status = WriteEscapeRow(dc, kRowUniversalExit);
    // The reset and the exit have to leave the buffer before the path is cancelled.
    Flush(dc);
    // Used without a null check: EndJob calls this only while it holds a path.
    pPath->CancelPath(dc);
    return status;
}

LONG PCLEncapsulator::EndJob(DeviceContext* dc, int abort)
{
    blankCacheA.clear();
    blankCacheB.clear();
    blankLengthA = blankLengthB = 0;
    wBandScale = 0;
    LONG status = 0;
    // After a StartJob that got no path, only the raster buffers are left to release.
    if (pPath != nullptr) {
        status = abort != 0 ? AbortJob(dc) : WriteJobTrailer(dc);
        // The path is closed and deleted even when the trailer or the cancel failed. The first
        // error wins, in the order trailer or cancel, close, release.
        const LONG closed = pPath->ClosePath(dc);
        delete pPath;
        pPath = nullptr;
        if (status >= 0) {
            status = closed;
        }
    }
    const LONG released = ReleaseRasterBuffers(dc);
    return status < 0 ? status : released;
}

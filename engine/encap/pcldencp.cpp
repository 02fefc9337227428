/*
 * Builds the encapsulator that the capability data asks for and supplies its basic output and
 * page-log steps. The constructor loads the escape table and the blob that the table's offsets
 * point into, and WriteEscapeRow later sends slices of that blob. Output goes through pPath, and
 * until that is set, writes and flushes return kPathNotStarted. StartPageLog has to run before
 * EndPageLog on each page, since the page count and the dot counter carry over between them.
 */
#include "engine/encap/pcldencp.h"

#include <cstring>
#include <new>
#include <string>

#include "common/c32/csperprinter.h"
#include "common/c32/csprinterpath.h"
#include "engine/encap/pcldencp_ostrel.h"
#include "engine/usage/usage_log.h"
#include "engine/winnt/ntdcomm.h"
#include "inc/vp_cap.h"

namespace {

constexpr DWORD kKindPcl3Gui = 1;
constexpr DWORD kKindOstrel = 9;
constexpr DWORD kFlagCountDots = 0x4000000;

} // namespace

// On success the caller owns the object. On failure after the argument check, the out pointer is
// left null.
LONG CreateEncapsulator(Encapsulator** out, VPCapabilities* caps, CSPerPrinter& printer)
{
    if (out == nullptr || caps == nullptr) {
        return -4;
    }
    *out = nullptr;
    EncapsulatorData data{};
    if (const LONG status = caps->GetEncapsulatorData(&data); status < 0) {
        return status;
    }
    if (data.dwEncapsulatorKind != kKindPcl3Gui && data.dwEncapsulatorKind != kKindOstrel) {
        return kEncapBadKind;
    }
    LONG status = 0;
    std::unique_ptr<Encapsulator> made;
    try {
        if (data.dwEncapsulatorKind == kKindPcl3Gui) {
            made = std::make_unique<PCLEncapsulator>(caps, printer, &status);
        } else {
            made = std::make_unique<OstrelEncapsulator>(caps, printer, &status);
        }
    } catch (const std::bad_alloc&) {
        // Also covers the constructor's own allocation, the resize of the escape blob.
        return -3;
    }
    // A constructor has no return value, so failure comes back through status; the unique_ptr then
    // destroys the unusable object.
    if (status < 0) {
        return status;
    }
    *out = made.release();
    return status;
}

PCLEncapsulator::PCLEncapsulator(VPCapabilities* caps, CSPerPrinter& printer, LONG* status)
{
    LONG result = 0;
    if (caps == nullptr || !printer.IsCSPerPrinter()) {
        // Without capability data every command would be empty: refuse the printer.
        result = -4;
    } else if (CSGetPrinterPathAttributes(printer, nullptr, nullptr, nullptr) < 0) {
        result = CSGetPrinterPathAttributes(printer, nullptr, nullptr, nullptr);
    } else if ((result = caps->GetEncapsulatorData(&encap)) >= 0) {
        WORD size = 0;
        result = caps->GetEscapeSize(&size);
        // With size 0 the table stays zeroed, so every row counts as empty and sends nothing, yet
        // construction succeeds.
        if (result >= 0 && size != 0) {
            pEscapeBlob.resize(size);
            result = caps->FillEscapeInfo(escapes.data(), pEscapeBlob.data());
        }
    }
    // Positive results are folded to 0, leaving only negative values to mean failure.
    if (status != nullptr) {
        *status = result < 0 ? result : 0;
    }
}

PCLEncapsulator::~PCLEncapsulator()
{
    delete pPath;
}

LONG PCLEncapsulator::Write(DeviceContext* dc, const void* bytes, size_t length)
{
    if (pPath == nullptr) {
        return kPathNotStarted;
    }
    return pPath->WritePath(dc, static_cast<const BYTE*>(bytes), length, nullptr);
}

LONG PCLEncapsulator::WriteNumber(DeviceContext* dc, long value)
{
    return Write(dc, std::to_string(value));
}

// A row is also empty when its slice would run past the blob: offset 10 with length 5 needs 15
// bytes, so a 14-byte blob fails. This check keeps WriteEscapeRow inside both arrays.
bool PCLEncapsulator::EscapeRowEmpty(WORD row) const
{
    if (row >= escapes.size()) {
        return true;
    }
    const EscapeEntry& entry = escapes[row];
    return entry.wLength == 0 || size_t{entry.wOffset} + entry.wLength > pEscapeBlob.size();
}

LONG PCLEncapsulator::WriteEscapeRow(DeviceContext* dc, WORD row)
{
    // A command the model lacks is success, not an error, even before the path exists.
    if (EscapeRowEmpty(row)) {
        return 0;
    }
    return Write(dc, pEscapeBlob.data() + escapes[row].wOffset, escapes[row].wLength);
}

LONG PCLEncapsulator::Flush(DeviceContext* dc)
{
    return pPath != nullptr ? pPath->SendBufferedData(dc) : kPathNotStarted;
}

LONG PCLEncapsulator::SetBandScale(DeviceContext*, WORD value)
{
    wBandScale = value;
    return 0;
}

LONG PCLEncapsulator::StartPageLog(DeviceContext*, PUBLICPAGEDATA*)
{
    wBandScale = 0;
    dwRasterKind = 0;
    // Dots are counted only when the job is logged and the device flag asks for it.
    usageCounter.Start(bLog != 0 && (encap.dwDeviceFlags & kFlagCountDots) != 0);
    ++wPagesStarted;
    return 0;
}

LONG PCLEncapsulator::EndPageLog(DeviceContext* dc)
{
    // StartPageLog has already counted this page, so the first one reads 1 here.
    const bool firstPage = wPagesStarted == 1;
    if (usageCounter.Counting()) {
        const qx::usage::UsageDotCounts counts = usageCounter.Counts(rasterMode);
        UsageLogWriteJob(dc, firstPage, &counts);
        usageCounter.Stop();
    } else if (bLog != 0) {
        // Logging without dot counting still writes the record, with a null pointer in place of
        // the counts.
        UsageLogWriteJob(dc, firstPage, nullptr);
    }
    wBandScale = 0;
    return 0;
}

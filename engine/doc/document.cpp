/*
 * Carries a print job from its first page to its end. The constructor checks the options and
 * starts the job on the virtual printer, except for a preview, where DocumentComplete starts it.
 * RegisterPage renders a page at once or holds it in the list when the options need more pages
 * first. Completing and aborting both end in Cleanup, which empties the list and closes the job
 * through the token kept in the device context.
 */
#include "engine/doc/document.h"

#include "engine/doc/doc_internal.h"
#include "engine/doc/doc_printer.h"
#include "engine/doc/page_order.h"

using namespace qx::doc;

namespace {

// The driver mode under which the virtual printer ends a job as aborted.
constexpr DRIVER_MODE kAbortRunningJob = 1;

} // namespace

Document::Document(DeviceContext* dc, LONG* status, WORD presentation, WORD output)
{
    LONG ignored = 0;
    // Gives the rest of the constructor one place to write to, even when the caller passed no
    // status.
    LONG& result = status != nullptr ? *status : ignored;
    result = 0;
    if (!ValidContext(dc)) {
        result = LogError(-4, 104);
        return;
    }
    isBooklet = LayoutWord(dc) == kLayoutBooklet ? 1 : 0;
    if (status == nullptr)
        LogError(-4, 113);
    if ((presentation & ~kDocPresentFront) != 0) {
        result = LogError(kDocBadPresentation, 123);
        return;
    }
    presentationOptions = static_cast<SHORT>(presentation);
    // May clear a bit in output, so the checked value is the one stored below. Only a negative
    // result stops the constructor.
    result = CheckOutputOptions(output, 132, 147);
    if (result < 0)
        return;
    outputOptions = output;
    pVirtualPrinter = dc->pVirtualPrinter;
    if (pVirtualPrinter == nullptr) {
        result = LogError(-4, 175);
        return;
    }
    // A preview must not open a printer job yet; StartJobNow does that once the document is
    // complete.
    if ((dc->dwOptions & kDCOptionPreview) == 0)
        result = DocVPStartJob(pVirtualPrinter, dc, &dc->dwVPJobToken);
}

// Unknown bits are refused. Variant B without manual duplex is only dropped from the caller's
// variable, with a warning code as the result.
int32_t Document::CheckOutputOptions(WORD& options, int32_t line, int32_t warnLine)
{
    if ((options & ~kDocOutAll) != 0)
        return LogError(kDocBadOutputOptions, line);
    if ((options & kDocOutVariantB) != 0 && (options & kDocOutManualDuplex) == 0) {
        options &= static_cast<WORD>(~kDocOutVariantB);
        return LogError(kDocWarnVariantDropped, warnLine);
    }
    return 0;
}

int32_t Document::PreviewDoc(DeviceContext*)
{
    return 0;
}

int32_t Document::SetCopyCount(WORD n)
{
    if (n == 0) {
        // Zero is reported as refused, yet the count is set to 1 and not left at its old value.
        copyCount = 1;
        return LogError(kDocRefusedCopyCount, 0);
    }
    copyCount = static_cast<SHORT>(n);
    return 0;
}

int32_t Document::SetOutputOptions(WORD options)
{
    const int32_t status = CheckOutputOptions(options, 320, 334);
    // Refused options leave the previous set in force.
    if (status >= 0)
        outputOptions = options;
    return status;
}

int32_t Document::SetPresentationOptions(WORD options)
{
    if ((options & ~kDocPresentFront) != 0)
        return LogError(kDocBadPresentation, 425);
    presentationOptions = static_cast<SHORT>(options);
    return 0;
}

// Besides the front option, a booklet whose sheet state is 3, 4 or 5 also puts its pages at the
// head; states 2 and 6 go to the tail.
bool Document::AddsToFront(const DeviceContext* dc) const
{
    if ((presentationOptions & kDocPresentFront) != 0)
        return true;
    const WORD sheet = SheetState(dc);
    return LayoutWord(dc) == kLayoutBooklet && sheet >= 3 && sheet <= 5;
}

int32_t Document::RegisterPage(DeviceContext* dc, Page* page)
{
    if (!ValidContext(dc))
        return LogError(-4, 679);
    if (page == nullptr)
        return LogError(-4, 687);
    ++registeredPages;
    const int32_t status = AddsToFront(dc) ? pages.AddHead(page) : pages.AddTail(page);
    // Manual duplex, collation and reverse order need the later pages before anything can be
    // printed, and a preview has no printer job yet.
    const bool held = status < 0 || (presentationOptions & kDocPresentFront) != 0 ||
                      (outputOptions & (kDocOutManualDuplex | kDocOutCollated | kDocOutReverse)) != 0 ||
                      (dc->dwOptions & kDCOptionPreview) != 0;
    if (held)
        return status;
    // The list is emptied whether rendering worked or not, so the caller must not count on the
    // page afterwards.
    const int32_t rendered = RendDoc(dc, 0);
    pages.DestroyPageList(dc);
    registeredPages = 0;
    return rendered;
}

int32_t Document::RenderRegisteredPages(DeviceContext* dc)
{
    // Only a warning: the pages are rendered all the same.
    if (outputOptions != 0 || presentationOptions != 0)
        LogError(kDocWarnOptionsSet, 556);
    const int32_t rendered = RendDoc(dc, 0);
    pages.DestroyPageList(dc);
    registeredPages = 0;
    return rendered;
}

int32_t Document::StartJobNow(DeviceContext* dc)
{
    const int32_t shown = PreviewDoc(dc);
    return shown < 0 ? shown : DocVPStartJob(pVirtualPrinter, dc, &dc->dwVPJobToken);
}

// Renders what is still held and closes the job. A nonzero result, positive ones included, ends it
// as aborted; with no pages left it only ends the job.
int32_t Document::DocumentComplete(DeviceContext* dc)
{
    if (!ValidContext(dc))
        return LogError(-4, 0);
    int32_t result = 0;
    if (registeredPages != 0) {
        if ((dc->dwOptions & kDCOptionPreview) != 0) {
            result = StartJobNow(dc);
            if (result < 0) {
                // The job never started, so the pages are dropped through the abort path and the
                // start error is returned.
                Cleanup(dc, 0, 0, 1);
                return result;
            }
        }
        if ((outputOptions & kDocOutManualDuplex) == 0)
            result = RendDoc(dc, 0);
        else if (DocVPRefusesManualDuplex(pVirtualPrinter, dc))
            result = LogError(-6, 863);
        else
            result = RendDuplexDoc(dc);
    }
    // A failed job is ended as aborted, so its renderer is freed and its stream gets the reset.
    const int32_t cleaned = result != 0 ? Cleanup(dc, 0, kAbortRunningJob, 1) : Cleanup(dc, 0, 0, 2);
    // A job that printed but could not be ended cleanly is not reported as done.
    return result == 0 && cleaned < 0 ? cleaned : result;
}

// Mode 1 aborts the job and other modes end it normally. An error from emptying the list takes
// precedence over one from ending the job, and the status of an abort is not passed on.
int32_t Document::Cleanup(DeviceContext* dc, CANCEL_STATE cancelState, DRIVER_MODE driverMode, SHORT mode)
{
    const int32_t destroyed = pages.DestroyPageList(dc);
    registeredPages = 0;
    // Without a virtual printer no job was started, so only the list needs emptying.
    if (pVirtualPrinter == nullptr)
        return destroyed;
    if (mode != 1) {
        const int32_t ended = DocVPEndJob(pVirtualPrinter, dc, dc->dwVPJobToken);
        return destroyed < 0 ? destroyed : ended;
    }
    DocVPAbortJob(pVirtualPrinter, dc, cancelState, driverMode);
    return destroyed;
}

int32_t Document::AbortDocument(DeviceContext* dc, CANCEL_STATE cancelState, DRIVER_MODE driverMode)
{
    if (!ValidContext(dc))
        return LogError(-4, 0);
    return Cleanup(dc, cancelState, driverMode, 1);
}

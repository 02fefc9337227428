// The pass machine of a page: the band packets count the passes, start the job's first band,
// end each page and move through the tiles of poster and half-page layouts.
#include <algorithm>
#include <new>

#include "ddi/ddi_handlers.h"
#include "ddi/ddi_page.h"
#include "ddi/drawing_sink.h"
#include "ddi/page_backend.h"
#include "ddi/page_layout.h"
#include "ddi/watermark.h"
#include "engine/doc/document.h"
#include "inc/vp_registry.h"
#include "inc/virtual_printer.h"
#include "platform/win/last_error.h"

namespace ddi {
namespace {

constexpr int32_t kDataPathCancelled = -1105;
constexpr int32_t kJobEndedStatus = -500;

struct WatermarkPlan {
    bool on = false;
    bool firstOnly = false;
    bool before = false;
    DDIWatermark record{};

    // StartPass has already counted the page when this is asked, so 1 means the first page through
    // all its passes.
    bool ForThisPage(const DeviceContext* dc) const { return on && (!firstOnly || dc->wPageCount == 1); }
};

WatermarkPlan PlanWatermark(DeviceContext* dc, const PUBLICPAGEDATA& pd)
{
    WatermarkPlan plan;
    const WORD settings = DevmodeField<WORD>(*dc, kWatermarkSettingsAt);
    plan.on = (OptionFlags(*dc) & kOptionWatermark) != 0;
    plan.firstOnly = (settings & kWatermarkFirstPageOnly) != 0;
    plan.before = (settings & kWatermarkBeforeContent) != 0;
    if (plan.on)
        DDIPrepareWatermark(dc, &plan.record, &pd);
    return plan;
}

bool SinglePass(const DeviceContext* dc)
{
    return (dc->dwPageScanMode & (kScanSinglePass | kScanClassifyWhileMarking)) != 0;
}

// Whether the page's primitives will be classified: in its scan pass, or while marking.
bool PageIsClassified(const DeviceContext* dc)
{
    const BYTE option = DDIOptionByte(dc);
    if ((option & kOptionNoClassification) != 0)
        return false;
    return !SinglePass(dc) || (option & kOptionClassifyWhileMarking) != 0;
}

void SetEmpty(SHORT band[4])
{
    std::fill(band, band + 4, SHORT{0});
}

// Elements 0 and 1 are the near corner, 2 and 3 the far one; the far edge is exclusive, so {0, 0,
// 1, 1} is not empty.
bool IsEmpty(const SHORT band[4])
{
    return band[2] <= band[0] || band[3] <= band[1];
}

// The band set-up of the page, and the scan-complete notice to the printer.
int32_t ReportPageScan(DeviceContext* dc, DDIJobData& job)
{
    const int32_t status = job.currentPage->SetupBand(dc);
    if (status < 0)
        return status;
    VirtualPrinter* vp = nullptr;
    if (VPFindPointer(dc->pPrinter, &vp) == 0 && vp != nullptr)
        vp->PageScanComplete(dc, dc->pPageData);
    return 0;
}

void DrawFeaturesAndLateWatermark(DeviceContext* dc, const WatermarkPlan& watermark)
{
    DrawingSink& sink = CurrentDrawingSink();
    sink.DrawPageFeatures(dc);
    if (!watermark.before && watermark.ForThisPage(dc))
        sink.DrawWatermark(dc, watermark.record);
}

void AddBookletBlankPage(DeviceContext* dc)
{
    if (LayoutWord(*dc) != kLayoutBooklet)
        return;
    const WORD mode = BookletMode(*dc);
    // The page about to start is not counted yet: in modes 1 and 5 the first page asks for no
    // blank page, in modes 2 and 4 it does.
    if (mode == 2 || mode == 4 || ((mode == 1 || mode == 5) && dc->wPageCount > 0))
        DDIAddBlankPage(dc);
}

int32_t StartPass(DeviceContext* dc, DDIJobData& job, const LayoutAnswers& answers)
{
    dc->dwFlags |= kDCPageBegun;
    ++dc->wPageCount;
    // Light until classification meets an area fill or an image; a page nothing classifies
    // keeps the longer dry time.
    if (dc->pPageData != nullptr)
        SetLightPage(*dc->pPageData, PageIsClassified(dc));
    int32_t status = 0;
    if (SinglePass(dc)) {
        if (job.codecHook != nullptr)
            job.codecHook->useCount = 0;
        job.scanPass = 0;
        job.paletteCollection = 1;
        if (answers.reportScan == 1)
            status = ReportPageScan(dc, job);
        ClearProfiler(dc->pPageData);
        // The jump from 0 to 2 steps over MarkingPass, so the next call ends the page.
        job.passCounter = static_cast<BYTE>(job.passCounter + 2);
    } else {
        job.scanPass = 1;
        ClearProfiler(dc->pPageData);
        job.passCounter = static_cast<BYTE>(job.passCounter + 1);
        CurrentDrawingSink().DrawPageFeatures(dc);
    }
    return status;
}

int32_t MarkingPass(DeviceContext* dc, DDIJobData& job, const LayoutAnswers& answers, const WatermarkPlan& watermark)
{
    if (job.codecHook != nullptr)
        job.codecHook->useCount = 0;
    // Drawn while scanPass is still 1, so the scan takes in a watermark that goes over the
    // content; it is drawn again for marking when the page ends.
    if (!SinglePass(dc) && !watermark.before && watermark.ForThisPage(dc))
        CurrentDrawingSink().DrawWatermark(dc, watermark.record);
    job.scanPass = 0;
    job.paletteCollection = 0;
    int32_t status = 0;
    if (answers.reportScan == 1)
        status = ReportPageScan(dc, job);
    ClearProfiler(dc->pPageData);
    job.passCounter = static_cast<BYTE>(job.passCounter + 1);
    return status;
}

// A poster is made of one page; an oversize page split in halves may be followed by more,
// each printing its own halves, so its tiles start again from the job's mask.
void RestartHalvesForNextPage(DeviceContext* dc)
{
    if (IsHalfPageLayout(LayoutWord(*dc)))
        dc->dwPrivateWord = DevmodeField<DWORD>(*dc, kTileMaskAt);
}

int32_t EndPass(DeviceContext* dc, const WatermarkPlan& watermark, SHORT band[4])
{
    DrawFeaturesAndLateWatermark(dc, watermark);
    CurrentDrawingSink().EndPage(dc);
    const int32_t status = DDIEndPage(dc);
    if (IsTiledLayout(LayoutWord(*dc))) {
        DDINextTile(dc);
        const WORD next = DDITileIndex(dc);
        // While a tile is left the band stays non-empty, and since a successful DDIEndPage has set
        // passCounter to 0, the next call starts that tile as a new page. After the last tile the
        // band is emptied.
        if (!TileLeft(dc, next)) {
            dc->wCellIndex = 0;
            SetEmpty(band);
            RestartHalvesForNextPage(dc);
        }
    } else {
        SetEmpty(band);
    }
    return status;
}

// Does one step, chosen by passCounter. A two-pass page takes three calls, 0 to 1 (scan), 1 to 2
// (marking) and 2 to 0 (end); a single-pass page takes two, 0 to 2 and 2 to 0. The band is empty
// on return when the page or its last tile is done.
int32_t Pass(DeviceContext* dc, DDIJobData& job, SHORT band[4], const WatermarkPlan& watermark)
{
    const WORD layout = LayoutWord(*dc);
    const bool tiled = IsTiledLayout(layout);
    SetEmpty(band);
    if (!tiled) {
        // The printable area starts at the origin: a width of 5000 with margins of 100 on both
        // sides gives band[2] 4800. A tiled layout starts with an empty band, which DDILayoutBand
        // has to fill for a tile to be drawn.
        const PAPERFORMAT& page = dc->pPageData->pfPage;
        band[2] = static_cast<SHORT>(page.dwWidth - page.wLeftMargin - page.wRightMargin);
        band[3] = static_cast<SHORT>(page.dwHeight - page.wTopMargin - page.wBottomMargin);
    }
    LayoutAnswers answers;
    DDILayoutBand(dc, band, answers);
    if (tiled && IsEmpty(band)) {
        // An empty tile is passed over without counting a page. Under this fix bit the caller
        // first gets {0, 0, 1, 1} while passCounter goes from 0 to 1, then an empty band with the
        // counter back at 0.
        if ((AppFix(*dc) & kFixTinyBand) != 0) {
            band[2] = band[3] = 1;
            if (job.passCounter == 1) {
                job.passCounter = 0;
                SetEmpty(band);
            } else {
                ++job.passCounter;
            }
        }
        return 0;
    }
    if (job.passCounter == 0) {
        if (dc->wPageCount == 0) {
            if (const int32_t status = DDIFirstBand(dc); status < 0) {
                // DDICheckCancel reports a cancellation for either value; 1 stands for a cancelled
                // first band, 2 for another failure.
                JvxSetCancelState(dc->pPrinter, static_cast<int32_t>(dc->dwCancelSelector), status == kDDICancelled ? 1 : 2);
                return status;
            }
        }
        AddBookletBlankPage(dc);
    }
    int32_t status = 0;
    if (job.passCounter == 0) {
        status = StartPass(dc, job, answers);
    } else if (job.passCounter == 1) {
        // sheetEnd comes from the layout. With two pages on a sheet, the first page's end takes
        // the last branch, which leaves the sheet open, and the second page's end goes to EndPass.
        status = MarkingPass(dc, job, answers, watermark);
    } else if (job.passCounter == 2 && answers.sheetEnd == 1) {
        return EndPass(dc, watermark, band);
    } else {
        DrawFeaturesAndLateWatermark(dc, watermark);
        job.passCounter = 0;
        SetEmpty(band);
        return 0;
    }
    // Reached after StartPass and MarkingPass, so a watermark under the content goes into the scan
    // and the marking alike, ahead of the drawing that follows this call.
    if (watermark.before && watermark.ForThisPage(dc))
        CurrentDrawingSink().DrawWatermark(dc, watermark.record);
    return status;
}

bool IsCancellation(int32_t status)
{
    return status == kDDICancelled || status == kJobEndedStatus || status == kDDIJobEnded ||
           status == kDataPathCancelled;
}

} // namespace

WORD DDINextBand(DeviceContext* dc, SHORT origin[2], SHORT band[4])
{
    DDIJobData* job = JobDataOf(dc);
    origin[0] = origin[1] = 0;
    int32_t status = 0;
    // The job state and a stored negative error are answered before any pass runs, so once an
    // error is stored every later call fails until it is cleared, as DDIResetJobState does.
    if (dc->dwJobState == 2)
        status = kDDIJobEnded;
    else if (dc->dwJobState != 0)
        status = kDDIFault;
    else if (dc->lLastError < 0)
        status = dc->lLastError;
    else if (job == nullptr || job->currentPage == nullptr || dc->pPageData == nullptr)
        status = kDDIFault;
    if (status == 0) {
        const WatermarkPlan watermark = PlanWatermark(dc, *dc->pPageData);
        status = Pass(dc, *job, band, watermark);
    }
    if (status == 0)
        return 1;
    SetEmpty(band);
    if (IsCancellation(status)) {
        // Answers success with an empty band and leaves lLastError alone, so later calls are not
        // refused.
        if (status == kDDICancelled && (AppFix(*dc) & kFixCancelNotReported) != 0)
            return 1;
        // A job the disk could not take ends as cancelled; the full disk is its cause.
        if (const DWORD cause = GetLastError(); cause != ERROR_DISK_FULL)
            SetLastError(ERROR_CANCELLED);
    }
    if (dc->lLastError >= 0)
        dc->lLastError = status;
    return 0;
}

int32_t DDICheckCancel(DeviceContext* dc)
{
    if (dc == nullptr)
        return 0;
    int32_t state = 0;
    JvxGetCancelState(dc->pPrinter, static_cast<int32_t>(dc->dwCancelSelector), &state);
    return state != 0 ? kDDICancelled : 0;
}

int32_t DDIResetPageState(DeviceContext* dc)
{
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr || job->currentPage == nullptr)
        return 0;
    job->passCounter = 0;
    job->paletteCollection = 1;
    job->setupWord = 0;
    job->noObjectYet = 1;
    DDIPage& page = *job->currentPage;
    // The other entries hold 0xFFFFFFFF, which none of the six greys can equal: index 1 becomes
    // 0x010101 and 253 becomes 0xFDFDFD.
    std::fill(std::begin(page.pageData.palette), std::end(page.pageData.palette), 0xFFFFFFFFu);
    for (unsigned index : {0u, 1u, 2u, 253u, 254u, 255u})
        page.pageData.palette[index] = index * 0x010101u;
    page.paletteMark = 2;
    page.paletteWord = 0;
    std::fill(std::begin(job->colourIndex), std::end(job->colourIndex), SHORT{0});
    std::fill(std::begin(job->imageColourTable), std::end(job->imageColourTable), BYTE{0});
    job->paletteCount = 3;
    page.pageData.wPaletteCount = job->paletteCount;
    std::fill(std::begin(job->recentColours), std::end(job->recentColours), 0u);
    std::fill(std::begin(job->cachedClassification), std::end(job->cachedClassification), BYTE{0});
    return 0;
}

// With the page count at 0 the next page runs DDIFirstBand again; clearing the job state, last
// error and cancel word lets DDINextBand accept calls once more.
int32_t DDIResetJobState(DeviceContext* dc)
{
    dc->wPageCount = 0;
    dc->dwPageRecordPos = dc->dwPageRecordLen = 0;
    dc->dwJobState = 0;
    dc->lLastError = 0;
    JvxSetCancelState(dc->pPrinter, static_cast<int32_t>(dc->dwCancelSelector), 0);
    return DDIResetPageState(dc);
}

namespace {

// These three pointers must change together, since pPageData points into the page object.
void MakeCurrent(DeviceContext* dc, DDIJobData& job, DDIPage* page)
{
    job.currentPage = page;
    dc->pCurrentPage = page;
    dc->pPageData = page != nullptr ? &page->pageData : nullptr;
}

// The finished page goes to the spool file or to the Document.
int32_t HandOver(DeviceContext* dc, DDIPage* page)
{
    if (dc->dwSpoolMode != 0) {
        int32_t status = page->SpoolPage(dc);
        // The page is closed even if spooling failed, and the spooling error wins over the closing
        // one. The page object is gone after this branch.
        const int32_t closed = page->ClosePage(dc, 0);
        delete page;
        return status < 0 ? status : closed;
    }
    auto* document = dc->pDocument;
    if (document == nullptr)
        return kDDIFault;
    int32_t status = document->SetCopyCount(dc->wCopies);
    if (status >= 0)
        status = document->RegisterPage(dc, page);
    return status;
}

} // namespace

int32_t DDIEndPage(DeviceContext* dc)
{
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr || job->currentPage == nullptr)
        return kDDIFault;
    DDIPage* page = job->currentPage;
    const WORD perSheet = LayoutWord(*dc) == kLayoutPagesPerSheet ? DDINupGrid(NupCode(*dc)).perSheet : 1;
    int32_t created = 0;
    // Made before the old page is closed, because the constructor takes the old page. The number
    // counts sheets: at two pages per sheet, a page count of 4 gives 4 / 2 + 1 = 3.
    DDIPage* next = new (std::nothrow) DDIPage(dc, static_cast<WORD>(dc->wPageCount / perSheet + 1), page, &created);
    page->CloseRenderBuffers(dc);
    if (!page->HasPlanes()) {
        page->ClosePage(dc, 0);
        delete page;
        MakeCurrent(dc, *job, next);
        return kDDIFault;
    }
    if ((dc->dwPageScanMode & kScanClassifyWhileMarking) != 0) {
        // The page was classified while it was marked, so its set-up is run once more at its end;
        // the flag is up for this one call only.
        dc->dwPageScanMode |= kScanResetup;
        page->SetupBand(dc);
        dc->dwPageScanMode &= ~kScanResetup;
    }
    dc->dwPageScanMode &= ~kScanColourForced;
    int32_t status = HandOver(dc, page);
    // Comes before the status test: in spool mode HandOver has deleted the old page, and
    // currentPage must not keep pointing at it.
    MakeCurrent(dc, *job, next);
    if (status < 0)
        return status;
    status = DDIResetPageState(dc);
    if (status >= 0) {
        // Needed when no next page could be made: DDIResetPageState then returns 0 before touching
        // the counter.
        job->passCounter = 0;
        if (dc->dwSpoolMode == 0)
            dc->dwFlags &= ~kDCPageBegun;
    }
    return status;
}

} // namespace ddi

// The page object: its life from the page set-up to the Document's last playback.
#include "ddi/ddi_page.h"

#include "ddi/ddi_job.h"
#include "ddi/page_backend.h"
#include "ddi/render_link.h"
#include "inc/cpp_bitmap.h"
#include "inc/page_scan.h"

namespace {

// DDIRendererId hands out this array's address as a number, so the array needs static lifetime to
// stay valid after the call.
constexpr WCHAR kExternalRendererName[] = u"QELTAR24.DLL";

// Only kind marks the plane absent; format and the sizes keep their old values. Resetting the byte
// arrays frees memory and runs no close call, so ClosePage closes the render buffer and list
// first.
void ForgetPlane(RenderPlane& plane)
{
    plane.kind = kPlaneAbsent;
    plane.device.reset();
    plane.list.reset();
}

} // namespace

uintptr_t DDIRendererId(int32_t format)
{
    if (format == kExternalRenderer)
        return reinterpret_cast<uintptr_t>(kExternalRendererName);
    return DDIRendererMode(format);
}

DWORD DDIRendererMode(int32_t format)
{
    return static_cast<DWORD>(format);
}

BOOL DDIIsPageCurrent(const DeviceContext* dc)
{
    const DDIJobData* job = JobDataOf(dc);
    if (job == nullptr || job->currentPage == nullptr || dc->wSize != kDeviceContextSize)
        return FALSE;
    return dc->pPageData == &job->currentPage->pageData && dc->pCurrentPage == job->currentPage ? TRUE : FALSE;
}

BYTE DDIOptionByte(const DeviceContext* dc)
{
    const DDIJobData* job = JobDataOf(dc);
    if (job == nullptr)
        return 0;
    BYTE option = 0;
    if (job->currentPage != nullptr && job->currentPage->colour.Present() && job->currentPage->colour.format == 10)
        option |= kOptionIndexedColours;
    // The two classification options exclude each other: this one needs all three mode bits clear,
    // the next needs one of them set. With a format 10 colour plane, mode 0 gives 0x28 and mode
    // 0x4000 gives 0x48.
    if ((dc->dwPageScanMode & (kScanBandsFromPrintMode | kScanClassifyWhileMarking | kScanResetup)) == 0)
        option |= kOptionNoClassification;
    if ((dc->dwPageScanMode & kScanClassifyWhileMarking) != 0)
        option |= kOptionClassifyWhileMarking;
    return option;
}

DDIPage::DDIPage(DeviceContext* dc, WORD number, DDIPage* templatePage, int32_t* status)
{
    // A constructor cannot return a failure, so a caller passing a null status never learns of
    // one.
    const int32_t result = Init(dc, static_cast<SHORT>(number), templatePage);
    if (status != nullptr)
        *status = result;
    unspoolFile = nullptr;
    // Has to follow Init, which may overwrite the whole page data with the template's copy.
    ddi::SetPlayback(pageData, 1);
}

RenderPrimitiveList* DDIPage::RenderList(BYTE selector)
{
    if (selector == 1)
        return black.List();
    return selector == 2 ? colour.List() : nullptr;
}

int32_t DDIPage::ImageCodecSize(DeviceContext* dc, const void* image, DWORD* size)
{
    return ddi::DDIImageHookSize(CodecHookOf(dc), image, size);
}

int32_t DDIPage::Init(DeviceContext* dc, SHORT number, Page* templatePage)
{
    pageNumber = static_cast<WORD>(number);
    ForgetPlane(black);
    ForgetPlane(colour);
    renderBuffersOpened = bandCount = 0;
    spoolStart = spoolBytes = 0;
    pageScan = nullptr;
    // The palette mark goes with the palette in the page data: the job's first page follows
    // the page whose palette was reset, and would otherwise enter colours over the presets.
    if (auto* source = dynamic_cast<DDIPage*>(templatePage)) {
        // A null template fails the cast too, and the page data then stays as it was.
        pageData = source->pageData;
        paletteMark = source->paletteMark;
    }
    // The copy brought along the template's page-scan pointer; clearing it keeps two pages from
    // sharing one map.
    pageData.pPageScanInfo = nullptr;
    // A half-page sheet is turned as well: each half lies across its paper.
    sheetTurned = dc != nullptr && (ddi::TurnsSheet(*dc) || ddi::IsHalfPageLayout(ddi::LayoutWord(*dc)));
    // Page number 0, a missing context and a replay succeed without a page-scan map, so pageScan
    // may be null after a good Init.
    if (pageNumber == 0 || dc == nullptr || (dc->dwFlags & kDCReplay) != 0)
        return 0;
    const int32_t status = PSICreate(dc, &pageData, &pageScan);
    pageData.pPageScanInfo = pageScan;
    return status;
}

bool DDIPage::Rotated() const
{
    const PAPERFORMAT& format = TurnedFormat();
    const SHORT turn = pageData.wOrientation == 1 ? format.sPortraitRotation : format.sLandscapeRotation;
    // A half turn keeps the planes along the paper: 180 gives false, 90 and 270 give true.
    return turn == 90 || turn == 270;
}

int32_t DDIPage::CloseRenderBuffers(DeviceContext* dc)
{
    ddi::RenderLink& link = ddi::CurrentRenderLink();
    for (RenderPlane* plane : {&black, &colour}) {
        if (!plane->Present() || plane->device == nullptr)
            continue;
        if (const int32_t closed = link.RBClosePage(plane->device.get(), dc); closed < 0)
            ddi::LogStatus(closed, u"ddipage", __LINE__);
        // The list stays for playback and the plane still counts as present. The null device tells
        // ClosePage not to close this buffer again.
        plane->device.reset();
    }
    return 0;
}

int32_t DDIPage::ClosePage(DeviceContext* dc, LONG detach)
{
    DDIJobData* job = JobDataOf(dc);
    if (job != nullptr)
        job->currentPage = this;
    if (dc != nullptr)
        dc->pPageData = &pageData;
    ddi::SetPlayback(pageData, 1);
    ddi::RenderLink& link = ddi::CurrentRenderLink();
    // Both render buffers close before either list goes, because they record into the lists.
    for (RenderPlane* plane : {&black, &colour}) {
        if (plane->device != nullptr)
            link.RBClosePage(plane->device.get(), dc);
        plane->device.reset();
    }
    for (RenderPlane* plane : {&black, &colour}) {
        if (plane->list != nullptr) {
            link.REClosePage(plane->List());
            link.RLClosePage(plane->List(), dc);
        }
        ForgetPlane(*plane);
    }
    renderBuffersOpened = 0;
    int32_t status = 0;
    // Only this status reaches the caller. On a second call the planes and map are already gone,
    // so the result is 0.
    if (pageScan != nullptr)
        status = PSIDestroy(dc, pageScan);
    pageScan = nullptr;
    pageData.pPageScanInfo = nullptr;
    FreeBandBitmaps(dc);
    // Without detach the job keeps this page as its current one, even if it had another before the
    // call.
    if (detach != 0 && job != nullptr)
        job->currentPage = nullptr;
    return status;
}

void DDIPage::FreeBandBitmaps(DeviceContext* dc)
{
    if (dc == nullptr)
        return;
    // The bitmaps hang on the device context, not the page; looping over the pointers' addresses
    // lets each be nulled there, so a repeated call finds nothing to free.
    for (BITMAP_OBJ** band : {&dc->pBlackBand, &dc->pColourBand}) {
        if (*band != nullptr) {
            (*band)->Free();
            delete *band;
            *band = nullptr;
        }
    }
}

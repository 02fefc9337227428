/*
 * Drives one printer's encapsulator through its pages, together with the halftone, filter and
 * image profile helpers. The constructor starts the job; for each page StartPage takes over the
 * page data, SetGraphicsMode creates the masks and begins raster output, blank bands and text
 * follow, and EndPage flushes the filter and clears the page state. The page's encapsulator
 * pointer doubles as the sign that a page is open: it is set in StartPage and nulled in EndPage,
 * and calls outside that span mostly answer kVPNoJob. Statuses below zero are errors.
 */
#include "engine/render/vp_renderer.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "engine/dc_devmode.h"
#include "engine/encap/pcldencp.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/virtual_printer.h"
#include "inc/vp_cap.h"

namespace {

constexpr DWORD kEncapFlagGain = 0x800;
constexpr WORD kJobFlagRotation90 = 0x8000;
constexpr DWORD kModeFlagNoSeparation = 0x20000;
constexpr DWORD kModeFlagHalfHeight = 0x40;
// Compared with the whole of dwBlackFilterMode, not tested as a bit in it.
constexpr DWORD kFilterModeSecondMask = 4;

} // namespace

// A constructor has no return value, so the outcome goes to status, which must not be null;
// neither may printer, which is used in the initializer list. On failure the object still exists
// and its destructor runs as usual.
VPRenderer::VPRenderer(DeviceContext* dc, VirtualPrinter* printer, int32_t* status)
    : pDC(dc), pPrinter(printer), pCaps(printer->Capabilities())
{
    int32_t result = 0;
    imageProfile.SetUp();
    bGrayCode = pCaps->IsGrayCodeSupported();
    bKVADevice = pCaps->IsKVADevice();
    EncapsulatorData data{};
    if (pCaps->GetEncapsulatorData(&data) >= 0)
        bEncapFlag800 = data.dwDeviceFlags & kEncapFlagGain;
    // A KVA device gets neither halftone nor filter. Both pointers then stay null, which is why
    // later uses test them first.
    if (!bKVADevice) {
        pHalftone.reset(new (std::nothrow) HTAPIModule());
        result = pHalftone != nullptr ? pHalftone->StartJob() : -3;
        pFilter.reset(new (std::nothrow) KFModule());
        if (pFilter == nullptr)
            result = -3;
    }
    for (size_t i = 0; i < 4; ++i)
        planeDescs[i].calibration = kNoCalibration;
    *status = result;
}

// EndJob is called whenever the halftone module exists, even if its StartJob reported an error.
VPRenderer::~VPRenderer()
{
    DeleteMask(pBlackMask);
    DeleteMask(pSecondMask);
    DeleteMask(pHalfMask);
    if (pHalftone != nullptr)
        pHalftone->EndJob();
}

const DWORD* VPRenderer::PagePalette()
{
    return pPage != nullptr ? pPage->palette : nullptr;
}

WORD VPRenderer::BlackFormat() const
{
    return printMode.wPlaneCount > 0 && printMode.planes[0].dwPlane == 0 ? printMode.planes[0].wFormat : 0;
}

// Returns an index into planes, or -1 when every entry is black (dwPlane 0). It searches the whole
// array rather than wPlaneCount entries, so unused entries are passed over only while their
// dwPlane is 0.
int VPRenderer::FirstColourPlane() const
{
    for (int i = 0; i < static_cast<int>(kPrintModePlaneCount); ++i)
        if (printMode.planes[i].dwPlane != 0)
            return i;
    return -1;
}

WORD VPRenderer::ColourFormat() const
{
    const int first = FirstColourPlane();
    return first < 0 ? 0 : printMode.planes[first].wFormat;
}

int32_t VPRenderer::StartPage(DeviceContext* dc, PUBLICPAGEDATA* pd, WORD a, WORD b, WORD c)
{
    // These members are set before the first step that can fail. A StartPage that fails leaves
    // them in place, so a following EndPage still reaches the encapsulator and clears them.
    pColourBand = dc->pColourBand;
    pBlackBand = dc->pBlackBand;
    pEncap = pPrinter->GetEncapsulator();
    pPage = pd;
    printMode = pd->printMode;
    pCaps->GetCooldotIndex(&wHalftonePrintMode);
    wStartA = a;
    wStartB = b;
    wStartC = c;
    const auto jobFlags = qx::engine::DevmodeField<WORD>(*dc, qx::engine::kDmJobFlags);
    PAPERFORMAT format{};
    LONG status = pCaps->GetPaperFormat(&format, pd->wPaperId, b, c, pd->wOrientation, pd->abPrivate.wCustomWidth,
                                        pd->abPrivate.wCustomHeight, (jobFlags & kJobFlagEqualMargins) != 0,
                                        (jobFlags & kJobFlagRotation90) != 0);
    if (status < 0)
        return status;
    // How far the page's margins lie beyond the smallest possible ones: a left margin of 150 with
    // a minimum of 100 moves text by 50. ReceiveText adds these offsets to each element.
    xTextOffset = static_cast<SHORT>(format.wLeftMargin - format.wMinLeftMargin);
    yTextOffset = static_cast<SHORT>(format.wTopMargin - format.wMinTopMargin);
    // The encapsulator takes the three values in the order b, c, a.
    status = pEncap->StartPage(dc, pd, b, c, a);
    if (status < 0)
        return status;
    if (pHalftone != nullptr && (status = pHalftone->StartPage()) < 0)
        return status;
    bFilterActive = pFilter != nullptr && PageFilterMode(*pd) != 0;
    // printMode was copied before the encapsulator and PageFilterMode were given the page data, so
    // this field is read again afterwards.
    printMode.dwBlackFilterMode = pd->printMode.dwBlackFilterMode;
    bandCarry.count = 0;
    secondMaskCarry.count = 0;
    dwFilterGeometry = 0;
    lPendingBlankRows = 0;
    bBlackSeen = bColourSeen = 0;
    dwPacing = 0;
    return 0;
}

int32_t VPRenderer::TopOfPage(DeviceContext* dc, PUBLICPAGEDATA* pd)
{
    return pEncap != nullptr ? pEncap->TopOfPage(dc, pd) : kVPNoJob;
}

// Free comes before the object is deleted. Null is accepted, so repeated calls do no harm.
void VPRenderer::DeleteMask(std::unique_ptr<BITMAP_OBJ>& mask)
{
    if (mask != nullptr)
        mask->Free();
    mask.reset();
}

bool VPRenderer::HalfHeight() const
{
    return (printMode.dwFlags & kModeFlagHalfHeight) != 0;
}

namespace {

// Replaces the pointer without calling Free, so an old mask has to go through DeleteMask first. On
// a negative status the pointer is null again, so no half-created mask is left.
int32_t CreateMask(DeviceContext* dc, std::unique_ptr<BITMAP_OBJ>& mask, WORD width, WORD height)
{
    mask.reset(new (std::nothrow) BITMAP_OBJ());
    if (mask == nullptr)
        return -3;
    int32_t status = 0;
    mask->Create(dc, width, height, 1, 1, 0, &status, 0, 1);
    if (status < 0)
        mask.reset();
    return status;
}

} // namespace

int32_t VPRenderer::AllocateMasks(DeviceContext* dc)
{
    // Old masks go before the early return, so a page that needs none does not print through those
    // of the page before.
    DeleteMask(pHalfMask);
    DeleteMask(pBlackMask);
    DeleteMask(pSecondMask);
    // A half-height page prints its black through the half-height mask, even when the black
    // band alone sets the page position.
    if ((pColourBand == nullptr && pBlackBand == nullptr) || (printMode.dwFlags & kModeFlagNoSeparation) != 0 ||
        (!HalfHeight() && printMode.wBlackPrimary == 1 && printMode.wBandFormat == 0))
        return 0;
    uint32_t width = 0;
    uint32_t height = 0;
    if (pBlackBand != nullptr) {
        width = pBlackBand->pDesc->bmWidth;
        height = pBlackBand->pDesc->bmHeight;
    } else {
        // Without a black band the mask is the colour band scaled to the black resolution: 600
        // over 300 gives 2, so 2400 x 64 becomes 4800 x 128. The x ratio serves both directions. A
        // ratio below 1, which divides to 0, or a missing colour resolution counts as 1.
        const uint32_t factor =
            printMode.wColourXRes != 0 ? std::max(1, printMode.wBlackXRes / printMode.wColourXRes) : 1;
        width = pColourBand->pDesc->bmWidth * factor;
        height = pColourBand->pDesc->bmHeight * factor;
    }
    // A mask cut to 16 bits would silently lose the black beyond it.
    if (width > 0xFFFF || height > 0xFFFF)
        return kRenderUnusableSize;
    int32_t status = CreateMask(dc, pBlackMask, static_cast<WORD>(width), static_cast<WORD>(height));
    if (status >= 0 && printMode.dwBlackFilterMode == kFilterModeSecondMask)
        status = CreateMask(dc, pSecondMask, static_cast<WORD>(width), static_cast<WORD>(height));
    // Half the rows, rounded down: 65 becomes 32. A height of 1 would become 0 and is raised to 1.
    if (status >= 0 && HalfHeight())
        status = CreateMask(dc, pHalfMask, static_cast<WORD>(width), static_cast<WORD>(std::max(1u, height / 2)));
    return status;
}

void VPRenderer::BuildRasterMode(RASTERMODE& mode) const
{
    mode = RASTERMODE{};
    mode.wPlaneCount = printMode.wPlaneCount;
    // With no bands there are no plane formats to follow: four planes are announced with format 1,
    // and those whose resolution is 0 in either direction stay zeroed.
    if (pColourBand == nullptr && pBlackBand == nullptr) {
        mode.wPlaneCount = 4;
        if (printMode.wBlackXRes != 0 && printMode.wBlackYRes != 0)
            mode.planes[0] = {printMode.wBlackXRes, printMode.wBlackYRes, 1};
        if (printMode.wColourXRes != 0 && printMode.wColourYRes != 0)
            for (size_t i = 1; i < 4; ++i)
                mode.planes[i] = {printMode.wColourXRes, printMode.wColourYRes, 1};
        return;
    }
    const int first = FirstColourPlane();
    // Stands in when no colour plane exists, so that index -1 is not read; the colour entries then
    // become zero.
    const PRINTMODEPLANE none{};
    const PRINTMODEPLANE& colour = first < 0 ? none : printMode.planes[first];
    const PRINTMODEPLANE& plane0 = printMode.planes[0];
    // Plane 0 reports its own format if it is black, 0 if its dwPlane is 1, and otherwise the
    // format of the first colour plane.
    const DWORD code0 = plane0.dwPlane == 0 ? plane0.wFormat : plane0.dwPlane == 1 ? 0 : colour.wFormat;
    mode.planes[0] = {plane0.wXResolution, plane0.wYResolution, code0};
    for (size_t i = 1; i < mode.wPlaneCount && i < std::size(mode.planes); ++i)
        mode.planes[i] = {colour.wXResolution, colour.wYResolution, colour.wFormat};
}

int32_t VPRenderer::SetGraphicsMode(DeviceContext* dc, PUBLICPAGEDATA* pd, BITMAP_OBJ* colour, WORD, WORD,
                                    BITMAP_OBJ* black, WORD, WORD)
{
    if (pEncap == nullptr)
        return kVPNoJob;
    pColourBand = colour;
    pBlackBand = black;
    // A fresh copy, so the resolutions overwritten below for an earlier call do not carry over.
    printMode = pd->printMode;
    pd->wPrintModeSelector = pd->wGraphicsModeSelector;
    int32_t status = AllocateMasks(dc);
    if (status < 0)
        return status;
    // Has to follow AllocateMasks, which derives its scale factor from the original black and
    // colour resolutions; once they are made equal the factor would be 1.
    if (pBlackBand == nullptr && pColourBand != nullptr) {
        printMode.wBlackXRes = printMode.wColourXRes;
        printMode.wBlackYRes = printMode.wColourYRes;
    }
    RASTERMODE mode{};
    BuildRasterMode(mode);
    status = pEncap->BeginRaster(dc, pd, &mode, 0);
    // The profile starts after the encapsulator has accepted the raster mode. It gets a plain
    // pointer to the black mask, which is null when the page needs none.
    if (status >= 0)
        imageProfile.StartPage(pColourBand, pBlackBand, pBlackMask.get(), pd->palette);
    return status;
}

// The row the filter holds goes out before the vertical move that the blank band becomes.
int32_t VPRenderer::ReceiveBlankBand(DeviceContext*, LONG height)
{
    const WORD resolution = printMode.wBlackYRes != 0 ? printMode.wBlackYRes : printMode.wColourYRes;
    // Rows are rounded down: a height of 100 at resolution 600 gives 25 and a height of 3 gives 0.
    // The product is formed in 64 bits, where a tall band cannot overflow it.
    const LONG rows = static_cast<LONG>(static_cast<int64_t>(height) * resolution / 2400);
    lPendingBlankRows += rows;
    // A flush error is returned last, after the halftone has been told to skip the rows, so a
    // failed flush does not keep that step from running.
    const int32_t flushed = pEncap != nullptr ? FlushBlackFilter() : 0;
    if (pHalftone != nullptr && rows > 0)
        pHalftone->SkipWhiteSpace(static_cast<uint32_t>(rows));
    return flushed;
}

// Each element moves by the page's margins beyond the smallest ones; its character size is
// four times the page's x resolution over its height.
int32_t VPRenderer::ReceiveText(DeviceContext* dc, TEXTLISTELM* text, SHORT count)
{
    if (pEncap == nullptr)
        return kVPNoJob;
    for (SHORT i = 0; text != nullptr && i < count; ++i) {
        const TEXTLISTELM& element = text[i];
        // With wStartB at 600 and a height of 50 the size is 48. A height of 0 gives 0 instead of
        // a division by zero.
        const LONG size = element.wHeight != 0 ? 4 * LONG{wStartB} / element.wHeight : 0;
        const int32_t status = pEncap->SendText(dc, LONG{element.x} + xTextOffset, LONG{element.y} + yTextOffset,
                                                size, element.pText, element.cChars);
        // Stops at the first element that fails; those before it have already been sent.
        if (status < 0)
            return status;
    }
    return 0;
}

int32_t VPRenderer::EndPage(DeviceContext* dc)
{
    // The flush comes first, while the encapsulator and the masks still exist. Its error is kept
    // rather than returned at once, so the halftone, the encapsulator and the page state are
    // closed down in any case.
    const int32_t flushed = pEncap != nullptr ? FlushBlackFilter() : 0;
    bFilterActive = 0;
    bMergeDelay = 0;
    bMergeBeforeFilter = 0;
    const int32_t halftone = pHalftone != nullptr ? pHalftone->EndPage() : 0;
    rowBuffer.clear();
    const int32_t encap = pEncap != nullptr ? pEncap->EndPage(dc) : kVPNoJob;
    DeleteMask(pBlackMask);
    DeleteMask(pSecondMask);
    pColourBand = nullptr;
    pBlackBand = nullptr;
    pBlackSource = nullptr;
    pPage = nullptr;
    pEncap = nullptr;
    imageProfile.EndPage();
    // The earliest error wins, in the order flush, halftone, encapsulator. Positive results are
    // reported as 0.
    if (flushed < 0)
        return flushed;
    if (halftone < 0)
        return halftone;
    return encap < 0 ? encap : 0;
}

// InitPageData: the job's paper, sheet, resolutions and print mode, then the layout step.
// Every capability answer is checked: a failed query or a zero resolution gives -4.
#include "inc/page_data.h"

#include <cstring>
#include <utility>

#include "engine/dc_devmode.h"
#include "engine/page_geometry.h"
#include "engine/page_layout.h"
#include "inc/vp_cap.h"

namespace qx::engine {
namespace {

constexpr int32_t kPageBadArgument = -4;
constexpr WORD kConvertDevmodeToId = 6;
constexpr WORD kFirstPrintModeSelector = 10;
constexpr WORD kMonochrome = 1;
constexpr WORD kTargetPaperLayouts = 0x93; // 1, 2, 16, 128
constexpr WORD kDefaultDeviceRes = 300;

// Orientation 1 is portrait; each other value, 0 included, counts as landscape.
bool Landscape(const PUBLICPAGEDATA& pd)
{
    return pd.wOrientation != 1;
}

// Must run first: TakePrintMode and TakePaper read the media id, quality, print mode selector and
// GDI resolutions that are stored here.
int32_t TakeJobBasics(PUBLICPAGEDATA& pd, const DeviceContext& dc, const BYTE* devmodeAt224, const DCJOBFIELDS& job,
                      VPCapabilities& caps)
{
    // Copies as many bytes as abPrivate holds, so the caller's block must be at least that long.
    std::memcpy(&pd.abPrivate, devmodeAt224, sizeof pd.abPrivate);
    if (job.wColor == 1)
        pd.abPrivate.wColorMode = kMonochrome;
    // An odd colour mode also gets bit 2, whether it came from the job or from the copied bytes: 1
    // becomes 3.
    if (pd.abPrivate.wColorMode & 1)
        pd.abPrivate.wColorMode |= 2;
    // A source outside 1 to 15 is ignored and wSource keeps what the caller's record held.
    if (job.wDefaultSource >= 1 && job.wDefaultSource <= 15)
        pd.wSource = job.wDefaultSource;
    DEFAULTS defaults{};
    Res_2d gdi{};
    // The geometry code divides by both GDI resolutions, so zero or less is refused before they
    // are stored.
    if (caps.GetDefaults(&defaults) < 0 ||
        caps.GetGDIRes(pd.abPrivate.wMediaId, pd.abPrivate.wQuality, JobFlags(dc), &gdi) < 0 || gdi.x <= 0 || gdi.y <= 0)
        return kPageBadArgument;
    pd.wPrintModeSelector = static_cast<WORD>(defaults.dwPrintModeSelector);
    pd.xGdiRes = static_cast<WORD>(gdi.x);
    pd.yGdiRes = static_cast<WORD>(gdi.y);
    pd.dwPageDataSet = 1;
    // The flag is stored inverted: 0 when kJobPageFlag is set, 1 when it is clear.
    pd.dwJobFlag4Off = (JobFlags(dc) & kJobPageFlag) ? 0 : 1;
    return 0;
}

int32_t TakePrintMode(PUBLICPAGEDATA& pd, const DeviceContext& dc, const DCJOBFIELDS& job, VPCapabilities& caps)
{
    if (caps.GetPrintMode(&pd.printMode, pd.abPrivate.wMediaId, kFirstPrintModeSelector, pd.abPrivate.wQuality,
                          pd.wPrintModeSelector, JobFlags(dc)) < 0)
        return kPageBadArgument;
    const PrintMode& mode = pd.printMode;
    // A resolution counts only as a pair. If either axis is 0, both fall back, so 600 x 0 becomes
    // 300 x 300.
    const bool deviceSet = mode.wBlackXRes != 0 && mode.wBlackYRes != 0;
    pd.xDeviceRes = deviceSet ? mode.wBlackXRes : kDefaultDeviceRes;
    pd.yDeviceRes = deviceSet ? mode.wBlackYRes : kDefaultDeviceRes;
    // This pair falls back to the GDI resolutions and not to the fixed 300.
    const bool resBSet = mode.wColourXRes != 0 && mode.wColourYRes != 0;
    pd.xResB = resBSet ? mode.wColourXRes : pd.xGdiRes;
    pd.yResB = resBSet ? mode.wColourYRes : pd.yGdiRes;
    // Has to be set before Landscape reads it below, and before TakePaper asks for formats in this
    // orientation.
    pd.wOrientation = job.wOrientation;
    if (Landscape(pd)) {
        // In landscape the axes trade places, so 600 x 300 is stored as 300 x 600.
        std::swap(pd.xDeviceRes, pd.yDeviceRes);
        std::swap(pd.xResB, pd.yResB);
    }
    pd.pPageScanInfo = nullptr;
    return 0;
}

int32_t PaperFormat(VPCapabilities& caps, const PUBLICPAGEDATA& pd, WORD paperId, WORD xRes, WORD yRes, WORD flags,
                    PAPERFORMAT& out)
{
    const LONG status = caps.GetPaperFormat(&out, paperId, xRes, yRes, pd.wOrientation, pd.abPrivate.wCustomWidth,
                                            pd.abPrivate.wCustomHeight, (flags & kJobEqualMargins) != 0,
                                            (flags & kJobForceRotation90) != 0);
    // A successful answer with an empty width or height is treated as a failure, because later
    // steps divide by page extents.
    return status < 0 || out.dwWidth == 0 || out.dwHeight == 0 ? kPageBadArgument : 0;
}

int32_t PaperId(VPCapabilities& caps, WORD paperSize, WORD& id)
{
    return caps.ConvertPaperSizes(kConvertDevmodeToId, paperSize, &id) < 0 ? kPageBadArgument : 0;
}

// Chooses the sheet and reads its formats; fills the layout inputs.
int32_t TakePaper(PUBLICPAGEDATA& pd, const DeviceContext& dc, VPCapabilities& caps, LayoutInputs& in)
{
    const WORD layout = Layout(dc);
    const WORD target = dc.wTargetPaperSize;
    const WORD jobPaper = dc.wPaperSize;
    // Layouts 1, 2, 16 and 128 print on the target paper when it differs from the job's paper, or
    // when kJobFitSecondPaper is set. The poster needs a real difference. Layout 2 with target 11
    // and job paper 1 uses the target; with both 1 it depends on the flag.
    in.targetPaperUsed = ((layout & kTargetPaperLayouts) && (target != jobPaper || (in.jobFlags & kJobFitSecondPaper))) ||
                         (layout == kLayoutPoster && target != jobPaper);
    WORD jobPaperId = 0;
    if (in.targetPaperUsed) {
        pd.wPaperSize = target;
        // Both ids are needed: the target's for the sheet formats and the job paper's for the page
        // format below.
        if (PaperId(caps, target, pd.wPaperId) < 0 || PaperId(caps, jobPaper, jobPaperId) < 0)
            return kPageBadArgument;
    } else {
        pd.wPaperSize = jobPaper;
        // An unknown job paper is replaced by the default size. The target paper above has no such
        // fallback and fails at once.
        if (PaperId(caps, jobPaper, pd.wPaperId) < 0) {
            pd.wPaperSize = VPCapabilities::DefaultPaperSize();
            if (PaperId(caps, pd.wPaperSize, pd.wPaperId) < 0)
                return kPageBadArgument;
        }
    }
    const WORD flags = in.jobFlags;
    if (PaperFormat(caps, pd, pd.wPaperId, pd.xDeviceRes, pd.yDeviceRes, flags, pd.pfSheetDevice) < 0 ||
        PaperFormat(caps, pd, pd.wPaperId, pd.xResB, pd.yResB, flags, pd.pfSheetResB) < 0 ||
        PaperFormat(caps, pd, pd.wPaperId, pd.xGdiRes, pd.yGdiRes, flags, pd.pfSheet) < 0)
        return kPageBadArgument;
    pd.wDrawRes = pd.xGdiRes;
    // The page starts as a copy of the sheet and is replaced only when the sheet is the target
    // paper, for example a Letter page of 2550 x 3300 on an A5 sheet of 1748 x 2480.
    pd.pfPage = pd.pfSheet;
    if (in.targetPaperUsed && PaperFormat(caps, pd, jobPaperId, pd.xGdiRes, pd.yGdiRes, flags, pd.pfPage) < 0)
        return kPageBadArgument;

    // The booklet and half-page layouts place the job's own paper on the sheet.
    if (layout == kLayoutBooklet || layout == kLayoutFirstHalf || layout == kLayoutSecondHalf) {
        if (PaperId(caps, dc.wJobPaperSize, in.jobPaperId) < 0 ||
            PaperFormat(caps, pd, in.jobPaperId, pd.xGdiRes, pd.yGdiRes, flags, in.jobPaper) < 0)
            return kPageBadArgument;
    }
    return 0;
}

int32_t Init(DeviceContext& dc, const BYTE* devmodeAt224, const DCJOBFIELDS& job, PUBLICPAGEDATA& pd)
{
    if (dc.pCapabilities == nullptr)
        return kPageBadArgument;
    VPCapabilities& caps = *dc.pCapabilities;
    LayoutInputs in{};
    in.jobFlags = JobFlags(dc);
    // The order matters, since each step reads fields the one before it wrote. A failure leaves
    // those earlier fields in the record.
    if (TakeJobBasics(pd, dc, devmodeAt224, job, caps) < 0 || TakePrintMode(pd, dc, job, caps) < 0 ||
        TakePaper(pd, dc, caps, in) < 0)
        return kPageBadArgument;
    const int32_t result = ApplyLayout(pd, dc, in);
    if (result < 0)
        return result;
    // Copied after the layout step, so it holds the sheet as turned or with margins adjusted.
    pd.pfSheetFinal = pd.pfSheet;
    return result;
}

} // namespace
} // namespace qx::engine

extern "C" int32_t InitPageData(DeviceContext* dc, const BYTE* devmodeAt224, const DCJOBFIELDS* job,
                                PUBLICPAGEDATA* pd)
{
    // A missing output record gives 0, unlike the other missing arguments, which give -4.
    if (pd == nullptr)
        return 0;
    if (dc == nullptr || devmodeAt224 == nullptr || job == nullptr)
        return -4;
    // Stops C++ exceptions at the C interface and turns them into -16.
    try {
        return qx::engine::Init(*dc, devmodeAt224, *job, *pd);
    } catch (...) {
        return -16;
    }
}

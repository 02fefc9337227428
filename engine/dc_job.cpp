// DCCreate's job settings: what the job DEVMODE and the job fields say, adjusted for the
// layouts that change the paper, the duplex binding or the need to spool.
#include <cstring>

#include "engine/dc_create.h"
#include "engine/dc_devmode.h"
#include "inc/booklet_sheet.h"
#include "inc/vp_cap.h"

namespace qx::engine {
namespace {

constexpr WORD kLandscape = 2;
// Tested as a bit mask against the layout word: it leaves out 0x4 and 0x20 of the low ten bits,
// and layout 0 never matches.
constexpr WORD kLayoutsTakingSecondPaper = 0x3DB;

// Landscape swaps the two binding edges, 2 and 3. Any other request becomes 1, so the result stays
// within 1 to 3.
WORD EffectiveDuplex(WORD request, const DCJOBFIELDS& job)
{
    const bool landscape = job.wOrientation == kLandscape;
    if (request == 2)
        return landscape ? 3 : 2;
    if (request == 3)
        return landscape ? 2 : 3;
    return 1;
}

// Two, eight and six pages per sheet turn the sheet, and with it the binding edge.
WORD TurnedByNup(const DeviceContext& dc, WORD duplex)
{
    // A portrait request of 2 with code 1 ends as 3. In landscape the same request is already 3
    // when it arrives and turns back to 2.
    const BYTE code = NupCode(dc);
    if (Layout(dc) != kLayoutPagesPerSheet || (code != 1 && code != 3 && code != 4))
        return duplex;
    return duplex == 2 ? 3 : duplex == 3 ? 2 : duplex;
}

void SetJobFlags(DeviceContext& dc, WORD flags)
{
    SetDevmodeField(dc, kDmJobFlags, flags);
}

void ApplyPaperChoices(DeviceContext& dc, const BYTE* devmodeAt224)
{
    WORD flags = JobFlags(dc);
    if (devmodeAt224[kDmPageFlagsFrom224] & 0x02)
        flags |= kJobPageFlag;
    SetJobFlags(dc, flags);
    if (Layout(dc) == kLayoutScaled)
        dc.wTargetPaperSize = dc.wPaperSize;
    // Applies only when no layout is set. It writes layout 2 into the copy, so the layout is read
    // again below, and 2 matches the second-paper mask.
    if ((flags & kJobFitSecondPaper) && Layout(dc) == 0) {
        SetDevmodeField<WORD>(dc, kDmLayout, 2);
        dc.wTargetPaperSize = DevmodeField<WORD>(dc, kDmSecondTargetPaper);
    }
    const WORD layout = Layout(dc);
    if ((DevmodeField<DWORD>(dc, kDmAppFixBits) & kFixSecondPaperAnyLayout) && (layout & kLayoutsTakingSecondPaper))
        dc.wPaperSize = DevmodeField<WORD>(dc, kDmSecondTargetPaper);
    // Comes after the second-paper choice, so for the half layouts the target paper wins.
    if (layout == kLayoutFirstHalf || layout == kLayoutSecondHalf)
        dc.wPaperSize = DevmodeField<WORD>(dc, kDmTargetPaper);
}

} // namespace

void ApplyJobSettings(DeviceContext& dc, const BYTE* devmodeAt239, const DCJOBFIELDS& job, const BYTE* devmodeAt224,
                      VPCapabilities* capabilities)
{
    // The copy has to come first: the field helpers read and write it, and so later changes to the
    // flags or layout leave the caller's DEVMODE alone.
    std::memcpy(dc.abDevmode, devmodeAt239, kDevmodeCopySize);
    dc.wPaperSize = job.wPaperSize;
    dc.wJobPaperSize = job.wPaperSize;
    dc.wDuplexRequest = DevmodeField<WORD>(dc, kDmDuplexRequest);
    dc.wCopies = job.wCopies;
    dc.dwPrivateWord = DevmodeField<DWORD>(dc, kDmTileMask);
    dc.wTargetPaperSize = DevmodeField<WORD>(dc, kDmTargetPaper);
    dc.adwBackEnd1549[0] = dc.adwBackEnd1549[1] = 0;
    dc.szJobId[0] = '\0';
    dc.wJobIdCrc = 0;
    // Assigned and not merged, so flags set on the context earlier are lost here.
    dc.dwFlags = job.wCollate == 1 ? kDCFlagCollated : 0;

    WORD flags = JobFlags(dc);
    // A spool bit that the DEVMODE already has is kept. Without it, three collated copies set the
    // bit, while a single copy or uncollated copies leave it clear.
    if (!(flags & kJobSpool)) {
        const bool collatedCopies = job.wCollate == 1 && job.wCopies > 1;
        flags = collatedCopies ? (flags | kJobSpool) : (flags & ~kJobSpool);
    }
    if (Layout(dc) == kLayoutPagesPerSheet)
        flags &= ~kJobEqualMargins;
    SetJobFlags(dc, flags);

    // Without capabilities the scan mode is 0. Both words lie at odd offsets, so they are read by
    // copying bytes.
    dc.dwPageScanMode = capabilities == nullptr
                            ? 0
                            : capabilities->GetPageScanMode(ReadWord(devmodeAt224, kDmMediaFrom224),
                                                            ReadWord(devmodeAt224, kDmQualityFrom224));
    dc.wDuplex = TurnedByNup(dc, EffectiveDuplex(dc.wDuplexRequest, job));
    if (Layout(dc) == kLayoutBooklet && capabilities != nullptr) {
        SetJobFlags(dc, JobFlags(dc) | kJobSpool);
        // A booklet overrides the duplex worked out above, whatever the request or orientation,
        // and replaces the page's paper with the sheet that carries it.
        dc.wDuplex = 2;
        dc.wPaperSize = BookletSheetOf(*capabilities, dc.wPaperSize);
    }
    ApplyPaperChoices(dc, devmodeAt224);

    // Decided last, because the booklet step can still change the spool bit and the duplex.
    // dwOptions is only read here, so the preview option counts only if it was set before this
    // call.
    const bool spool = (JobFlags(dc) & kJobSpool) || dc.wDuplex != 1 || Layout(dc) == kLayoutBanner ||
                       (dc.dwOptions & kDCOptionPreview);
    dc.dwSpoolMode = spool ? 1 : 0;
}

} // namespace qx::engine

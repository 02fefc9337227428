#include "engine/page_layout.h"

#include <algorithm>
#include <iterator>

#include "engine/dc_devmode.h"
#include "engine/page_geometry.h"
#include "inc/oversize_halves.h"

namespace qx::engine {
namespace {

// Tested with a bitwise AND, so a layout word holding any of these bits goes to FitLayout before
// the switch in ApplyLayout is reached.
constexpr WORD kFittingLayouts = 0xC3; // 1, 2, 64, 128

int32_t FitLayout(PUBLICPAGEDATA& pd, DeviceContext& dc, WORD layout, bool fitSecond)
{
    // Kept because the centred branch overwrites the sheet, while a second fit needs the real one
    // back.
    const PAPERFORMAT savedSheet = pd.pfSheet;
    if (fitSecond)
        ClearMargins(pd.pfPage);
    // The centred layout does not scale, so it reports 100 percent.
    int32_t result = 100;
    if (layout == kLayoutScaled) {
        result = ScaleToFit(pd, DevmodeField<WORD>(dc, kDmScale));
    } else if (layout == kLayoutCentred) {
        // The offsets must be taken before the sheet shrinks to the page below, or both would be
        // 0. Widening to 64 bits lets a larger page give a negative offset: sheet 2480 and page
        // 2600 give -60, not a wrapped DWORD.
        dc.xPageOffset = static_cast<SHORT>((int64_t{pd.pfSheet.dwWidth} - pd.pfPage.dwWidth) / 2);
        dc.yPageOffset = static_cast<SHORT>((int64_t{pd.pfSheet.dwHeight} - pd.pfPage.dwHeight) / 2);
        pd.pfSheet.dwWidth = pd.pfPage.dwWidth;
        pd.pfSheet.dwHeight = pd.pfPage.dwHeight;
        // Only the size and the minimum margins move over; the sheet's other four margins keep
        // their values.
        pd.pfSheet.wMinLeftMargin = pd.pfPage.wMinLeftMargin;
        pd.pfSheet.wMinRightMargin = pd.pfPage.wMinRightMargin;
        pd.pfSheet.wMinTopMargin = pd.pfPage.wMinTopMargin;
        pd.pfSheet.wMinBottomMargin = pd.pfPage.wMinBottomMargin;
    } else {
        result = ScaleToFit(pd, 0);
    }
    if (result < 0)
        return result;
    if (fitSecond) {
        // The offsets set by the centred branch survive this; only the sheet format is put back.
        pd.pfSheet = savedSheet;
        RemoveMinimumMargins(pd.pfPage);
    } else if (layout != kLayoutScaled && layout != kLayoutCentred) {
        // The centred layout has already set its offsets, and the scaled one is left where it is.
        CentreOnSheet(pd, dc);
    }
    return result;
}

void BannerLayout(PUBLICPAGEDATA& pd, DeviceContext& dc)
{
    PAPERFORMAT& page = pd.pfPage;
    // One pair of margins goes, minimum ones included: top and bottom normally, left and right
    // when IsTurned holds. The other pair is kept.
    if (!IsTurned(page, pd.wOrientation))
        page.wMinTopMargin = page.wMinBottomMargin = page.wTopMargin = page.wBottomMargin = 0;
    else
        page.wMinLeftMargin = page.wMinRightMargin = page.wLeftMargin = page.wRightMargin = 0;
    dc.wBannerPaperId = pd.wPaperId;
}

// Scales `page` into `sheet` standing in for the sheet, then puts the sheet back.
int32_t FitPageInto(PUBLICPAGEDATA& pd, const PAPERFORMAT& sheet, const PAPERFORMAT& page, bool fitSecond)
{
    const PAPERFORMAT savedSheet = pd.pfSheet;
    // The sheet must be assigned before the page: HalfPageLayout passes pd.pfPage itself as
    // `sheet`, and the reverse order would replace that frame with the job paper first.
    pd.pfSheet = sheet;
    pd.pfPage = page;
    if (fitSecond)
        ClearMargins(pd.pfPage);
    const int32_t result = ScaleToFit(pd, 0);
    if (result >= 0 && fitSecond)
        RemoveMinimumMargins(pd.pfPage);
    // Runs after a refusal too, so callers find their own sheet in either case.
    pd.pfSheet = savedSheet;
    return result;
}

int32_t PosterLayout(PUBLICPAGEDATA& pd, DeviceContext& dc, const LayoutInputs& in, bool fitSecond)
{
    const WORD factor = DevmodeField<WORD>(dc, kDmPosterSize);
    // Refused before anything is changed; a zero factor would give a poster without extent.
    if (factor == 0)
        return kGeometryRefused;
    const PAPERFORMAT pageBefore = pd.pfPage;
    PAPERFORMAT poster = pd.pfSheet;
    // With factor 2 a 2480 × 3508 sheet becomes a 4960 × 7016 poster, and a margin of 50 becomes
    // 100.
    poster.dwWidth *= factor;
    poster.dwHeight *= factor;
    for (WORD* margin : {&poster.wMinLeftMargin, &poster.wMinRightMargin, &poster.wMinTopMargin,
                         &poster.wMinBottomMargin, &poster.wLeftMargin, &poster.wRightMargin, &poster.wTopMargin,
                         &poster.wBottomMargin})
        *margin = static_cast<WORD>(*margin * factor);
    pd.pfPage = poster;
    // Here the enlarged sheet itself is the page and nothing is scaled; the factor goes into the
    // drawing resolution instead, so 2 at 600 gives 1200. Otherwise the page saved above is fitted
    // into the poster.
    if (!in.targetPaperUsed && !fitSecond) {
        pd.wDrawRes = static_cast<WORD>(factor * pd.xGdiRes);
        return 0;
    }
    return FitPageInto(pd, poster, pageBefore, fitSecond);
}

int32_t NupLayout(PUBLICPAGEDATA& pd, const DeviceContext& dc)
{
    // The codes do not follow the grid size: 3 is the 2 × 4 grid and 4 the smaller 2 × 3. An
    // unlisted code leaves the page as it is.
    switch (NupCode(dc)) {
    case 1:
        return NupCell(pd, 1, 2);
    case 2:
        return NupCell(pd, 2, 2);
    case 3:
        return NupCell(pd, 2, 4);
    case 4:
        return NupCell(pd, 2, 3);
    case 5:
        return NupCell(pd, 3, 3);
    case 6:
        return NupCell(pd, 4, 4);
    default:
        return 0;
    }
}

int32_t BookletLayout(PUBLICPAGEDATA& pd, DeviceContext& dc, const LayoutInputs& in)
{
    // The sheet is halved even when no fit is asked for, and it stays halved on return.
    HalfSheet(pd);
    if (DevmodeField<DWORD>(dc, kDmBookletFit) == 0)
        return 0;
    const int32_t result = FitPageInto(pd, pd.pfSheet, in.jobPaper, false);
    if (result < 0)
        return result;
    // The job's paper was fitted in the half's own frame: it prints turned as the half, the
    // unfitted page, does, or it runs upright past the fold.
    pd.pfPage.sPortraitRotation = pd.pfSheet.sPortraitRotation;
    pd.pfPage.sLandscapeRotation = pd.pfSheet.sLandscapeRotation;
    const PAPERFORMAT& sheet = pd.pfSheet;
    const PAPERFORMAT& page = pd.pfPage;
    // The offset is twice the margin difference, and only where the page's margin is the larger:
    // 80 against 50 gives 60. Otherwise the offset keeps its earlier value.
    if (IsTurned(sheet, pd.wOrientation)) {
        if (sheet.wBottomMargin < page.wBottomMargin)
            dc.yPageOffset = static_cast<SHORT>(2 * (page.wBottomMargin - sheet.wBottomMargin));
    } else if (sheet.wRightMargin < page.wRightMargin) {
        dc.xPageOffset = static_cast<SHORT>(2 * (page.wRightMargin - sheet.wRightMargin));
    }
    return result;
}

constexpr WORD kUndoubledPapers[] = {29, 30};

int32_t HalfPageLayout(PUBLICPAGEDATA& pd, DeviceContext& dc, const LayoutInputs& in, bool fitSecond)
{
    TurnSheet(pd);
    const bool undoubled = Layout(dc) == kLayoutSecondHalf && std::ranges::find(kUndoubledPapers, in.jobPaperId) !=
                                                               std::end(kUndoubledPapers);
    PAPERFORMAT& page = pd.pfPage;
    if (IsTurned(pd.pfSheet, pd.wOrientation)) {
        dc.wHalfPageAxis = 1;
        if (!undoubled) {
            // The page is doubled along the axis just recorded, margins included, and then serves
            // as the frame the job's paper is fitted into: a height of 3508 becomes 7016.
            page.dwHeight *= 2;
            for (WORD* margin : {&page.wMinTopMargin, &page.wMinBottomMargin, &page.wTopMargin, &page.wBottomMargin})
                *margin = static_cast<WORD>(*margin * 2);
        }
    } else {
        dc.wHalfPageAxis = 2;
        if (!undoubled) {
            page.dwWidth *= 2;
            for (WORD* margin : {&page.wMinLeftMargin, &page.wMinRightMargin, &page.wLeftMargin, &page.wRightMargin})
                *margin = static_cast<WORD>(*margin * 2);
        }
    }
    // This path takes the job's paper unscaled, merely trimmed, which is why it returns 0 and not
    // a percent.
    if (undoubled && !fitSecond) {
        pd.pfPage = in.jobPaper;
        // Halved as job preparation gave the page to the driver entry, along the turned sheet.
        const bool upperAndLower = dc.wHalfPageAxis == 1;
        TrimToTwoSheets(pd.pfPage, PrintableSide(pd.pfSheet, upperAndLower), upperAndLower);
        return 0;
    }
    return FitPageInto(pd, pd.pfPage, in.jobPaper, fitSecond);
}

} // namespace

int32_t ApplyLayout(PUBLICPAGEDATA& pd, DeviceContext& dc, const LayoutInputs& in)
{
    const WORD layout = Layout(dc);
    const bool fitSecond = (in.jobFlags & kJobFitSecondPaper) != 0;
    if (layout & kFittingLayouts)
        return FitLayout(pd, dc, layout, fitSecond);
    switch (layout) {
    case kLayoutBanner:
        BannerLayout(pd, dc);
        return 0;
    case kLayoutPoster:
        return PosterLayout(pd, dc, in, fitSecond);
    case kLayoutPagesPerSheet:
        return NupLayout(pd, dc);
    case kLayoutBooklet:
        return BookletLayout(pd, dc, in);
    case kLayoutFirstHalf:
    case kLayoutSecondHalf:
        return HalfPageLayout(pd, dc, in, fitSecond);
    // Any other layout word leaves the page data untouched.
    default:
        return 0;
    }
}

} // namespace qx::engine

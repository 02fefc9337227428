// Where the printable area of a page starts (TopOfPage), the banner's move to the end of its
// paper, and the black-only areas a page starts with. Positions are in the page's unit.
#include <string>

#include "engine/dc_devmode.h"
#include "engine/encap/device_flags.h"
#include "engine/encap/pcldencp.h"
#include "inc/jvx_error.h"
#include "inc/page_data.h"
#include "inc/page_scan.h"
#include "inc/vp_cap.h"

namespace {

using namespace qx::encap;

constexpr DWORD kCommandTopOfPage = 0x10;
// With this bit the minimum leading margin is added to the position. Without it only the part of a
// margin above its minimum moves the page.
constexpr DWORD kFlagTopIncludesMargins = 0x200;
constexpr DWORD kFlagBannerTopAtZero = 0x20000000;
constexpr WORD kUserDefinedPaperId = 35;

bool Landscape(const PUBLICPAGEDATA& page)
{
    return page.wOrientation == 2;
}

// Any orientation other than 1 or 2 gives -1, which matches no case in WritePagePosition, so x and
// y stay 0 there.
SHORT Rotation(const PAPERFORMAT& format, const PUBLICPAGEDATA& page)
{
    switch (page.wOrientation) {
    case 1: return format.sPortraitRotation;
    case 2: return format.sLandscapeRotation;
    default: return -1;
    }
}

// The unprintable strip at the top of the sheet as the printer feeds it.
WORD MinimumLeadingMargin(const PAPERFORMAT& format, const PUBLICPAGEDATA& page)
{
    if (!Landscape(page)) {
        return format.wMinTopMargin;
    }
    // In landscape a side edge of the sheet leads: the right one at 270 degrees, otherwise the
    // left one. This is the same edge that WritePagePosition uses for y.
    return Rotation(format, page) == 270 ? format.wMinRightMargin : format.wMinLeftMargin;
}

// The banner's paper by its DEVMODE code; other codes measure against the first paper.
WORD BannerPaperId(WORD paperCode)
{
    switch (paperCode) {
    case 276: return 3;
    case 287: return 21;
    case 293: return 20;
    default: return 0;
    }
}

} // namespace

LONG PCLEncapsulator::PageFormatAtUnit(DeviceContext* dc, const PUBLICPAGEDATA& page, WORD paperId,
                                       PAPERFORMAT& out) const
{
    return PageFormatAtUnit(dc, page, paperId, page.wOrientation, out);
}

LONG PCLEncapsulator::PageFormatAtUnit(DeviceContext* dc, const PUBLICPAGEDATA& page, WORD paperId, WORD orientation,
                                       PAPERFORMAT& out) const
{
    if (dc->pCapabilities == nullptr) {
        return -4;
    }
    const WORD jobFlags = qx::engine::JobFlags(*dc);
    // Both resolutions are wPageUnit, so sizes and margins come back in the unit of the position
    // commands and need no conversion.
    return dc->pCapabilities->GetPaperFormat(&out, paperId, wPageUnit, wPageUnit, orientation,
                                             page.abPrivate.wCustomWidth, page.abPrivate.wCustomHeight,
                                             (jobFlags & qx::engine::kJobEqualMargins) != 0 ? 1 : 0,
                                             (jobFlags & qx::engine::kJobForceRotation90) != 0 ? 1 : 0);
}

LONG PCLEncapsulator::TopOfPage(DeviceContext* dc, PUBLICPAGEDATA* page)
{
    if (dc == nullptr || page == nullptr) {
        return -4;
    }
    LONG status = Flush(dc);
    if (status < 0) {
        return status;
    }
    // Returns before the position is written and before the row and K-area state is reset.
    if ((encap.dwCommandCaps & kCommandTopOfPage) == 0) {
        JvxLogInternalError(kEncapNoTopOfPage, kLogSource, 3315);
        return kEncapNoTopOfPage;
    }
    status = WritePagePosition(dc, *page);
    // Runs even if writing the position failed, because it also resets the row counter for the new
    // page; the caller still gets the status of the write.
    FindFirstKArea(*page);
    return status;
}

LONG PCLEncapsulator::WritePagePosition(DeviceContext* dc, const PUBLICPAGEDATA& page)
{
    PAPERFORMAT f{};
    LONG status = PageFormatAtUnit(dc, page, page.wPaperId, f);
    if (status < 0) {
        return status;
    }
    long x = 0;
    long y = 0;
    // x and y are the excess over the minimum margins, taken from the edges that the rotation
    // turns to the side and the top. A left margin of 100 with a minimum of 75 gives x = 25 at
    // rotation 0.
    switch (Rotation(f, page)) {
    case 0: x = f.wLeftMargin - f.wMinLeftMargin; y = f.wTopMargin - f.wMinTopMargin; break;
    case 90: x = f.wBottomMargin - f.wMinBottomMargin; y = f.wLeftMargin - f.wMinLeftMargin; break;
    case 270: x = f.wTopMargin - f.wMinTopMargin; y = f.wRightMargin - f.wMinRightMargin; break;
    default: break;
    }
    bool wanted = static_cast<SHORT>(x) > 0 || static_cast<SHORT>(y) > 0;
    const WORD layout = qx::engine::Layout(*dc);
    // The order of the branches matters: the zero flag applies to every banner page and is tested
    // before the page number. A position is written here even if it comes out as 0.
    if ((encap.dwDeviceFlags & kFlagTopIncludesMargins) != 0) {
        if (layout != kLayoutBanner) {
            y += MinimumLeadingMargin(f, page);
            wanted = true;
        } else if ((encap.dwDeviceFlags & kFlagBannerTopAtZero) != 0) {
            x = y = 0;
            wanted = true;
        } else if (wPagesStarted == 1) {
            // The first banner page takes its leading margin from the user-defined paper, while
            // any excess from its own format stays in x and y.
            PAPERFORMAT userDefined{};
            status = PageFormatAtUnit(dc, page, kUserDefinedPaperId, userDefined);
            if (status < 0) {
                return status;
            }
            y += MinimumLeadingMargin(userDefined, page);
            wanted = true;
        } else {
            // Later banner pages write nothing, even if their margins had asked for a move.
            wanted = false;
        }
    }
    if (wanted) {
        status = Write(dc, "\033*p" + std::to_string(x) + "X\033*p" + std::to_string(y) + "Y");
    }
    if (status < 0 || layout != kLayoutBooklet) {
        return status;
    }
    // A booklet page sits on one half of the sheet side: the front half from its bottom edge,
    // the back half from the sheet's middle.
    const long bookletY = (wPagesStarted & 1) != 0
                              ? (Landscape(page) ? f.wRightMargin : f.wBottomMargin) - y
                              : (Landscape(page) ? long{f.dwWidth} / 2 + f.wRightMargin
                                                 : long{f.dwHeight} / 2 + f.wBottomMargin);
    // Replaces the Y just written and leaves X alone. With y = 12, a bottom margin of 150 and a
    // height of 3508, the front gets 138 and the back 1754 + 150 = 1904.
    return Write(dc, "\033*p" + std::to_string(bookletY) + "Y");
}

LONG PCLEncapsulator::WriteBannerBottomMove(DeviceContext* dc, const PUBLICPAGEDATA& page)
{
    PAPERFORMAT f{};
    const LONG status = PageFormatAtUnit(dc, page, BannerPaperId(page.wPaperSize), f);
    if (status < 0) {
        return status;
    }
    // The length along the feed less the rows already sent, counted from the 0 set in
    // FindFirstKArea. 3508 - 10 gives a relative move of 3498; the signed type lets an overlong
    // page go negative and write nothing.
    const long rest = (Landscape(page) ? long{f.dwWidth} : long{f.dwHeight}) - wRowPosition;
    return rest > 1 ? Write(dc, "\033*p+" + std::to_string(rest) + "Y") : 0;
}

void PCLEncapsulator::FindFirstKArea(PUBLICPAGEDATA& page)
{
    // Reset ahead of the early return, so that a page without a search doesn't inherit the row or
    // the area of the page before.
    wRowPosition = 0;
    bInKArea = 0;
    wKAreaStart = wKAreaEnd = kNoKArea;
    const WORD media = page.abPrivate.wMediaId;
    if (PSIIsColorOnPage(page.pPageScanInfo) == 0 || (encap.dwDeviceFlags & kFlagKAreas) == 0 ||
        (media != 0x0C00 && media != 1)) {
        return;
    }
    // On failure both ends go back to kNoKArea, whatever the search left in them, so they never
    // form half an area.
    if (PSIGetNextKArea(page.pPageScanInfo, &page, 0, &wKAreaStart, &wKAreaEnd, wYResolution) < 0) {
        wKAreaStart = wKAreaEnd = kNoKArea;
    }
}

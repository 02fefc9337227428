/*
 * Draws the border of a page or of one N-up cell as seven black polylines, when the border option
 * is set and there is a current page. The layout chooses the extent, and the line coordinates
 * follow from it, relative to the cell origin. One pen, realized on the stack, serves all the
 * lines and is deleted after the last.
 */
#include "ddi/draw/page_features.h"

#include <algorithm>

#include "ddi/ddi_page.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/objects.h"
#include "ddi/draw/win16.h"
#include "inc/paper_format_extent.h"

namespace ddi::draw {
namespace {

using qx::PrintableHeight;
using qx::PrintableWidth;

constexpr WORD kOptionBorders = 0x08;
constexpr DWORD kLayoutClipToCell = 4;

} // namespace

void DDIDrawPageFeatures(DeviceContext* dc)
{
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr || job->currentPage == nullptr || (OptionFlags(*dc) & kOptionBorders) == 0)
        return;
    const PUBLICPAGEDATA& pd = job->currentPage->pageData;
    const WORD layout = LayoutWord(*dc);
    LONG r, b;
    // These layouts frame the logical page; otherwise the clip-to-cell flag chooses the cell, and
    // what is left frames the sheet.
    if (layout == kLayoutFitSmall || layout == kLayoutFitToPaper || layout == kLayoutPagesPerSheet ||
        layout == kLayoutScaled || layout == kLayoutCentred) {
        r = PrintableWidth(pd.pfPage);
        b = PrintableHeight(pd.pfPage);
    } else if ((job->layoutFlags & kLayoutClipToCell) != 0) {
        r = dc->cxCell;
        b = dc->cyCell;
    } else {
        r = PrintableWidth(pd.pfSheet);
        b = PrintableHeight(pd.pfSheet);
    }
    const bool nup = layout == kLayoutPagesPerSheet;
    const LONG x0 = nup ? 1 : 0;
    LONG y0 = nup ? 2 : 0;
    if (!IsHalfPageLayout(layout))
        ++y0;
    const LONG bottomBase = 1;
    const LONG rightBase = nup ? 0 : 1;
    const LONG bottom = bottomBase + b - 3;
    const LONG right = rightBase + r - 3;
    // One top line, then pairs one unit apart for bottom, left and right. With r 2400 and
    // rightBase 1 the right pair stands at 2398 and 2399.
    const LONG lines[7][4] = {
        {x0, y0, x0 + r - 2, y0},          {x0, bottom, x0 + r - 2, bottom}, {x0, bottom + 1, x0 + r - 2, bottom + 1},
        {x0, bottomBase + 1, x0, bottom}, {x0 + 1, bottomBase + 1, x0 + 1, bottom},
        {right, bottomBase + 1, right, bottom}, {right + 1, bottomBase + 1, right + 1, bottom},
    };
    // A cell's lines stop short of the sheet's printable edge.
    const LONG limitX = PrintableWidth(pd.pfSheet) - 2 - dc->xCellOrigin;
    // In a cell at 1600 on a 3200-high sheet this is 1598, so the lower bottom line of a 1600-high
    // cell, at 1599, moves up to 1598.
    const LONG limitY = PrintableHeight(pd.pfSheet) - 2 - dc->yCellOrigin;
    const LogPen logical{kPenSolid, 2, 2, 0};
    DDIPen pen;
    if (RealizeObject(dc, kObjectPen, &logical, &pen) == 0)
        return;
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0xC0C0C0);
    for (const auto& line : lines) {
        KVPOINT points[2];
        for (int i = 0; i < 2; ++i) {
            LONG x = line[2 * i];
            LONG y = line[2 * i + 1];
            if (nup) {
                x = std::min(x, limitX);
                y = std::min(y, limitY);
            }
            points[i] = {static_cast<SHORT>(x), static_cast<SHORT>(y)};
        }
        Output(dc, kStylePolyline, 2, points, &pen, nullptr, &mode, nullptr, nullptr);
    }
    // The delete call takes the physical pen in the logical argument, and must follow the last
    // Output that uses the pen.
    RealizeObject(dc, kDeletePen, &pen, nullptr);
}

} // namespace ddi::draw

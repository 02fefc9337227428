// Paths, lines and paints of the graphics engine on the 16-bit interface.
#include <vector>

#include "ddi/ddi_page.h"
#include "ddi/draw/draw_job.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/geometry.h"
#include "ddi/draw/mapping.h"
#include "ddi/draw/nt_objects.h"
#include "ddi/draw/win16.h"

namespace ddi::draw {
namespace {

constexpr DWORD kWindingFill = 0x2;

DRAWMODE ModeFor(DWORD mix, const KMBrush* fill)
{
    DRAWMODE mode = MakeDrawMode(0, 0, fill != nullptr ? fill->background : kWhite, fill != nullptr ? fill->foreground : 0);
    DDIMixToDrawMode(mix, mode);
    return mode;
}


bool IsPaintedPath(DWORD flags)
{
    return (flags & kDCPathFill) != 0;
}

} // namespace

// Closing the runs hangs on kDCPathFill in the dc, not on the fill argument, so the flag must be
// set before the call; it is cleared at the end and holds for one path only.
BOOL MapPath(DeviceContext* dc, const PathRecord& path, const ClipRecord* clip, const KMBrush* stroke,
             const LineAttrs* attrs, const KMBrush* fill, DWORD mix, DWORD options)
{
    const bool filling = IsPaintedPath(dc->dwFlags);
    PointRuns runs = DDIFlattenPath(path, filling);
    std::vector<BYTE> style = DDIBuildPenStyle(attrs);
    auto* penStyle = style.empty() ? nullptr : reinterpret_cast<_tagKVPENSTYLE*>(style.data());
    const RealizedPen pen(dc, stroke);
    const RealizedBrush brush(dc, fill);
    DRAWMODE mode = ModeFor(mix, fill);
    const WORD polygon = (options & kWindingFill) != 0 ? kStyleWindingPolygon : kStyleAlternatePolygon;
    size_t first = 0;
    for (const DWORD length : runs.lengths) {
        std::vector<KVPOINT> points(runs.points.begin() + static_cast<ptrdiff_t>(first),
                                    runs.points.begin() + static_cast<ptrdiff_t>(first + length));
        // Moves on by the run's own length before a closing point may be added: lengths of 4 and 3
        // put the second run at index 4, whatever happens to points.
        first += length;
        // Only the copy is closed, and only if its ends differ, so a run that already returns to
        // its start gets no doubled point.
        if (filling && !points.empty() && (points.back().x != points.front().x || points.back().y != points.front().y))
            points.push_back(points.front());
        // The count travels in 16 bits. A longer run is cut at 65535 points, since a plain cast
        // would turn 65540 into 4.
        const WORD count = static_cast<WORD>(std::min<size_t>(points.size(), 0xFFFF));
        PerClipRect(clip, mode, [&](KVRECT* rect) {
            // With a styled pen on an opaque background, the fill goes out on its own first and
            // the outline follows in transparent mode, so that the background of the line does not
            // cover the fill.
            if (penStyle != nullptr && pen.get() != nullptr && mode.bkMode == kOpaque) {
                if (brush.get() != nullptr) {
                    // Each Output gets its own copy, so that nothing it does to the points reaches
                    // the next call.
                    std::vector<KVPOINT> copy = points;
                    Output(dc, polygon, count, copy.data(), nullptr, brush.get(), &mode, rect, nullptr);
                }
                mode.bkMode = kTransparent;
                std::vector<KVPOINT> copy = points;
                Output(dc, polygon, count, copy.data(), pen.get(), nullptr, &mode, rect, penStyle);
                return;
            }
            std::vector<KVPOINT> copy = points;
            Output(dc, polygon, count, copy.data(), pen.get(), brush.get(), &mode, rect, penStyle);
        });
    }
    dc->dwFlags &= ~kDCPathFill;
    return TRUE;
}

BOOL MapStrokePath(DeviceContext* dc, const PathRecord& path, const ClipRecord* clip, const KMBrush* brush,
                   const LineAttrs* attrs, DWORD mix)
{
    return MapPath(dc, path, clip, brush, attrs, nullptr, mix, 0);
}

BOOL MapFillPath(DeviceContext* dc, const PathRecord& path, const ClipRecord* clip, const KMBrush* brush, DWORD mix,
                 DWORD options)
{
    return MapPath(dc, path, clip, nullptr, nullptr, brush, mix, options);
}

BOOL MapLineTo(DeviceContext* dc, const ClipRecord* clip, const KMBrush* brush, LONG x1, LONG y1, LONG x2, LONG y2,
               DWORD mix)
{
    const RealizedPen pen(dc, brush);
    DRAWMODE mode = ModeFor(mix, nullptr);
    KVPOINT points[4];
    const int n = DDIClipSegment16({x1, y1}, {x2, y2}, points);
    PerClipRect(clip, mode, [&](KVRECT* rect) {
        KVPOINT copy[4];
        std::copy(points, points + n, copy);
        Output(dc, kStylePolyline, static_cast<WORD>(n), copy, pen.get(), nullptr, &mode, rect, nullptr);
    });
    return TRUE;
}

BOOL MapPaint(DeviceContext* dc, const ClipRecord* clip, const KMBrush* brush, DWORD mix)
{
    if (clip == nullptr)
        return TRUE;
    const RealizedBrush realized(dc, brush);
    DRAWMODE mode = ModeFor(mix, brush);
    DDIJobData* job = JobDataOf(dc);
    DrawJob* draw = DrawJobOf(dc);
    PSIAREA area{};
    // One classification of the whole paint serves every rectangle: ChoosePlanes in marking.cpp
    // reads it through paintArea and neither classifies nor registers the single rectangles, so
    // that all of them are judged alike.
    const bool classify = job != nullptr && job->scanPass == 0 && job->currentPage != nullptr && clip->total != 0;
    if (classify) {
        std::optional<KVRECT> box;
        for (DWORD i = 0; i < clip->total; ++i) {
            const std::optional<KVRECT> r = DDIClipRect(clip, i);
            if (!r)
                break;
            // The union starts from the first rectangle and not from zero, which would pull the
            // origin in: (10,10)-(20,20) and (30,5)-(40,15) give (10,5)-(40,20).
            if (!box)
                box = r;
            box->left = std::min(box->left, r->left);
            box->top = std::min(box->top, r->top);
            box->right = std::max(box->right, r->right);
            box->bottom = std::max(box->bottom, r->bottom);
        }
        int dx = 0, dy = 0;
        // The box moves by the cell origin when pages share a sheet, and by the page offset in the
        // three layouts tested after it; in any other layout it stays.
        const WORD layout = LayoutWord(*dc);
        if (layout == kLayoutPagesPerSheet) {
            dx = dc->xCellOrigin;
            dy = dc->yCellOrigin;
        } else if (layout == 1 || layout == 2 || layout == 0x80) {
            dx = dc->xPageOffset;
            dy = dc->yPageOffset;
        }
        area.left = static_cast<SHORT>(box->left + dx);
        area.top = static_cast<SHORT>(box->top + dy);
        area.right = static_cast<SHORT>(box->right + dx);
        area.bottom = static_cast<SHORT>(box->bottom + dy);
        PSIGetAreaInfo(job->currentPage->pageScan, &area, dc, &job->currentPage->pageData);
        draw->paintArea = &area;
    }
    PerClipRect(clip, mode, [&](KVRECT* rect) {
        KVPOINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
        // The rectangle is itself the clip area, so no separate clip is passed.
        Output(dc, kStyleRectangle, 2, corners, nullptr, realized.get(), &mode, nullptr, nullptr);
    });
    // The area is a local of this function, so the pointer to it must be gone before the return.
    if (draw != nullptr)
        draw->paintArea = nullptr;
    return TRUE;
}

} // namespace ddi::draw

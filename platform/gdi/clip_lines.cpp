// A path's lines clipped to a region, as runs of visible pixels along each line.
#include "platform/gdi/clip.h"
#include "platform/gdi/path.h"
#include "platform/gdi/rect_math.h"
#include "platform/gdi/surface.h"
#include "platform/win/last_error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qx::gdi {
namespace {

// The pixel holding a 28.4 coordinate, halves rounding up.
int64_t PixelOf(FIX value)
{
    // Widening comes first so that adding 8 can't overflow near the 32-bit limit, and the shift
    // floors negative values as well: 24 (1.5) gives 32 >> 4 = 2, and -24 gives -16 >> 4 = -1.
    return (static_cast<int64_t>(value) + 8) >> 4;
}

// round(numerator / denominator) for a positive denominator, halves rounding up.
int64_t RoundDiv(int64_t numerator, int64_t denominator)
{
    const int64_t twice = 2 * numerator + denominator;
    const int64_t quotient = twice / (2 * denominator);
    // Division truncates toward zero, so a negative remainder means the floor is one lower.
    // RoundDiv(-5, 3) has twice = -7, quotient -1 and remainder -1, and gives -2.
    return (twice % (2 * denominator) < 0) ? quotient - 1 : quotient;
}

// One axis of the line: pixel i is at start + round(i * delta / steps).
struct Axis {
    int64_t start;
    int64_t delta;
    int64_t steps;
    // steps must be positive; VisibleRuns returns before it would build an axis with zero steps.
    int64_t At(int64_t i) const { return start + RoundDiv(i * delta, steps); }
};

// The first i in [0, n) with pred(i), pred being false then true along i; n when none.
template <class Pred>
int64_t FirstTrue(int64_t n, Pred pred)
{
    // high starts at n, an index pred is not asked about, so n comes back when no index satisfies
    // it.
    int64_t low = 0, high = n;
    while (low < high) {
        const int64_t mid = low + (high - low) / 2;
        if (pred(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// The pixel indices in [0, n) whose coordinate on the axis lies in [low, high).
RUN AxisInterval(const Axis& axis, int64_t n, int64_t low, int64_t high)
{
    const bool rising = axis.delta >= 0;
    auto before = [&](int64_t bound) {
        return FirstTrue(n, [&](int64_t i) { return rising ? axis.At(i) >= bound : axis.At(i) < bound; });
    };
    // On a falling axis the upper bound is crossed first, so the two searches swap. From 10 with
    // delta -5 over 5 steps the pixels are 10, 9, 8, 7, 6; for [7, 9) the searches give 2 and 4,
    // hence the run 2 to 3.
    const int64_t first = rising ? before(low) : before(high);
    const int64_t end = rising ? before(high) : before(low);
    // iStop is inclusive, so an interval without pixels comes out with iStop below iStart, which
    // VisibleRuns tests for.
    return {static_cast<LONG>(first), static_cast<LONG>(end - 1)};
}

std::vector<RUN> Merged(std::vector<RUN> runs)
{
    std::sort(runs.begin(), runs.end(), [](const RUN& a, const RUN& b) { return a.iStart < b.iStart; });
    std::vector<RUN> merged;
    for (const RUN& run : runs) {
        // The + 1 joins runs that merely touch: 0-4 and 5-9 become 0-9. The maximum matters when a
        // run lies wholly inside the one before it.
        if (!merged.empty() && run.iStart <= merged.back().iStop + 1)
            merged.back().iStop = std::max(merged.back().iStop, run.iStop);
        else
            merged.push_back(run);
    }
    return merged;
}

// Every line of the flattened figures, closing lines included.
template <class Visit>
void ForEachLine(const Path& flat, Visit visit)
{
    for (const Figure& figure : flat.Figures()) {
        if (figure.pieces.empty())
            continue;
        for (size_t i = 1; i < figure.points.size(); ++i)
            visit(figure.points[i - 1], figure.points[i]);
        const POINTFIX& last = figure.points.back();
        const POINTFIX& first = figure.points.front();
        // A closed figure whose last point already equals its first gets no extra zero-length
        // line.
        if (figure.closed && (last.x != first.x || last.y != first.y))
            visit(last, first);
    }
}

} // namespace

// Counts pixels along the longer axis and leaves out the one holding b, so a following line that
// starts at b doesn't cover it twice. From (0, 0) to (80, 32) there are 5 pixels, with x 0 to 4
// and y 0, 0, 1, 1, 2.
std::vector<RUN> VisibleRuns(POINTFIX a, POINTFIX b, std::span<const RECTL> clip, LONG& pixels)
{
    const int64_t dx = PixelOf(b.x) - PixelOf(a.x);
    const int64_t dy = PixelOf(b.y) - PixelOf(a.y);
    const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    pixels = static_cast<LONG>(n);
    // Both ends fall in one pixel: there is nothing to draw, the style doesn't advance, and
    // RoundDiv is spared a zero denominator.
    if (n == 0)
        return {};
    const Axis xs{PixelOf(a.x), dx, n};
    const Axis ys{PixelOf(a.y), dy, n};
    std::vector<RUN> runs;
    for (const RECTL& r : clip) {
        const RUN across = AxisInterval(xs, n, r.left, r.right);
        const RUN down = AxisInterval(ys, n, r.top, r.bottom);
        // Both coordinates are monotonic along the line, so the pixels inside a rectangle are one
        // interval: the overlap of the two axis intervals.
        const RUN both{std::max(across.iStart, down.iStart), std::min(across.iStop, down.iStop)};
        if (both.iStart <= both.iStop)
            runs.push_back(both);
    }
    return Merged(std::move(runs));
}

void Path::StartClipLines(std::span<const RECTL> clip, LONG styleStart)
{
    clipLines_.clear();
    nextLine_ = 0;
    nextRun_ = 0;
    const std::unique_ptr<Path> flat = Flattened();
    LONG style = styleStart;
    ForEachLine(*flat, [&](POINTFIX a, POINTFIX b) {
        LONG pixels = 0;
        std::vector<RUN> runs = VisibleRuns(a, b, clip, pixels);
        // The record holds the style position at the line's first pixel, so the advance comes
        // after it. Clipped pixels count too: from 3, lines of 5 and 4 pixels are stored with 3
        // and 8. A line with no visible run is still recorded.
        clipLines_.push_back({a, b, style, std::move(runs)});
        style += pixels;
    });
}

bool Path::NextClipLine(BYTE* out, ULONG room)
{
    // room must cover the fixed part of CLIPLINE, or this unsigned subtraction wraps;
    // PATHOBJ_bEnumClipLines checks it.
    const size_t runRoom = (room - offsetof(CLIPLINE, arun)) / sizeof(RUN);
    if (nextLine_ >= clipLines_.size()) {
        std::memset(out, 0, offsetof(CLIPLINE, arun));
        return false;
    }
    const ClipLineRecord& line = clipLines_[nextLine_];
    // A line with more runs than fit is continued by the next call with the same end points and
    // style: 5 runs with room for 2 come out as 2, 2 and 1.
    const size_t count = std::min(runRoom, line.runs.size() - nextRun_);
    const ULONG c = static_cast<ULONG>(count);
    std::memcpy(out + offsetof(CLIPLINE, ptfxA), &line.a, sizeof(POINTFIX));
    std::memcpy(out + offsetof(CLIPLINE, ptfxB), &line.b, sizeof(POINTFIX));
    std::memcpy(out + offsetof(CLIPLINE, lStyleState), &line.styleState, sizeof(LONG));
    std::memcpy(out + offsetof(CLIPLINE, c), &c, sizeof(ULONG));
    if (count > 0)
        std::memcpy(out + offsetof(CLIPLINE, arun), line.runs.data() + nextRun_, count * sizeof(RUN));
    nextRun_ += count;
    if (nextRun_ >= line.runs.size()) {
        ++nextLine_;
        nextRun_ = 0;
    }
    // The last record is delivered together with false, so a caller must use the buffer before it
    // tests the result.
    return nextLine_ < clipLines_.size();
}

} // namespace qx::gdi

namespace {

using qx::gdi::Clip;
using qx::gdi::Surface;

constexpr RECTL kEverywhere{std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::min(),
                            std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::max()};

// The rectangles that clip the lines: the clip's, within the surface.
std::vector<RECTL> ClipLineRectangles(CLIPOBJ* pco, SURFOBJ* pso)
{
    Surface* surface = Surface::Find(pso);
    const RECTL limit = surface ? surface->Bounds() : kEverywhere;
    if (!pco || pco->iDComplexity == DC_TRIVIAL)
        return {limit};
    std::vector<RECTL> rects;
    if (pco->iDComplexity == DC_RECT) {
        rects.push_back(qx::gdi::Intersect(pco->rclBounds, limit));
    } else if (Clip* clip = Clip::Find(pco)) {
        for (const RECTL& r : clip->Rectangles())
            rects.push_back(qx::gdi::Intersect(r, limit));
    }
    // An intersection with the surface may leave nothing; such rectangles hold no pixels and are
    // dropped before the lines are walked.
    std::erase_if(rects, qx::gdi::IsEmpty);
    return rects;
}

} // namespace

extern "C" void PATHOBJ_vEnumStartClipLines(PATHOBJ* ppo, CLIPOBJ* pco, SURFOBJ* pso, LINEATTRS* pla)
{
    qx::gdi::Path* path = qx::gdi::Path::Find(ppo);
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    qx::CatchToLastError<bool>(false, [&] {
        // Without line attributes the style starts at 0; otherwise the integer member of the union
        // is read, as the position is counted in whole pixels.
        path->StartClipLines(ClipLineRectangles(pco, pso), pla ? pla->elStyleState.l : 0);
        return true;
    });
}

extern "C" BOOL PATHOBJ_bEnumClipLines(PATHOBJ* ppo, ULONG cb, CLIPLINE* pcl)
{
    qx::gdi::Path* path = qx::gdi::Path::Find(ppo);
    // The size test also protects the subtraction in NextClipLine.
    if (!path || !pcl || cb < sizeof(CLIPLINE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return path->NextClipLine(reinterpret_cast<BYTE*>(pcl), cb) ? TRUE : FALSE;
}

#pragma once
// From the graphics engine's geometry to the 16-bit drawing interface: clamping, 28.4
// rounding, segments pressed into the 16-bit box, clip rectangles one at a time, flattened
// paths as runs of points, and line styles.
#include <optional>
#include <vector>

#include "ddi/draw/records.h"
#include "render/rpl_format.h"

namespace ddi::draw {

SHORT DDIClamp16(int64_t value);
LONG DDIFixToInt(LONG fix);

// 2 to 4 points: the segment p-q with its parts outside the 16-bit box pressed onto it.
int DDIClipSegment16(Point32 p, Point32 q, KVPOINT (&out)[4]);

// Rectangle `index` of the clip record, clamped; none past its total.
std::optional<KVRECT> DDIClipRect(const ClipRecord* clip, DWORD index);

// Calls `draw` once per clip rectangle (once with none when there is no clip record), the
// draw mode restored before each call, since a drawing call may change it.
template <class Draw>
void PerClipRect(const ClipRecord* clip, DRAWMODE& mode, Draw draw)
{
    const DRAWMODE saved = mode;
    if (clip == nullptr) {
        draw(static_cast<KVRECT*>(nullptr));
        return;
    }
    for (DWORD i = 0; i < clip->total; ++i) {
        std::optional<KVRECT> rect = DDIClipRect(clip, i);
        if (!rect)
            break;
        mode = saved;
        draw(&*rect);
    }
}

struct PointRuns {
    std::vector<KVPOINT> points;
    std::vector<DWORD> lengths; // points per run
};

// The path's line records as runs of connected points.
PointRuns DDIFlattenPath(const PathRecord& path, bool fill);

// The pen style from the line attributes: entries five times the style values, an odd
// pattern doubled, a leading gap as a zero entry at each end. Empty without style values.
std::vector<BYTE> DDIBuildPenStyle(const LineAttrs* attrs);

// Rop2 from the low byte of the mix; bkMode transparent when the background does nothing.
void DDIMixToDrawMode(DWORD mix, DRAWMODE& mode);

} // namespace ddi::draw

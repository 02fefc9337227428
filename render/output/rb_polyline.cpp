// Lines of the page buffer: horizontal and vertical pieces as plain line ops cut per band,
// slanted lines (and every line of a target bitmap) as ready-made segments cut at band
// edges, so that each band draws its own pixels of the whole line.
#include <algorithm>
#include <cstdlib>

#include "render/buffer/render_buffer.h"
#include "render/output/rb_clip_line.h"
#include "render/output/rb_output.h"
#include "render/rpl_playback.h"

namespace qx::render {
namespace {

// Draws a polyline one pair of points at a time: each line is clipped, cut where it crosses band
// borders and drawn piece by piece. RBPolyline sends slanted and ready-made lines to ReadyMade and
// the rest to Plain; both walk the bands from one end to the other and call Prepare before each
// piece. The style position passes through by reference, so a dash pattern runs on across cuts and
// corners.
int Length(int dx, int dy)
{
    return std::max(std::abs(dx), std::abs(dy));
}

// The band height must not be 0, and a negative row would wrap to a large WORD. With a height of
// 64, row 130 lies in band 2.
WORD BandOf(const RenderBuffer& buffer, int row)
{
    return static_cast<WORD>(static_cast<WORD>(row) / buffer.Page().wBandHeight);
}

void Prepare(RBBand& band, const RBDrawState& state, bool styled, WORD& position, int length)
{
    state.Colours(band, true);
    if (styled) {
        // The band gets the position at which this piece starts; only then does it move on,
        // wrapping at 65536.
        band.SetStyleState(position);
        position = static_cast<WORD>(position + length);
    }
    band.SetRopBrush(state.rop3, 0);
    band.SetLineStyle(state.penKind, state.userStyle);
}

void ReadyMade(SHORT x0, SHORT y0, SHORT x1, SHORT y1, const RBDrawState& state, bool styled, WORD& position)
{
    RELineSegment line;
    RESetupLine(x0, y0, x1, y1, line, state.penKind);
    RenderBuffer& buffer = *state.buffer;
    const int from = BandOf(buffer, line.y1);
    const int to = BandOf(buffer, line.y2);
    const int step = to < from ? -1 : 1;
    for (int b = from;; b += step) {
        if (RBBand* band = buffer.GetBand(static_cast<WORD>(b)); band != nullptr) {
            RELineSegment piece;
            const int more = RBSplitLineAtBand(band->FirstRow(), band->LastRow(), line, piece);
            Prepare(*band, state, styled, position, Length(piece.x2 - piece.x1, piece.y2 - piece.y1));
            band->DrawLineSegment(piece);
            if (!more)
                return;
        }
        if (b == to)
            return;
    }
}

void Plain(SHORT x0, SHORT y0, SHORT x1, SHORT y1, const RBDrawState& state, bool styled, WORD& position)
{
    RenderBuffer& buffer = *state.buffer;
    const int from = BandOf(buffer, y0);
    const int to = BandOf(buffer, y1);
    const int step = to < from ? -1 : 1;
    for (int b = from;; b += step) {
        if (RBBand* band = buffer.GetBand(static_cast<WORD>(b)); band != nullptr) {
            SHORT px0 = x0, py0 = y0, px1 = x1, py1 = y1;
            // The bottom of a KVRECT is exclusive, hence the + 1. Clipping changes copies, so the
            // next band starts from the full line again.
            const KVRECT rows{state.clip.left, static_cast<SHORT>(band->FirstRow()), state.clip.right,
                              static_cast<SHORT>(band->LastRow() + 1)};
            // A horizontal line stays within one band and needs no cut. A nonzero clip result
            // means nothing is left here.
            if (from == to || !RBClipLine(px0, py0, px1, py1, rows)) {
                Prepare(*band, state, styled, position, Length(px1 - px0, py1 - py0));
                band->LineTo(px0, py0, px1, py1);
            }
        }
        if (b == to)
            return;
    }
}

} // namespace

int RBPolyline(std::span<const KVPOINT> points, const RBDrawState& state)
{
    const int passes = state.thicken ? 2 : 1;
    const bool styled = state.penKind != 0 || state.userStyle != nullptr;
    WORD position = 0;
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const WORD start = position;
        WORD after = start;
        for (int pass = 0; pass < passes; ++pass) {
            // Both passes start at the same style position, so the dashes of the second copy line
            // up with the first; only pass 0 advances the position for the next line.
            WORD passPosition = start;
            SHORT x0 = points[k].x, y0 = points[k].y, x1 = points[k + 1].x, y1 = points[k + 1].y;
            if (pass == 1) {
                // The second copy moves one pixel across the main direction: (0,0)-(10,3) is
                // repeated as (0,1)-(10,4), while a steep line moves in x.
                if (std::abs(x1 - x0) < std::abs(y1 - y0)) {
                    ++x0;
                    ++x1;
                } else {
                    ++y0;
                    ++y1;
                }
            }
            if (RBClipLine(x0, y0, x1, y1, state.clip) || (x0 == x1 && y0 == y1))
                continue;
            if (state.readyMade || (x0 != x1 && y0 != y1))
                ReadyMade(x0, y0, x1, y1, state, styled, passPosition);
            else
                Plain(x0, y0, x1, y1, state, styled, passPosition);
            if (pass == 0)
                after = passPosition;
        }
        position = after;
    }
    return 1;
}

} // namespace qx::render

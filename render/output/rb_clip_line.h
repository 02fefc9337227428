#pragma once
// Line clipping and the cutting of a ready-made line segment at band edges.
#include "render/rpl_format.h"

struct RELineSegment;

namespace qx::render {

// Clips the line in place; non-zero when nothing of it is left. The bounds follow the
// direction: a line's end point is not drawn, so it may lie one past the edge it runs to.
int RBClipLine(SHORT& x0, SHORT& y0, SHORT& x1, SHORT& y1, const KVRECT& clip);

// Cuts from `line` the pixels that lie in rows first..last from its start: they go to
// `piece`, and `line` keeps the rest. 1 when the line goes on beyond the band, 0 when it
// ends inside it.
int RBSplitLineAtBand(WORD firstRow, WORD lastRow, RELineSegment& line, RELineSegment& piece);

// (a × b ± |c| / 2) / c in 32 bits, rounding half away from zero.
int32_t RBMulDivRound32(int32_t a, int32_t b, int32_t c);

} // namespace qx::render

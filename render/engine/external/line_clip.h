#pragma once
// Cutting a run-slice segment to a band's rows for the external renderer's line entry.
#include <cstdint>

#include "render/rpl_playback.h"

namespace qx::render {

// Cuts `segment` to its pixels in page rows [top, bottom), keeping the run state it has there,
// and makes its rows relative to `top`. The walk follows the renderer's run rule (a run is long
// when the error term is above 0), so the renderer draws a cut line with the pixels it would
// give the whole line. Returns 1 when the line left the band rows, else 0; with no pixel inside
// every count is 0.
int RELineClipRows(int32_t top, int32_t bottom, RELineSegment& segment);

}  // namespace qx::render

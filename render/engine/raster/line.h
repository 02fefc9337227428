#pragma once
// Lines as run-slice segments (set up by RESetupLine): the walk run by run, and one pixel
// plotter per band format that applies pen colour, ROP3, dashes and band clipping.
#include <cstdint>

#include "render/engine/raster/fill_rect.h"

#include "render/engine/render_engine.h"

namespace qx::render {

int32_t REDrawLine(RenderEngine* e);

void REPlotLineMono(RenderEngine* e, PlotPosition& at, DashState& dash, int32_t count, uint32_t scale);
void REPlotLinePlanar(RenderEngine* e, PlotPosition& at, DashState& dash, int32_t count, uint32_t scale);
void REPlotLineIndex8(RenderEngine* e, PlotPosition& at, DashState& dash, int32_t count, uint32_t scale);
void REPlotLineRgb24(RenderEngine* e, PlotPosition& at, DashState& dash, int32_t count, uint32_t scale);

// The dash pattern in force: the user style or the pen style's table; `period` unscaled.
struct DashPattern {
  const uint32_t* dashes;
  uint16_t count;
  uint32_t period;
};
DashPattern DashPatternOf(const RenderEngine& e, uint8_t penStyle);
// Whether a pixel counted now falls in a drawn dash; moves the dash state on by one pixel.
bool NextDashPixel(DashState& dash, uint32_t scale);

// Walks `count` pixels along the segment's step, calling `pixel` (x, y, drawn) for those inside
// the band bitmap that are drawn: the foreground for drawn dashes, the background for skipped
// dashes in opaque mode. Pixels outside the band still count for the dash.
template <typename Pixel>
inline void WalkLine(RenderEngine* e, PlotPosition& at, DashState& dash, int32_t count, uint32_t scale, Pixel pixel) {
  const RowRange rows = BandRows(*e);
  const int32_t width = e->target->bmWidth;
  const int32_t stepX = e->line->stepX, stepY = e->line->stepY;
  for (int32_t i = 0; i < count; ++i, at.x += stepX, at.y += stepY) {
    const bool drawn = NextDashPixel(dash, scale);
    if (!drawn && e->backgroundMode != 2) continue;
    if (at.y < rows.top || at.y >= rows.bottom || at.x < 0 || at.x >= width) continue;
    pixel(at.x, at.y, drawn);
  }
}

}  // namespace qx::render

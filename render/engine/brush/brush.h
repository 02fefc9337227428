#pragma once
// Brushes in band pixels: threshold matrices, hatch masters, the per-format realisers and the
// cache of realised brushes, most recently used first.
#include <array>
#include <cstdint>

#include "render/engine/render_engine.h"

namespace qx::render {

using ThresholdMatrix = std::array<uint8_t, 64>;
extern const ThresholdMatrix kDitherMode0;
extern const ThresholdMatrix kDitherMode1;
extern const std::array<ThresholdMatrix, 3> kDitherPlanar;

// Bit (row, column) of hatch master `index` (0-5), each 64 × 64.
bool HatchMasterBit(uint32_t index, uint32_t row, uint32_t column);

// Palette index of a colour in the 8-bit palettised format; kind 0 exact, non-zero nearest.
uint8_t REPaletteIndex(RenderEngine* e, uint32_t colour, uint8_t kind);
// index(c) of the drawing routines: the palette index, or the red byte without a palette.
uint8_t IndexOf(RenderEngine* e, uint32_t colour);

int32_t RESelectBrush(RenderEngine* e);
int32_t RERealizeBrushMono(RenderEngine* e);
int32_t RERealizeBrushPlanar(RenderEngine* e);
int32_t RERealizeBrushIndex8(RenderEngine* e);
int32_t RERealizeBrushRgb24(RenderEngine* e);

// Sets up the cache for the engine's pattern and mask sizes; false when one entry cannot fit.
bool InitBrushCache(RenderEngine* e);

}  // namespace qx::render

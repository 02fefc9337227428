#pragma once
// Glyph runs, mask blits in the foreground colour, and integer-magnified bitmap blits.
#include <cstdint>

#include "render/engine/render_engine.h"

namespace qx::render {

int32_t REDrawGlyphs(RenderEngine* e, uint8_t op);
// The glyph ops 96-103 with each clipped glyph handed to `draw`; -16 when the record ends first.
int32_t PlayGlyphOps(RenderEngine* e, uint8_t op, BltMaskFn draw);

void REBltMaskMono(RenderEngine* e, const PlotPosition& at, const uint8_t* mask, uint8_t bitOffset,
                   uint32_t bytesPerRow, int32_t width, int32_t height);
void REBltMaskPlanar(RenderEngine* e, const PlotPosition& at, const uint8_t* mask, uint8_t bitOffset,
                     uint32_t bytesPerRow, int32_t width, int32_t height);
void REBltMaskIndex8(RenderEngine* e, const PlotPosition& at, const uint8_t* mask, uint8_t bitOffset,
                     uint32_t bytesPerRow, int32_t width, int32_t height);
void REBltMaskRgb24(RenderEngine* e, const PlotPosition& at, const uint8_t* mask, uint8_t bitOffset,
                    uint32_t bytesPerRow, int32_t width, int32_t height);

int32_t REBltBitmapScaled(RenderEngine* e, uint16_t factor);
// Enlarges `rows` source rows from `firstRow` of `kept` by `factor` into `enlarged`.
void REScaleBitmapRows(const BitmapView& kept, BitmapView& enlarged, uint8_t* out, uint32_t firstRow,
                       uint32_t rows, uint32_t factor);

// Reads operands through the op pointer; false when the record ends first.
bool TakeOperands(RenderEngine* e, size_t bytes);

}  // namespace qx::render

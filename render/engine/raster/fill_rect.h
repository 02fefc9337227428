#pragma once
// Rectangle fills with the selected brush under the current ROP3, one routine per band format,
// and the row primitives they share with the other drawing routines.
#include <cstdint>

#include "render/engine/render_engine.h"

namespace qx::render {

// Edge masks of a span of `width` pixels from bit `start` of a byte row: the first-byte mask,
// the last-byte mask (0 when the span ends on a byte boundary or inside the first byte) and
// the pixels of the first byte. Returns the pixels between the first and the last byte.
uint32_t REBitSpanMasks(uint32_t start, uint32_t width, uint8_t* firstMask, uint8_t* lastMask,
                        uint32_t* firstCount);

// Per row and plane from page row `y`: first byte merged under its mask, `middle` bytes set,
// the last byte (when its mask is not 0) merged under its mask.
void REFillBitRows(const RenderEngine& e, int32_t y, int32_t rows, uint32_t byteStart, uint32_t middle,
                   uint8_t firstMask, uint8_t lastMask, uint8_t fill, int planes);
void REInvertBitRows(const RenderEngine& e, int32_t y, int32_t rows, uint32_t byteStart, uint32_t middle,
                     uint8_t firstMask, uint8_t lastMask, int planes);
void REFillByteRows(const RenderEngine& e, int32_t y, int32_t rows, uint32_t x, uint32_t width, uint8_t fill,
                    int planes);
void REInvertByteRows(const RenderEngine& e, int32_t y, int32_t rows, uint32_t x, uint32_t width, int planes);

int32_t REFillRectMono(RenderEngine* e, uint16_t width, uint16_t height);
int32_t REFillRectPlanar(RenderEngine* e, uint16_t width, uint16_t height);
int32_t REFillRectIndex8(RenderEngine* e, uint16_t width, uint16_t height);
int32_t REFillRectRgb24(RenderEngine* e, uint16_t width, uint16_t height);

// The part of a width × height rectangle at the current position that lies in the band
// bitmap; empty when nothing does.
struct ClippedRect {
  int32_t x0, x1, y0, y1;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};
ClippedRect ClipToBand(const RenderEngine& e, int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace qx::render

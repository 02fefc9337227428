/*
 * Plays glyph operations from the engine's operand stream and enlarges bitmaps by whole factors.
 * PlayGlyphOps decodes each entry, moves the current position, clips the glyph to the band and
 * hands what is left to a mask routine, which paints the foreground wherever a mask bit is set.
 * The mask routines share one pixel walk and differ in how they store the colour: one-bit formats
 * dither it, byte formats store it directly. Scaling works in chunks of rows and sends each
 * through the engine's own BltBitmap.
 */
#include "render/engine/raster/glyph.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/engine/raster/fill_rect.h"
#include "render/engine/image/image.h"

namespace qx::render {

// Only checks that the bytes are there; callers read them and advance op themselves.
bool TakeOperands(RenderEngine* e, size_t bytes) {
  return e->op != nullptr && static_cast<size_t>(e->opEnd - e->op) >= bytes;
}

namespace {

void DrawOneGlyph(RenderEngine* e, uint32_t index, BltMaskFn draw) {
  const auto glyph = GlyphOf(e->glyphSet, index);
  if (!glyph || draw == nullptr) return;
  int32_t x = e->x, y = e->y;
  int32_t width = glyph->width, height = glyph->height;
  uint32_t skipColumns = 0, skipRows = 0;
  // A glyph left of column 0 loses its first columns: x -3 and width 5 leave columns 3 and 4,
  // drawn at 0 and 1.
  if (x < 0) {
    skipColumns = static_cast<uint32_t>(-x);
    width += x;
    x = 0;
  }
  const RowRange rows = BandRows(*e);
  if (y < rows.top) {
    skipRows = static_cast<uint32_t>(rows.top - y);
    height -= rows.top - y;
    y = rows.top;
  }
  width = std::min(width, std::min<int32_t>(e->bandRight, e->target->bmWidth) - x);
  height = std::min(height, rows.bottom - y);
  // Clipping may have used up the whole glyph, so this test comes before a pointer into its bits
  // is formed.
  if (width <= 0 || height <= 0) return;
  const uint8_t* first = glyph->bits + static_cast<size_t>(skipRows) * glyph->bytesPerRow + skipColumns / 8;
  draw(e, PlotPosition{x, y}, first, static_cast<uint8_t>(skipColumns % 8), glyph->bytesPerRow, width, height);
}

// One entry: deltas for ops 98 and 99 (and run entries), then an 8-bit or 16-bit glyph index.
bool DrawEntry(RenderEngine* e, uint8_t op, BltMaskFn draw) {
  const bool deltas = op == 98 || op == 99;
  const bool narrow = op == 96 || op == 98;
  // This gives 1 byte for op 96, 3 for op 98, 4 for op 99 and 2 for other ops, which carry a
  // 16-bit index alone.
  const size_t need = (deltas ? 2 : 0) + (narrow ? 1 : 2);
  // The whole entry is checked before any of it is used, so a short record leaves the position and
  // op unchanged.
  if (!TakeOperands(e, need)) return false;
  if (deltas) {
    // Deltas are signed bytes, vertical first, added to the previous position; the glyph's width
    // does not advance it.
    e->y = static_cast<int16_t>(e->y + static_cast<int8_t>(e->op[0]));
    e->x = static_cast<int16_t>(e->x + static_cast<int8_t>(e->op[1]));
    e->op += 2;
  }
  const uint32_t index = narrow ? e->op[0] : ReadU16(e->op);
  e->op += narrow ? 1 : 2;
  // An unknown index draws nothing but still counts as success, so a run goes on past it.
  DrawOneGlyph(e, index, draw);
  return true;
}

}  // namespace

int32_t PlayGlyphOps(RenderEngine* e, uint8_t op, BltMaskFn draw) {
  if (op != 100) return DrawEntry(e, op, draw) ? kREOk : kREFault;
  if (!TakeOperands(e, 1)) return kREFault;
  const uint32_t count = *e->op++;
  // Run entries have the layout of op 98. If the record ends early, glyphs before the cut stay
  // drawn.
  for (uint32_t i = 0; i < count; ++i) {
    if (!DrawEntry(e, 98, draw)) return kREFault;
  }
  return kREOk;
}

int32_t REDrawGlyphs(RenderEngine* e, uint8_t op) { return PlayGlyphOps(e, op, e->BltMask); }

namespace {

// Checks no bounds, so the rectangle must already be clipped. The callback gets the band's row
// pointer together with the page row, which keeps dithering aligned from one band to the next.
template <typename Pixel>
void ForEachMaskPixel(RenderEngine* e, const PlotPosition& at, const uint8_t* mask, uint8_t offset,
                      uint32_t bytesPerRow, int32_t width, int32_t height, Pixel pixel) {
  for (int32_t r = 0; r < height; ++r, mask += bytesPerRow) {
    uint8_t* row = BandRow(*e, at.y + r);
    for (int32_t i = 0; i < width; ++i) {
      const uint32_t bit = offset + static_cast<uint32_t>(i);
      if ((mask[bit / 8] >> (7 - bit % 8)) & 1) pixel(row, at.x + i, at.y + r);
    }
  }
}

inline void SetBit(uint8_t* byte, int32_t x, bool light) {
  const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
  *byte = light ? static_cast<uint8_t>(*byte | bit) : static_cast<uint8_t>(*byte & ~bit);
}

// Dithered level against the undisplaced matrix position.
inline bool MaskLight(const RenderEngine& e, uint8_t level, int matrix, int32_t x, int32_t y) {
  // The extremes skip the matrix; by the comparison below, a threshold of 0 would light even level
  // 0.
  if (level == 0) return false;
  if (level == 255) return true;
  return level >= Threshold(e, matrix, x, y);
}

}  // namespace

void REBltMaskMono(RenderEngine* e, const PlotPosition& at, const uint8_t* mask, uint8_t bitOffset,
                   uint32_t bytesPerRow, int32_t width, int32_t height) {
  const uint8_t level = e->foregroundPixel;
  ForEachMaskPixel(e, at, mask, bitOffset, bytesPerRow, width, height, [&](uint8_t* row, int32_t x, int32_t y) {
    SetBit(row + x / 8, x, MaskLight(*e, level, 1, x, y));
  });
}

void REBltMaskPlanar(RenderEngine* e, const PlotPosition& at, const uint8_t* mask, uint8_t bitOffset,
                     uint32_t bytesPerRow, int32_t width, int32_t height) {
  const uint32_t colour = e->foreground;
  const bool grey = IsGrey(colour);
  const uint32_t planeBytes = e->target->bmWidthBytes;
  ForEachMaskPixel(e, at, mask, bitOffset, bytesPerRow, width, height, [&](uint8_t* row, int32_t x, int32_t y) {
    for (int k = 0; k < 3; ++k) {
      SetBit(row + k * planeBytes + x / 8, x, MaskLight(*e, Component(colour, k), PlanarMatrix(k, grey), x, y));
    }
  });
}

void REBltMaskIndex8(RenderEngine* e, const PlotPosition& at, const uint8_t* mask, uint8_t bitOffset,
                     uint32_t bytesPerRow, int32_t width, int32_t height) {
  const uint8_t value = e->foregroundPixel;
  ForEachMaskPixel(e, at, mask, bitOffset, bytesPerRow, width, height,
                   [&](uint8_t* row, int32_t x, int32_t) { row[x] = value; });
}

void REBltMaskRgb24(RenderEngine* e, const PlotPosition& at, const uint8_t* mask, uint8_t bitOffset,
                    uint32_t bytesPerRow, int32_t width, int32_t height) {
  const uint32_t colour = e->foreground;
  const uint32_t planeBytes = e->target->bmWidthBytes;
  ForEachMaskPixel(e, at, mask, bitOffset, bytesPerRow, width, height, [&](uint8_t* row, int32_t x, int32_t) {
    for (int k = 0; k < 3; ++k) row[k * planeBytes + x] = Component(colour, k);
  });
}

void REScaleBitmapRows(const BitmapView& kept, BitmapView& enlarged, uint8_t* out, uint32_t firstRow, uint32_t rows,
                       uint32_t factor) {
  enlarged.bits = out;
  // A chunk of three rows or fewer is replicated even when its layout was prepared for the
  // smoother. That works because the loop takes the first pixel and the stride from enlarged.
  if (factor == 2 && kept.planes == 1 && kept.bitsPerPixel == 1 && kept.width > 8 && rows > 3) {
    REScale2xSmooth(kept, enlarged, false, firstRow, rows);
    return;
  }
  const uint32_t newStride = enlarged.RowStride();
  for (uint32_t r = 0; r < rows; ++r) {
    const uint8_t* src = kept.bits + static_cast<size_t>(firstRow + r) * kept.RowStride();
    uint8_t* dst = out + static_cast<size_t>(r) * factor * newStride;
    // The buffer is reused between chunks and the one-bit path only sets bits, so old content must
    // be cleared.
    std::memset(dst, 0, newStride);
    for (uint32_t p = 0; p < kept.width; ++p) {
      for (uint32_t k = 0; k < kept.planes; ++k) {
        if (kept.bitsPerPixel == 1) {
          const uint32_t bit = kept.firstPixel + p;
          if (!((src[bit / 8] >> (7 - bit % 8)) & 1)) continue;
          for (uint32_t a = 0; a < factor; ++a) {
            // Addressed bit by bit because copies may cross a byte: with first pixel 0 and factor
            // 3, pixel 5 becomes bits 15 to 17.
            const uint32_t to = enlarged.firstPixel + p * factor + a;
            dst[to / 8] |= static_cast<uint8_t>(0x80 >> (to % 8));
          }
        } else {
          std::memset(dst + k * enlarged.bytesPerRow + p * factor, src[k * kept.bytesPerRow + kept.firstPixel + p],
                      factor);
        }
      }
    }
    for (uint32_t a = 1; a < factor; ++a) std::memcpy(dst + a * newStride, dst, newStride);
  }
}

int32_t REBltBitmapScaled(RenderEngine* e, uint16_t factor) {
  if (!e->hasBitmap) return kREUnsupported;
  const BitmapView kept = e->bitmap;
  const bool mono = kept.planes == 1 && kept.bitsPerPixel == 1;
  if (!mono && !(kept.planes == 3 && kept.bitsPerPixel == 8)) return kREUnsupported;
  if (factor == 0 || kept.height == 0 || kept.width == 0) return kREOk;
  const uint64_t newWidth = static_cast<uint64_t>(kept.width) * factor;
  if (newWidth > 0xFFFF) return kREUnsupported;
  BitmapView enlarged = kept;
  enlarged.width = static_cast<uint16_t>(newWidth);
  enlarged.bytesPerRow = static_cast<uint32_t>((kept.bitsPerPixel * newWidth + 7) / 8);
  enlarged.firstPixel = 0;
  if (factor == 2 && mono && kept.width > 8) {
    // The smoother doubles whole stored rows, the bits before the first pixel included.
    enlarged.bytesPerRow = 2 * kept.bytesPerRow;
    enlarged.firstPixel = static_cast<uint8_t>(2 * kept.firstPixel);
  }
  const uint64_t total = static_cast<uint64_t>(enlarged.RowStride()) * factor * kept.height;
  uint32_t chunkRows = kept.height;
  // Keeps a chunk's output below 64 KB unless a single source row needs more: 300000 bytes over
  // 100 rows give 100 / (4 + 1) = 20 rows, or 60000 bytes. The minimum of 1 matters because a step
  // of 0 would never end the loop.
  if (total > 65535) chunkRows = std::max<uint32_t>(1, kept.height / static_cast<uint32_t>(total / 65536 + 1));
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(static_cast<size_t>(enlarged.RowStride()) * chunkRows * factor);
  } catch (const std::bad_alloc&) {
    return kREMemory;
  }
  const int16_t savedY = e->y;
  int32_t status = kREOk;
  for (uint32_t row = 0; row < kept.height; row += chunkRows) {
    const uint32_t rows = std::min<uint32_t>(chunkRows, kept.height - row);
    enlarged.height = static_cast<uint16_t>(std::min<uint32_t>(rows * factor, 0xFFFF));
    REScaleBitmapRows(kept, enlarged, buffer.data(), row, rows, factor);
    e->bitmap = enlarged;
    // A failing chunk does not stop the rest; status is zero only if each blit returned zero.
    status |= e->BltBitmap(e);
    e->y = static_cast<int16_t>(e->y + rows * factor);
  }
  // The engine's view points into the local buffer, so it must be put back before that buffer is
  // freed.
  e->bitmap = kept;
  e->y = savedY;
  return status;
}

}  // namespace qx::render

/*
 * Fills a rectangle at the engine's current position, clipped to the band, with black, white,
 * inversion or the selected brush, as the ROP3 code asks. The four entry points share one
 * template, which settles constant codes through the row primitives and hands codes that need a
 * pattern to a brush loop. The planes of a band row follow one another, bmWidthBytes apart.
 * One-bit spans are split into a masked first byte, whole middle bytes and a masked last byte, so
 * neighbouring pixels keep their values.
 */
#include "render/engine/raster/fill_rect.h"

#include <algorithm>

#include "render/engine/brush/brush.h"
#include "render/engine/raster/rop3.h"

namespace qx::render {

// Bit 7 is the leftmost pixel. Start 3 and width 10 give end 5, masks 0x1F and 0xF8, 5 pixels in
// the first byte and a return of 0. The return is a multiple of 8, so callers can divide it into
// whole bytes.
uint32_t REBitSpanMasks(uint32_t start, uint32_t width, uint8_t* firstMask, uint8_t* lastMask,
                        uint32_t* firstCount) {
  start %= 8;
  const uint32_t end = (start + width) % 8;
  uint8_t first = static_cast<uint8_t>(0xFF >> start);
  uint8_t last = end == 0 ? 0 : static_cast<uint8_t>(0xFF << (8 - end));
  uint32_t inFirst = 8 - start;
  // The span ends inside its first byte, so both edges fold into one mask: start 3 and width 2
  // give 0x1F & 0xF8 = 0x18. A zero last mask then keeps callers off the next byte.
  if (width < 8 - start) {
    first &= last;
    last = 0;
    inFirst = width;
  }
  *firstMask = first;
  *lastMask = last;
  if (firstCount != nullptr) *firstCount = inFirst;
  const uint32_t inLast = last == 0 ? 0 : end;
  return width - inFirst - inLast;
}

namespace {

inline uint8_t Merge(uint8_t value, uint8_t old, uint8_t mask) {
  return static_cast<uint8_t>((value & mask) | (old & ~mask));
}

// The span's bytes in a 1-bit row: where it starts, its masks and its whole middle bytes.
struct BitSpan {
  uint32_t byteStart;
  uint8_t first, last;
  uint32_t middle;  // whole bytes
  uint32_t Bytes() const { return 1 + middle + (last != 0 ? 1 : 0); }
};
// Needs 0 <= x0 < x1, with x1 exclusive; the casts to unsigned would turn a negative column into a
// huge offset.
BitSpan BitSpanOf(int32_t x0, int32_t x1) {
  BitSpan s{static_cast<uint32_t>(x0) / 8, 0, 0, 0};
  s.middle = REBitSpanMasks(static_cast<uint32_t>(x0), static_cast<uint32_t>(x1 - x0), &s.first, &s.last, nullptr) / 8;
  return s;
}

}  // namespace

void REFillBitRows(const RenderEngine& e, int32_t y, int32_t rows, uint32_t byteStart, uint32_t middle,
                   uint8_t firstMask, uint8_t lastMask, uint8_t fill, int planes) {
  const uint32_t planeBytes = e.target->bmWidthBytes;
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* row = BandRow(e, y + r) + byteStart;
    for (int k = 0; k < planes; ++k, row += planeBytes) {
      row[0] = Merge(fill, row[0], firstMask);
      std::fill_n(row + 1, middle, fill);
      // With a zero mask the byte at this offset lies outside the span, perhaps beyond the row,
      // and must not be touched.
      if (lastMask != 0) row[1 + middle] = Merge(fill, row[1 + middle], lastMask);
    }
  }
}

void REInvertBitRows(const RenderEngine& e, int32_t y, int32_t rows, uint32_t byteStart, uint32_t middle,
                     uint8_t firstMask, uint8_t lastMask, int planes) {
  const uint32_t planeBytes = e.target->bmWidthBytes;
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* row = BandRow(e, y + r) + byteStart;
    for (int k = 0; k < planes; ++k, row += planeBytes) {
      row[0] ^= firstMask;
      for (uint32_t i = 1; i <= middle; ++i) row[i] = static_cast<uint8_t>(~row[i]);
      if (lastMask != 0) row[1 + middle] ^= lastMask;
    }
  }
}

void REFillByteRows(const RenderEngine& e, int32_t y, int32_t rows, uint32_t x, uint32_t width, uint8_t fill,
                    int planes) {
  const uint32_t planeBytes = e.target->bmWidthBytes;
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* row = BandRow(e, y + r) + x;
    for (int k = 0; k < planes; ++k, row += planeBytes) std::fill_n(row, width, fill);
  }
}

void REInvertByteRows(const RenderEngine& e, int32_t y, int32_t rows, uint32_t x, uint32_t width, int planes) {
  const uint32_t planeBytes = e.target->bmWidthBytes;
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* row = BandRow(e, y + r) + x;
    for (int k = 0; k < planes; ++k, row += planeBytes) {
      for (uint32_t i = 0; i < width; ++i) row[i] = static_cast<uint8_t>(~row[i]);
    }
  }
}

namespace {

// Transparent mode paints a non-solid brush only where its mask is set.
bool MaskedFill(const RenderEngine& e) { return e.backgroundMode == 1 && e.hasBrush && e.brush.style != 0; }

// The pattern is anchored to the page, not to the rectangle: its row comes from y modulo the brush
// height and its starting byte q from x0 modulo the brush width, so adjacent fills join without a
// seam. Each pattern row holds one strip of g bytes per plane, while the mask has a single strip
// shared by the planes.
void BrushBitRows(const RenderEngine& e, const ClippedRect& r, int planes) {
  const BitSpan span = BitSpanOf(r.x0, r.x1);
  const uint32_t g = e.brushWidth / 8;
  const uint32_t q = static_cast<uint32_t>(r.x0 % e.brushWidth) / 8;
  const Rop3SpanOp spanOp = Rop3SpanOps[e.rop3];
  const Rop3ByteOp byteOp = Rop3ByteOps[e.rop3];
  const bool masked = MaskedFill(e);
  const uint32_t bytes = span.Bytes();
  const uint32_t planeBytes = e.target->bmWidthBytes;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const uint32_t patternRow = static_cast<uint32_t>(PositiveMod(y, e.brushHeight));
    uint8_t* row = BandRow(e, y) + span.byteStart;
    const uint8_t* patternPlanes = e.pattern + patternRow * planes * g;
    if (!masked) {
      for (int k = 0; k < planes; ++k) {
        uint8_t* d = row + k * planeBytes;
        // spanOp works on whole bytes, so both edge bytes are saved first and their bits outside
        // the span are put back afterwards. In a one-byte span both copies are the same byte and
        // span.last is 0, so only the first merge runs.
        const uint8_t firstOld = d[0];
        const uint8_t lastOld = d[bytes - 1];
        // The source is null because only codes that ignore it get this far. g - q is what remains
        // of the pattern strip from the starting byte to its end.
        spanOp(d, nullptr, patternPlanes + k * g + q, static_cast<uint16_t>(bytes), static_cast<uint16_t>(g - q),
               static_cast<uint16_t>(g));
        d[0] = Merge(d[0], firstOld, span.first);
        if (span.last != 0) d[bytes - 1] = Merge(d[bytes - 1], lastOld, span.last);
      }
      continue;
    }
    const uint8_t* maskRow = e.mask + patternRow * g;
    uint32_t at = q;
    for (uint32_t i = 0; i < bytes; ++i) {
      uint8_t m = maskRow[at];
      // Narrowing the brush mask by the edge masks lets one test for zero skip both pixels outside
      // the span and gaps in the brush.
      if (i == 0) m &= span.first;
      else if (i == bytes - 1 && span.last != 0) m &= span.last;
      if (m != 0) {
        for (int k = 0; k < planes; ++k) {
          uint8_t* d = row + k * planeBytes + i;
          const uint8_t value = static_cast<uint8_t>(byteOp(*d, 0, patternPlanes[k * g + at]));
          *d = m == 0xFF ? value : Merge(value, *d, m);
        }
      }
      if (++at == g) at = 0;
    }
  }
}

void BrushByteRows(const RenderEngine& e, const ClippedRect& r, int planes) {
  const uint32_t w = e.brushWidth;
  const uint32_t p = static_cast<uint32_t>(r.x0) % w;
  const uint32_t width = static_cast<uint32_t>(r.x1 - r.x0);
  const Rop3SpanOp spanOp = Rop3SpanOps[e.rop3];
  const Rop3ByteOp byteOp = Rop3ByteOps[e.rop3];
  const bool masked = MaskedFill(e);
  const uint32_t planeBytes = e.target->bmWidthBytes;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const uint32_t patternRow = static_cast<uint32_t>(PositiveMod(y, e.brushHeight));
    uint8_t* row = BandRow(e, y) + r.x0;
    const uint8_t* patternPlanes = e.pattern + patternRow * planes * w;
    if (!masked) {
      for (int k = 0; k < planes; ++k) {
        spanOp(row + k * planeBytes, nullptr, patternPlanes + k * w + p, static_cast<uint16_t>(width),
               static_cast<uint16_t>(w - p), static_cast<uint16_t>(w));
      }
      continue;
    }
    const uint8_t* maskRow = e.mask + patternRow * (w / 8);
    uint32_t j = p;
    for (uint32_t i = 0; i < width; ++i) {
      // Pixels are bytes here, but the brush mask still has one bit per pixel: pattern column 10
      // is in byte 1, shifted down by 5.
      if ((maskRow[j / 8] >> (7 - j % 8)) & 1) {
        for (int k = 0; k < planes; ++k) {
          uint8_t* d = row + k * planeBytes + i;
          *d = static_cast<uint8_t>(byteOp(*d, 0, patternPlanes[k * w + j]));
        }
      }
      if (++j == w) j = 0;
    }
  }
}

// A code that needs the source has none here and paints black.
uint8_t FillCode(uint8_t rop3) { return rop3::ReadsSource(rop3) ? 0x00 : rop3; }

template <bool kOneBit>
int32_t FillRect(RenderEngine* e, uint16_t width, uint16_t height, int planes) {
  if (width == 0) return kREOk;
  const ClippedRect r = ClipToBand(*e, e->x, e->y, width, height);
  if (r.Empty()) return kREOk;
  const uint8_t code = FillCode(e->rop3);
  const int32_t rows = r.y1 - r.y0;
  if (code == 0xAA) return kREOk;
  // These codes ignore the pattern, so they are settled before the pattern check and work without
  // a brush.
  if (code == 0x00 || code == 0xFF || code == 0x55) {
    uint8_t fill = code;
    // With a palette, black and white are entries to look up, not the bytes 0x00 and 0xFF.
    // Inversion is left out because it flips the stored bytes themselves.
    if (!kOneBit && code != 0x55 && e->mode == kModeIndex8 && e->palette != nullptr) {
      fill = REPaletteIndex(e, code == 0x00 ? 0x000000 : 0xFFFFFF, e->paletteKind);
    }
    if constexpr (kOneBit) {
      const BitSpan s = BitSpanOf(r.x0, r.x1);
      if (code == 0x55) REInvertBitRows(*e, r.y0, rows, s.byteStart, s.middle, s.first, s.last, planes);
      else REFillBitRows(*e, r.y0, rows, s.byteStart, s.middle, s.first, s.last, fill, planes);
    } else {
      const auto x0 = static_cast<uint32_t>(r.x0), w = static_cast<uint32_t>(r.x1 - r.x0);
      if (code == 0x55) REInvertByteRows(*e, r.y0, rows, x0, w, planes);
      else REFillByteRows(*e, r.y0, rows, x0, w, fill, planes);
    }
    return kREOk;
  }
  if (e->pattern == nullptr) return kREOk;
  // Here the code is the engine's own: only codes of pattern and destination reach the brush.
  if constexpr (kOneBit) BrushBitRows(*e, r, planes);
  else BrushByteRows(*e, r, planes);
  return kREOk;
}

}  // namespace

// The flag and the plane count must match the band's layout: three planes on a one-plane band
// would step bmWidthBytes into the rows that follow.
int32_t REFillRectMono(RenderEngine* e, uint16_t width, uint16_t height) { return FillRect<true>(e, width, height, 1); }
int32_t REFillRectPlanar(RenderEngine* e, uint16_t width, uint16_t height) { return FillRect<true>(e, width, height, 3); }
int32_t REFillRectIndex8(RenderEngine* e, uint16_t width, uint16_t height) { return FillRect<false>(e, width, height, 1); }
int32_t REFillRectRgb24(RenderEngine* e, uint16_t width, uint16_t height) { return FillRect<false>(e, width, height, 3); }

}  // namespace qx::render

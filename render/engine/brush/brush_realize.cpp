// Realisation samples each brush pixel as a colour and a paint bit, then writes the pattern in
// the band format: the 1-bit formats dither against the threshold matrices at the pixel's page
// position (dither origin + pattern pixel), the 8-bit formats take colours or indices.
#include <algorithm>
#include <cstring>
#include <vector>

#include "render/engine/brush/brush.h"

namespace qx::render {
namespace {

// Turns the engine's selected brush into band pixels and, except for solid brushes, a paint mask.
// Realize runs the steps in order: Sample fills a colour and a paint flag for each pattern pixel,
// the format's writer stores the colours in e->pattern, and WriteMask packs the flags. Each
// RERealizeBrush function differs just in its writer. The engine's brush size, dither origin and
// colours must be set beforehand, and pattern and mask must point to storage of matching size.
uint32_t Grid(uint32_t n) {
  // Picks the lowest of the bits 8, 16 and 32 that is set: 24 gives 8, 48 gives 16, 96 gives 32.
  if (n & 8) return 8;
  if (n & 16) return 16;
  if (n & 32) return 32;
  return 64;
}

// Every pattern pixel, row by row: its colour and whether the brush paints it.
struct Sampled {
  std::vector<uint32_t> colour;
  std::vector<uint8_t> paint;
  // False for solid brushes, whose mask memory is then left as it was.
  bool setMask = true;
  int greyRule = 0;  // 0: grey decided by `greyColour`; 1: per pixel
  uint32_t greyColour = 0;
  bool colourPattern = false;  // the palette format's mask then compares indices
};

void SampleHatch(const RenderEngine& e, uint32_t hatch, uint32_t colour, Sampled& out) {
  const uint32_t w = e.brushWidth, h = e.brushHeight;
  // A 96-pixel width gives 32 cells, each 3 pixels wide and stepping 2 master columns, so the
  // 64-column master spans the brush exactly once.
  const uint32_t gx = Grid(w), gy = Grid(h), cw = w / gx, ch = h / gy, sx = 64 / gx, sy = 64 / gy;
  if (hatch > 5) hatch = 4;
  uint32_t masterRow = sy * ((static_cast<uint32_t>(PositiveMod(e.ditherOriginY, h))) / ch);
  // Starts at the master column that belongs to the dither origin: at width 96 an origin of 7 lies
  // in cell 7 / 3 = 2, which is master column 4.
  const uint32_t columnStart = sx * ((static_cast<uint32_t>(PositiveMod(e.ditherOriginX, w))) / cw);
  for (uint32_t i = 0; i < h; ++i) {
    if (i != 0 && i % ch == 0) masterRow += sy;
    uint32_t masterColumn = columnStart;
    for (uint32_t j = 0; j < w; ++j) {
      if (j != 0 && j % cw == 0) masterColumn += sx;
      const bool set = HatchMasterBit(hatch, masterRow % 64, masterColumn % 64);
      out.colour[i * w + j] = set ? colour : e.background;
      // Gaps get the background colour in the pattern but stay unpainted in the mask.
      out.paint[i * w + j] = set;
    }
  }
  out.greyColour = colour;
}

int32_t SampleMonoPattern(const RenderEngine& e, const BitmapView& b, Sampled& out) {
  const uint32_t w = e.brushWidth, h = e.brushHeight;
  if (b.width == 0 || b.height == 0) return kREUnsupported;
  // Or-ing both sizes finds a grid that suits brush and bitmap. A 64-pixel brush with an 8-pixel
  // bitmap gives Grid(72) = 8, so each source pixel covers 8 brush pixels.
  const uint32_t gx = Grid(w | b.width), gy = Grid(h | b.height);
  const uint32_t cw = std::max(1u, w / gx), ch = std::max(1u, h / gy), tx = b.width / gx, ty = b.height / gy;
  const uint32_t ox = static_cast<uint32_t>(PositiveMod(e.ditherOriginX, w));
  uint32_t row = ty * (static_cast<uint32_t>(PositiveMod(e.ditherOriginY, h)) / ch) % b.height;
  for (uint32_t i = 0; i < h; ++i) {
    if (i != 0 && i % ch == 0) row = (row + ty) % b.height;
    const uint8_t* bits = b.bits + static_cast<size_t>(row) * b.RowStride();
    for (uint32_t j = 0; j < w; ++j) {
      const uint32_t column = (tx * (ox / cw + j / cw) + b.firstPixel) % b.width;
      const bool set = (bits[column / 8] >> (7 - column % 8)) & 1;
      out.colour[i * w + j] = set ? e.foreground : e.background;
      // Clear bits are painted too, in the background colour, so a 1-bit pattern is opaque.
      out.paint[i * w + j] = 1;
    }
  }
  out.greyColour = e.foreground;
  return kREOk;
}

int32_t SampleColourPattern(RenderEngine& e, const BitmapView& b, Sampled& out) {
  const uint32_t w = e.brushWidth, h = e.brushHeight;
  if (b.width == 0 || b.height == 0) return kREUnsupported;
  // Whole-number enlargement: an 8-pixel bitmap in a 64-pixel brush repeats each column 8 times. A
  // bitmap larger than the brush is not shrunk, only part of it is used.
  const uint32_t rx = std::max(1u, w / b.width), ry = std::max(1u, h / b.height);
  const uint32_t ox = static_cast<uint32_t>(PositiveMod(e.ditherOriginX, w));
  uint32_t row = (static_cast<uint32_t>(PositiveMod(e.ditherOriginY, h)) / ry) % b.height;
  for (uint32_t i = 0; i < h; ++i) {
    if (i != 0 && i % ry == 0) row = (row + 1) % b.height;
    const uint8_t* red = b.bits + static_cast<size_t>(row) * b.RowStride();
    for (uint32_t j = 0; j < w; ++j) {
      const uint32_t column = (ox / rx + b.firstPixel + j / rx) % b.width;
      // Each row holds its red, green and blue bytes one after the other, bytesPerRow apart.
      const uint32_t c = Rgb(red[column], red[b.bytesPerRow + column], red[2 * b.bytesPerRow + column]);
      out.colour[i * w + j] = c;
      // Pixels in the background colour are left unpainted; the top byte of both colours is
      // ignored.
      out.paint[i * w + j] = (c & 0xFFFFFF) != (e.background & 0xFFFFFF);
    }
  }
  out.greyRule = 1;
  out.colourPattern = true;
  return kREOk;
}

// Samples the engine's selected brush. A pattern bitmap that cannot be had, or one of another
// kind than 1-bit or three 8-bit planes, is refused.
int32_t Sample(RenderEngine& e, Sampled& out) {
  const size_t n = static_cast<size_t>(e.brushWidth) * e.brushHeight;
  out.colour.assign(n, 0);
  out.paint.assign(n, 1);
  const BrushView& brush = e.brush;
  switch (brush.style) {
    case 0:
      std::fill(out.colour.begin(), out.colour.end(), brush.value);
      out.setMask = false;
      out.greyColour = brush.value;
      return kREOk;
    case 2:
      SampleHatch(e, brush.hatch, brush.value, out);
      return kREOk;
    case 3: {
      const std::span<const uint8_t> record = PatternRecord(e);
      const auto bitmap = ParseBitmap(record);
      int32_t status = kREUnsupported;
      if (bitmap && bitmap->planes == 1 && bitmap->bitsPerPixel == 1) status = SampleMonoPattern(e, *bitmap, out);
      else if (bitmap && bitmap->planes == 3 && bitmap->bitsPerPixel == 8) status = SampleColourPattern(e, *bitmap, out);
      // Given back only after sampling, which still reads the bitmap, and also when the bitmap was
      // refused.
      ReleasePatternRecord(e, record);
      return status;
    }
    default:
      return kREUnsupported;
  }
}

void WriteMask(const RenderEngine& e, const std::vector<uint8_t>& paint) {
  const uint32_t w = e.brushWidth;
  std::memset(e.mask, 0, e.maskBytes);
  for (size_t p = 0; p < paint.size(); ++p) {
    // Brush widths must be multiples of 8 for p % 8 to be the bit within the row. At width 32,
    // pixel 42 is row 1, column 10: byte 5, bit 0x20.
    if (paint[p]) e.mask[(p / w) * (w / 8) + (p % w) / 8] |= static_cast<uint8_t>(0x80 >> (p % 8));
  }
}

// Bits of one 1-bit pattern plane: 1 (light) where the level reaches the threshold.
template <typename LevelOf>
void DitherPlane(const RenderEngine& e, uint8_t* plane, uint32_t rowStride, LevelOf level) {
  const uint32_t w = e.brushWidth, h = e.brushHeight;
  for (uint32_t i = 0; i < h; ++i) {
    uint8_t* row = plane + i * rowStride;
    // Clears just this plane's part of the row, as rowStride may span other planes that are
    // already written.
    std::memset(row, 0, w / 8);
    for (uint32_t j = 0; j < w; ++j) {
      const auto [value, matrix] = level(i * w + j);
      if (value >= Threshold(e, matrix, e.ditherOriginX + static_cast<int32_t>(j), e.ditherOriginY + static_cast<int32_t>(i))) {
        row[j / 8] |= static_cast<uint8_t>(0x80 >> (j % 8));
      }
    }
  }
}

struct LevelAndMatrix {
  uint8_t value;
  int matrix;
};

// The writer runs before WriteMask because it may still change the paint flags, as the 8-bit index
// format does. If sampling fails, neither pattern nor mask is written.
template <typename Writer>
int32_t Realize(RenderEngine* e, Writer write) {
  Sampled s;
  const int32_t status = Sample(*e, s);
  if (status != kREOk) return status;
  write(s);
  if (s.setMask) WriteMask(*e, s.paint);
  return kREOk;
}

}  // namespace

int32_t RERealizeBrushMono(RenderEngine* e) {
  return Realize(e, [e](const Sampled& s) {
    DitherPlane(*e, e->pattern, e->brushWidth / 8,
                [&](size_t p) { return LevelAndMatrix{GreyLevel(s.colour[p]), 1}; });
  });
}

int32_t RERealizeBrushPlanar(RenderEngine* e) {
  return Realize(e, [e](const Sampled& s) {
    const uint32_t g = e->brushWidth / 8;
    for (int k = 0; k < 3; ++k) {
      // The three planes alternate row by row: at width 32 they start at bytes 0, 4 and 8 of each
      // 12-byte row.
      DitherPlane(*e, e->pattern + k * g, 3 * g, [&](size_t p) {
        // Hatched and 1-bit brushes choose the matrix once, from their main colour, so background
        // pixels follow it too; colour patterns choose for each pixel.
        const bool grey = s.greyRule == 1 ? IsGrey(s.colour[p]) : IsGrey(s.greyColour);
        return LevelAndMatrix{Component(s.colour[p], k), PlanarMatrix(k, grey)};
      });
    }
  });
}

int32_t RERealizeBrushIndex8(RenderEngine* e) {
  return Realize(e, [e](Sampled& s) {
    for (size_t p = 0; p < s.colour.size(); ++p) e->pattern[p] = IndexOf(e, s.colour[p]);
    if (!s.colourPattern) return;
    // Different colours can share a palette index, so painting is decided again by comparing
    // indices with the background's.
    for (size_t p = 0; p < s.paint.size(); ++p) s.paint[p] = e->pattern[p] != e->backgroundPixel;
  });
}

int32_t RERealizeBrushRgb24(RenderEngine* e) {
  return Realize(e, [e](const Sampled& s) {
    const uint32_t w = e->brushWidth;
    for (size_t p = 0; p < s.colour.size(); ++p) {
      // Rows hold w reds, w greens, then w blues. At width 32, pixel 33 goes to bytes 97, 129 and
      // 161.
      uint8_t* row = e->pattern + (p / w) * 3 * w + p % w;
      for (int k = 0; k < 3; ++k) row[k * w] = Component(s.colour[p], k);
    }
  });
}

}  // namespace qx::render

// Every target pixel consumes one source pixel and one threshold entry in order, whether it
// changes or not, so masking and transparency never shift the picture.
#include "render/engine/raster/blit.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "render/engine/brush/brush.h"
#include "render/engine/raster/fill_rect.h"
#include "render/engine/raster/rop3.h"

namespace qx::render {
namespace {

enum class Path { kCopy, kSourceOnly, kBrush };

Path PathOf(const RenderEngine& e) {
  const uint8_t r = e.rop3;
  if (r == 0xCC) return e.backgroundMode == 1 ? Path::kSourceOnly : Path::kCopy;
  if (!rop3::ReadsPattern(r)) return Path::kSourceOnly;
  return Path::kBrush;
}

bool KindSupported(const BitmapView& b) {
  if (b.planes == 1) return b.bitsPerPixel == 1 || (b.bitsPerPixel == 4 && b.paletteCount != 0) || b.bitsPerPixel == 8;
  return b.planes == 3 && b.bitsPerPixel == 8;
}

// One blit's decoded rows: each source pixel as a colour, and for the palette format as an index.
struct SourceRows {
  const RenderEngine& e;
  const BitmapView& b;
  std::array<uint32_t, 256> palette{};
  bool hasPalette;
  bool wantIndex;
  // A 1-bit source without palette entries is a mask in the pen's colours: its 0 bits are the
  // background, whatever colour the foreground has.
  bool bitTransparency;
  std::array<uint8_t, 256> paletteIndex{};

  SourceRows(RenderEngine& engine, const BitmapView& bitmap, bool index)
      : e(engine),
        b(bitmap),
        hasPalette(bitmap.paletteCount != 0 && bitmap.planes == 1),
        wantIndex(index),
        bitTransparency(!hasPalette && bitmap.planes == 1 && bitmap.bitsPerPixel == 1) {
    const uint32_t n = std::min<uint32_t>(b.paletteCount, 256);
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* c = b.palette + 3 * i;
      palette[i] = Rgb(c[2], c[1], c[0]);
    }
    if (!hasPalette && b.planes == 1 && b.bitsPerPixel == 1) {
      palette[0] = engine.background & 0xFFFFFF;
      palette[1] = engine.foreground & 0xFFFFFF;
    }
    if (wantIndex && b.planes == 1) {
      for (uint32_t i = 0; i < 256; ++i) paletteIndex[i] = IndexOf(&engine, palette[i]);
    }
  }

  // Background mode 1: whether source pixel p of the row leaves its target pixel as it is.
  bool Transparent(const uint8_t* row, uint32_t p, bool matchesBackground) const {
    return bitTransparency ? ((row[p / 8] >> (7 - p % 8)) & 1) == 0 : matchesBackground;
  }

  // The grey level of each pixel, and its colour unless a 1-bit row is read without
  // `wantColour`: such a row goes through the grey of its two palette colours instead of
  // per-pixel arithmetic.
  void DecodeGrey(RenderEngine& engine, const uint8_t* row, uint32_t first, uint32_t count, uint8_t* grey,
                  uint32_t* colour, bool wantColour) const {
    if (b.planes == 1 && b.bitsPerPixel == 1) {
      const uint8_t levels[2] = {GreyLevel(palette[0]), GreyLevel(palette[1])};
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = first + i;
        const uint32_t v = (row[p / 8] >> (7 - p % 8)) & 1;
        grey[i] = levels[v];
        if (wantColour) colour[i] = palette[v];
      }
      return;
    }
    Decode(engine, row, first, count, colour, nullptr);
    for (uint32_t i = 0; i < count; ++i) grey[i] = GreyLevel(colour[i]);
  }

  void Decode(RenderEngine& engine, const uint8_t* row, uint32_t first, uint32_t count, uint32_t* colour,
              uint8_t* index) const {
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t p = first + i;
      uint32_t v;
      if (b.planes == 3) {
        colour[i] = Rgb(row[p], row[b.bytesPerRow + p], row[2 * b.bytesPerRow + p]);
        if (wantIndex) index[i] = IndexOf(&engine, colour[i]);
        continue;
      }
      if (b.bitsPerPixel == 1) v = (row[p / 8] >> (7 - p % 8)) & 1;
      else if (b.bitsPerPixel == 4) v = (row[p / 2] >> (p % 2 == 0 ? 4 : 0)) & 0x0F;
      else v = row[p];
      const bool grey = b.bitsPerPixel == 8 && !hasPalette;
      colour[i] = grey ? Rgb(static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)) : palette[v];
      if (wantIndex) index[i] = grey ? static_cast<uint8_t>(v) : paletteIndex[v];
    }
  }
};

struct BlitFrame {
  Path path;
  bool transparent;  // background mode 1 off the copy path: background-coloured pixels stay
  bool brushMasked;  // non-solid brush on the brush path: only its mask bits change
  int32_t x0, x1, y0, y1;
  uint32_t sourceFirst;  // first source pixel of a row
  const uint8_t* sourceRow;
};

// Clips and checks; false (with `status`) when nothing is drawn.
bool Frame(RenderEngine& e, BlitFrame& f, int32_t& status) {
  status = kREOk;
  if (!e.hasBitmap) {
    status = kREUnsupported;
    return false;
  }
  const BitmapView& b = e.bitmap;
  if (!KindSupported(b)) {
    status = kREUnsupported;
    return false;
  }
  const ClippedRect r = ClipToBand(e, e.x, e.y, b.width, b.height);
  if (r.Empty()) return false;
  f.path = PathOf(e);
  if (f.path == Path::kBrush && e.pattern == nullptr) f.path = Path::kSourceOnly;
  f.transparent = f.path != Path::kCopy && e.backgroundMode == 1;
  f.brushMasked = f.path == Path::kBrush && e.hasBrush && e.brush.style != 0;
  f.x0 = r.x0;
  f.x1 = r.x1;
  f.y0 = r.y0;
  f.y1 = r.y1;
  f.sourceFirst = b.firstPixel + static_cast<uint32_t>(r.x0 - e.x);
  f.sourceRow = b.bits + static_cast<size_t>(r.y0 - e.y) * b.RowStride();
  return true;
}

inline uint8_t MergeBlitBits(uint8_t value, uint8_t old, uint8_t mask) {
  return static_cast<uint8_t>((value & mask) | (old & ~mask));
}

// The threshold entries of one page row for the pixels x0 .. x0 + count - 1 of matrix `plane`,
// read along the matrix row without a division per pixel.
void ThresholdRow(const RenderEngine& e, int plane, int32_t x0, int32_t y, uint32_t count, uint8_t* out) {
  const uint8_t* row = e.dither[plane] + PositiveMod(y, e.ditherHeight) * e.ditherWidth;
  int32_t column = PositiveMod(x0, e.ditherWidth);
  for (uint32_t i = 0; i < count; ++i) {
    out[i] = row[column];
    if (++column == e.ditherWidth) column = 0;
  }
}

// A row of a two-colour source against thresholds that every pixel of each colour either
// passes or fails: its target bits are the source bits themselves, inverted or constant.
struct SettledBits {
  uint8_t zero;  // target bits for source bits 0: all set or all clear
  uint8_t one;   // and for source bits 1
};

std::optional<SettledBits> Settle(const uint8_t levels[2], const uint8_t* thresholds, uint32_t count) {
  const auto [low, high] = std::minmax_element(thresholds, thresholds + count);
  SettledBits settled{};
  uint8_t* bits[2] = {&settled.zero, &settled.one};
  for (int v = 0; v < 2; ++v) {
    if (levels[v] >= *high) *bits[v] = 0xFF;
    else if (levels[v] >= *low) return std::nullopt;
  }
  return settled;
}

// `count` (1..8) source bits from pixel `first` on, aligned to the high bit.
uint8_t SourceBits(const uint8_t* row, uint32_t first, uint32_t count) {
  const uint8_t* from = row + first / 8;
  const uint32_t skew = first % 8;
  uint32_t window = static_cast<uint32_t>(from[0]) << 8;
  if (skew + count > 8) window |= from[1];
  return static_cast<uint8_t>(((window << skew) >> 8) & (0xFF00u >> count));
}

void CopySettledRow(const RenderEngine& e, const BlitFrame& f, Rop3ByteOp op, uint8_t* row, const uint8_t* sourceRow,
                    SettledBits settled, int32_t y) {
  const uint32_t g = e.brushWidth / 8;
  const uint32_t firstByte = static_cast<uint32_t>(f.x0) / 8, lastByte = static_cast<uint32_t>(f.x1 - 1) / 8;
  const uint32_t patternRow = static_cast<uint32_t>(PositiveMod(y, e.brushHeight));
  uint32_t patternByte = (firstByte * 8 % e.brushWidth) / 8;
  for (uint32_t bx = firstByte; bx <= lastByte; ++bx) {
    const int32_t px0 = std::max<int32_t>(f.x0, static_cast<int32_t>(bx * 8));
    const int32_t px1 = std::min<int32_t>(f.x1, static_cast<int32_t>(bx * 8 + 8));
    uint8_t writeMask = static_cast<uint8_t>((0xFF >> (px0 - bx * 8)) & (0xFF << (bx * 8 + 8 - px1)));
    if (f.brushMasked) writeMask &= e.mask[patternRow * g + patternByte];
    if (writeMask != 0) {
      const uint32_t first = f.sourceFirst + static_cast<uint32_t>(px0 - f.x0);
      const auto bits = static_cast<uint8_t>(SourceBits(sourceRow, first, static_cast<uint32_t>(px1 - px0)) >>
                                             (px0 - static_cast<int32_t>(bx * 8)));
      uint8_t* d = row + bx;
      auto result = static_cast<uint8_t>(((bits & settled.one) | (~bits & settled.zero)) & writeMask);
      if (f.path != Path::kCopy) {
        const uint8_t p = f.path == Path::kBrush ? e.pattern[patternRow * g + patternByte] : 0;
        result = static_cast<uint8_t>(op(*d, result, p));
      }
      *d = writeMask == 0xFF ? result : MergeBlitBits(result, *d, writeMask);
    }
    if (++patternByte == g) patternByte = 0;
  }
}

// The 1-bit formats, a target byte (8 pixels) at a time.
template <int kPlanes>
int32_t BlitBits(RenderEngine* e) {
  BlitFrame f;
  int32_t status;
  if (!Frame(*e, f, status)) return status;
  const BitmapView& b = e->bitmap;
  const SourceRows source(*e, b, false);
  const uint32_t width = static_cast<uint32_t>(f.x1 - f.x0);
  std::vector<uint32_t> colour(width);
  std::vector<uint8_t> grey(kPlanes == 1 ? width : 0);
  // One page has one matrix (1); three planes use matrix 0 for grey pixels, else their own.
  constexpr int kFirstMatrix = kPlanes == 1 ? 1 : 0;
  constexpr int kMatrices = kPlanes == 1 ? 1 : 3;
  std::vector<uint8_t> thresholds(kMatrices * width);
  const Rop3ByteOp op = Rop3ByteOps[e->rop3];
  const uint32_t g = e->brushWidth / 8;
  const uint32_t planeBytes = e->target->bmWidthBytes;
  const uint32_t firstByte = static_cast<uint32_t>(f.x0) / 8, lastByte = static_cast<uint32_t>(f.x1 - 1) / 8;
  const uint32_t transparentColour = e->background & 0xFFFFFF;
  const bool monoSource = kPlanes == 1 && b.planes == 1 && b.bitsPerPixel == 1 && !f.transparent;
  const uint8_t levels[2] = {GreyLevel(source.palette[0]), GreyLevel(source.palette[1])};
  const uint8_t* sourceRow = f.sourceRow;
  for (int32_t y = f.y0; y < f.y1; ++y, sourceRow += b.RowStride()) {
    if (monoSource) {
      // The row repeats the matrix row, so one period of it holds every threshold it meets.
      const uint32_t period = std::min<uint32_t>(width, e->ditherWidth);
      ThresholdRow(*e, kFirstMatrix, e->ditherOriginX + f.x0, e->ditherOriginY + y, period, thresholds.data());
      const std::optional<SettledBits> settled = Settle(levels, thresholds.data(), period);
      if (settled) {
        CopySettledRow(*e, f, op, BandRow(*e, y), sourceRow, *settled, y);
        continue;
      }
    }
    for (int m = 0; m < kMatrices; ++m)
      ThresholdRow(*e, kFirstMatrix + m, e->ditherOriginX + f.x0, e->ditherOriginY + y, width, &thresholds[m * width]);
    if constexpr (kPlanes == 1)
      source.DecodeGrey(*e, sourceRow, f.sourceFirst, width, grey.data(), colour.data(), f.transparent);
    else
      source.Decode(*e, sourceRow, f.sourceFirst, width, colour.data(), nullptr);
    uint8_t* row = BandRow(*e, y);
    const uint32_t patternRow = static_cast<uint32_t>(PositiveMod(y, e->brushHeight));
    uint32_t patternByte = (firstByte * 8 % e->brushWidth) / 8;
    for (uint32_t bx = firstByte; bx <= lastByte; ++bx) {
      const int32_t px0 = std::max<int32_t>(f.x0, static_cast<int32_t>(bx * 8));
      const int32_t px1 = std::min<int32_t>(f.x1, static_cast<int32_t>(bx * 8 + 8));
      uint8_t writeMask = static_cast<uint8_t>((0xFF >> (px0 - bx * 8)) & (0xFF << (bx * 8 + 8 - px1)));
      if (f.brushMasked) writeMask &= e->mask[patternRow * g + patternByte];
      if (writeMask != 0) {
        uint8_t s[3] = {0, 0, 0};
        for (int32_t px = px0; px < px1; ++px) {
          const uint8_t bit = static_cast<uint8_t>(0x80 >> (px % 8));
          if (!(writeMask & bit)) continue;
          const uint32_t i = static_cast<uint32_t>(px - f.x0);
          if (f.transparent && source.Transparent(sourceRow, f.sourceFirst + i, colour[i] == transparentColour)) {
            writeMask &= static_cast<uint8_t>(~bit);
            continue;
          }
          if constexpr (kPlanes == 1) {
            if (grey[i] >= thresholds[i]) s[0] |= bit;
          } else {
            const uint32_t c = colour[i];
            const bool grey = IsGrey(c);
            for (int k = 0; k < 3; ++k) {
              if (Component(c, k) >= thresholds[PlanarMatrix(k, grey) * width + i]) s[k] |= bit;
            }
          }
        }
        for (int k = 0; k < kPlanes; ++k) {
          uint8_t* d = row + k * planeBytes + bx;
          uint8_t result = s[k];
          if (f.path != Path::kCopy) {
            const uint8_t p = f.path == Path::kBrush ? e->pattern[(patternRow * kPlanes + k) * g + patternByte] : 0;
            result = static_cast<uint8_t>(op(*d, s[k], p));
          }
          *d = writeMask == 0xFF ? result : MergeBlitBits(result, *d, writeMask);
        }
      }
      if (++patternByte == g) patternByte = 0;
    }
  }
  return kREOk;
}

// The 8-bit formats, a pixel at a time.
template <int kPlanes>
int32_t BlitBytes(RenderEngine* e) {
  BlitFrame f;
  int32_t status;
  if (!Frame(*e, f, status)) return status;
  const BitmapView& b = e->bitmap;
  constexpr bool kIndex = kPlanes == 1;
  const SourceRows source(*e, b, kIndex);
  const uint32_t width = static_cast<uint32_t>(f.x1 - f.x0);
  std::vector<uint32_t> colour(width);
  std::vector<uint8_t> index(kIndex ? width : 0);
  const Rop3ByteOp op = Rop3ByteOps[e->rop3];
  const uint32_t w = e->brushWidth;
  const uint32_t planeBytes = e->target->bmWidthBytes;
  const bool indexCompare = kIndex && e->palette == nullptr;  // no palette: indices are red bytes
  const uint32_t transparentColour = e->background & 0xFFFFFF;
  const uint8_t transparentIndex = static_cast<uint8_t>(e->background);
  const uint8_t* sourceRow = f.sourceRow;
  for (int32_t y = f.y0; y < f.y1; ++y, sourceRow += b.RowStride()) {
    source.Decode(*e, sourceRow, f.sourceFirst, width, colour.data(), index.data());
    uint8_t* row = BandRow(*e, y) + f.x0;
    const uint32_t patternRow = static_cast<uint32_t>(PositiveMod(y, e->brushHeight));
    const uint8_t* maskRow = e->mask != nullptr ? e->mask + patternRow * (w / 8) : nullptr;
    uint32_t j = static_cast<uint32_t>(f.x0) % w;
    for (uint32_t i = 0; i < width; ++i, j = (j + 1 == w) ? 0 : j + 1) {
      uint8_t value[3];
      if constexpr (kIndex) value[0] = index[i];
      else for (int k = 0; k < 3; ++k) value[k] = Component(colour[i], k);
      if (f.path == Path::kCopy) {
        for (int k = 0; k < kPlanes; ++k) row[k * planeBytes + i] = value[k];
        continue;
      }
      if (f.brushMasked && !((maskRow[j / 8] >> (7 - j % 8)) & 1)) continue;
      if (f.transparent &&
          source.Transparent(sourceRow, f.sourceFirst + i,
                             indexCompare ? index[i] == transparentIndex : colour[i] == transparentColour))
        continue;
      for (int k = 0; k < kPlanes; ++k) {
        const uint8_t p = f.path == Path::kBrush ? e->pattern[(patternRow * kPlanes + k) * w + j] : 0;
        uint8_t* d = row + k * planeBytes + i;
        *d = static_cast<uint8_t>(op(*d, value[k], p));
      }
    }
  }
  return kREOk;
}

}  // namespace

int32_t REBltBitmapMono(RenderEngine* e) { return BlitBits<1>(e); }
int32_t REBltBitmapPlanar(RenderEngine* e) { return BlitBits<3>(e); }
int32_t REBltBitmapIndex8(RenderEngine* e) { return BlitBytes<1>(e); }
int32_t REBltBitmapRgb24(RenderEngine* e) { return BlitBytes<3>(e); }

}  // namespace qx::render

#pragma once
// Checked views of the list records the engine draws from: brushes, bitmaps, images and
// glyph sets. A view is made only when every byte it describes lies inside the record.
#include <cstdint>
#include <optional>
#include <span>

#include "render/rpl_format.h"

namespace qx::render {

inline constexpr size_t kRecordHeaderBytes = sizeof(RPLRecordHeader);
inline constexpr size_t kBandHeaderBytes = sizeof(RPLBandHeader);

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t ReadS16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }
inline uint32_t ReadU32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct RecordHeader {
  uint32_t id;
  uint16_t type;
  uint16_t band;
  uint32_t length;
};
// The header, when the record holds one and its length field does not exceed the record.
std::optional<RecordHeader> ReadRecordHeader(std::span<const uint8_t> record);

struct BrushView {
  uint16_t style;  // 0 solid, 2 hatched, 3 pattern
  uint32_t value;  // colour 0x00BBGGRR, or the pattern bitmap's id
  uint16_t hatch;
};
std::optional<BrushView> ParseBrush(std::span<const uint8_t> record);

// A bitmap: rows top to bottom, each holding its planes one after another.
struct BitmapView {
  uint8_t firstPixel = 0;
  uint16_t height = 0, width = 0;
  uint8_t planes = 0, bitsPerPixel = 0;
  uint32_t bytesPerRow = 0;  // of one plane
  uint16_t paletteCount = 0;
  const uint8_t* palette = nullptr;  // blue, green, red per entry
  const uint8_t* bits = nullptr;
  uint32_t RowStride() const { return planes * bytesPerRow; }
};
std::optional<BitmapView> ParseBitmap(std::span<const uint8_t> record);
// Whether rows of `width` pixels from `firstPixel` fit `bytesPerRow` and `height` rows fit `size`.
bool BitmapFits(const BitmapView& view, size_t size);

struct Rect16 {
  int16_t left, top, right, bottom;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

struct ImageView {
  Rect16 source, destination, bits, visible;
  uint32_t blackRemap;
  uint8_t compression;
  BitmapView view;  // the stored strip
  size_t dataBytes;
};
std::optional<ImageView> ParseImage(std::span<const uint8_t> record);

// One glyph of a glyph set: height rows of 1-bit pixels, each row padded to 32 bits.
struct GlyphView {
  uint16_t height, width;
  uint32_t bytesPerRow;
  const uint8_t* bits;
};
// Glyph `index` (0-based) of a glyph-set record.
std::optional<GlyphView> GlyphOf(std::span<const uint8_t> glyphSet, uint32_t index);

}  // namespace qx::render

#pragma once
// Test support for the render engine: a list store of records in memory, band bitmaps, and a
// writer of band records and objects in the list format.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/engine/render_engine.h"

// The list store's side of playback, over records kept in memory.
struct RenderPrimitiveList {
  RenderEngine* engine = nullptr;
  std::map<uint32_t, std::vector<uint8_t>> records;
  std::map<uint32_t, int> locks;
  int bandReleases = 0;
};

namespace qx::render::test {

// A band bitmap of the format's planes and depth, filled with `fill`.
struct BandBitmap {
  BITMAP_DESC desc{};
  std::vector<uint8_t> bits;
  BandBitmap(uint32_t mode, int width, int height, uint8_t fill = 0xFF);
  uint8_t* Row(int row, int plane = 0) { return bits.data() + row * RowStride(desc) + plane * desc.bmWidthBytes; }
  bool Bit(int x, int row, int plane = 0) { return (Row(row, plane)[x / 8] >> (7 - x % 8)) & 1; }
  uint8_t Byte(int x, int row, int plane = 0) { return Row(row, plane)[x]; }
};

PAGESTUFFtag PageOf(int width, int rows, int bandHeight);
// An engine for an internal format without a list, on a page of `width` × `rows`.
RenderEngine* OpenEngine(uint32_t mode, const PAGESTUFFtag& page, const uint8_t* palette = nullptr,
                         uint8_t paletteCount = 0);

// Writes ops of one band, then the record.
class BandOps {
 public:
  BandOps& Op(uint8_t op) { return Byte(op); }
  BandOps& Byte(uint8_t v) { bytes_.push_back(v); return *this; }
  BandOps& Word(uint16_t v) { return Byte(v & 0xFF).Byte(v >> 8); }
  BandOps& Long(uint32_t v) { return Word(v & 0xFFFF).Word(v >> 16); }
  BandOps& MoveTo(int16_t x, int16_t y) { return Op(0).Word(y).Op(2).Word(x); }
  BandOps& Rop(uint8_t rop3) { return Op(21).Byte(rop3); }
  BandOps& Select(uint32_t id) { return Op(16).Long(id); }
  BandOps& Colours(uint16_t mode, uint32_t fg, uint32_t bg) { return Op(27).Word(mode).Long(fg).Long(bg); }
  BandOps& Rect(uint16_t w, uint16_t h) { return Op(65).Word(h).Word(w); }
  BandOps& LineTo(int16_t x, int16_t y) { return Op(32).Word(y).Word(x); }
  // A record of type `type` (4 or 9) with `id` for rows first..last; ends with op 20 unless told.
  std::vector<uint8_t> Record(uint32_t id, uint16_t first, uint16_t last, bool end = true,
                              uint16_t type = 4) const;
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> BrushRecord(uint32_t id, uint16_t style, uint32_t value, uint16_t hatch);
// A bitmap record (types 3 or 12) with `rows` of planes × bytesPerRow bytes each.
std::vector<uint8_t> BitmapRecord(uint32_t id, uint16_t width, uint16_t height, uint8_t planes, uint8_t bits,
                                  const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pixels,
                                  uint8_t firstPixel = 0, uint16_t type = 3);
uint16_t BitmapRowBytes(uint8_t bits, uint16_t width, uint8_t firstPixel = 0);
struct ImageRects {
  Rect16 source, destination, bits, visible;
};
std::vector<uint8_t> ImageRecord(uint32_t id, const ImageRects& rects, uint8_t bitsPerPixel, uint16_t rowBytes,
                                 const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pixels,
                                 uint8_t compression = 0, uint32_t blackRemap = 0, uint8_t phase = 0);
// A glyph set of 1-bit glyphs given as rows of '#' and '.'.
std::vector<uint8_t> GlyphSetRecord(uint32_t id, const std::vector<std::vector<std::string>>& glyphs);

// FNV-1a of the bytes, for golden rasters.
uint64_t Hash(const std::vector<uint8_t>& bytes);

}  // namespace qx::render::test

namespace qx::render::test {

// An engine of one format bound to a band bitmap of rows [top, top + rows), with the band state
// of a fresh band.
class EngineBand {
 public:
  EngineBand(uint32_t mode, int width, int rows, int top = 0, const uint8_t* palette = nullptr,
             uint8_t paletteCount = 0, uint8_t brushScale = 1);
  ~EngineBand();
  EngineBand(const EngineBand&) = delete;
  EngineBand& operator=(const EngineBand&) = delete;
  RenderEngine* operator->() { return engine; }
  // Selects a brush record as op 16 would (the record stays owned by the caller).
  void SelectBrush(uint32_t id, uint16_t style, uint32_t value, uint16_t hatch = 0);
  void SelectBitmap(const std::vector<uint8_t>& record);

  PAGESTUFFtag page{};
  RenderPrimitiveList list;
  RenderEngine* engine = nullptr;
  BandBitmap band;
};

}  // namespace qx::render::test

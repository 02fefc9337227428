/*
 * Turns raw list records into typed views, or an empty optional when a length does not add up.
 * Each parser starts with ReadRecordHeader, which holds the length field to the span, then checks
 * its fixed fields and last the variable part against that length. Views point into the record
 * without copying, so the record must outlive them.
 */
#include "render/engine/record_views.h"

#include "render/rpl_format.h"

namespace qx::render {

std::optional<RecordHeader> ReadRecordHeader(std::span<const uint8_t> record) {
  if (record.size() < kRecordHeaderBytes) return std::nullopt;
  const uint8_t* p = record.data();
  RecordHeader h{ReadU32(p), ReadU16(p + 4), ReadU16(p + 6), ReadU32(p + 8)};
  // The span may be longer than the record. Callers measure against `length` from here on, so
  // bytes after it are not counted as record data.
  if (h.length < kRecordHeaderBytes || h.length > record.size()) return std::nullopt;
  return h;
}

std::optional<BrushView> ParseBrush(std::span<const uint8_t> record) {
  const auto header = ReadRecordHeader(record);
  if (!header || header->length < 20) return std::nullopt;
  const uint8_t* p = record.data();
  return BrushView{ReadU16(p + 12), ReadU32(p + 14), ReadU16(p + 18)};
}

bool BitmapFits(const BitmapView& v, size_t size) {
  // With zero planes or bits, the size checks below would pass for a bitmap without any data.
  if (v.planes == 0 || v.bitsPerPixel == 0) return false;
  // Skipped leading pixels take up room in the row too: 30 one-bit pixels after firstPixel 3 need
  // 33 bits, so a 4-byte row is refused.
  const uint64_t rowBits = static_cast<uint64_t>(v.bitsPerPixel) * (v.width + v.firstPixel);
  if (rowBits > static_cast<uint64_t>(v.bytesPerRow) * 8) return false;
  // Multiplied in 64 bits, because planes, row bytes and height together can exceed 32 bits and
  // wrap to a small size.
  return static_cast<uint64_t>(v.RowStride()) * v.height <= size;
}

std::optional<BitmapView> ParseBitmap(std::span<const uint8_t> record) {
  const auto header = ReadRecordHeader(record);
  if (!header || header->length < 34) return std::nullopt;
  const uint8_t* p = record.data();
  BitmapView v;
  v.firstPixel = p[13];
  v.height = ReadU16(p + 14);
  v.width = ReadU16(p + 16);
  v.planes = p[18];
  v.bitsPerPixel = p[19];
  v.bytesPerRow = ReadU16(p + 20);
  v.paletteCount = ReadU16(p + 28);
  const size_t pixels = RPLBitmapPixelOffset(v.paletteCount);
  // Must come before the subtraction below, which is unsigned and would wrap to a huge size.
  if (pixels > header->length) return std::nullopt;
  v.palette = p + 34;
  v.bits = p + pixels;
  if (!BitmapFits(v, header->length - pixels)) return std::nullopt;
  return v;
}

namespace {
Rect16 ReadRect(const uint8_t* p) { return {ReadS16(p), ReadS16(p + 2), ReadS16(p + 4), ReadS16(p + 6)}; }
}  // namespace

std::optional<ImageView> ParseImage(std::span<const uint8_t> record) {
  const auto header = ReadRecordHeader(record);
  if (!header || header->length < 90) return std::nullopt;
  const uint8_t* p = record.data();
  ImageView im;
  im.source = ReadRect(p + 12);
  im.destination = ReadRect(p + 20);
  im.bits = ReadRect(p + 28);
  im.visible = ReadRect(p + 36);
  im.blackRemap = ReadU32(p + 52);
  im.compression = p[68];
  BitmapView& v = im.view;
  // The strip's fields are laid out as in ParseBitmap, 56 bytes further on: height is at 14 there
  // and at 70 here.
  v.firstPixel = p[69];
  v.height = ReadU16(p + 70);
  v.width = ReadU16(p + 72);
  v.planes = p[74];
  v.bitsPerPixel = p[75];
  v.bytesPerRow = ReadU16(p + 76);
  v.paletteCount = ReadU16(p + 84);
  const size_t pixels = RPLImagePixelOffset(v.paletteCount);
  if (pixels > header->length) return std::nullopt;
  v.palette = p + 90;
  v.bits = p + pixels;
  im.dataBytes = header->length - pixels;
  // Under compression 19 the row sizes are not checked against the stored bytes, so dataBytes is
  // the limit for whoever reads them.
  if (im.compression != 19 && !BitmapFits(v, im.dataBytes)) return std::nullopt;
  return im;
}

std::optional<GlyphView> GlyphOf(std::span<const uint8_t> set, uint32_t index) {
  const auto header = ReadRecordHeader(set);
  if (!header || header->length < 14) return std::nullopt;
  const uint8_t* p = set.data();
  const uint32_t count = ReadU16(p + 12);
  if (index >= count) return std::nullopt;
  const size_t table = 14;
  if (table + 2 * static_cast<size_t>(count) > header->length) return std::nullopt;
  // Offsets count the glyphs' rows only; each glyph before this one adds its 4-byte header.
  const size_t at = table + 2 * static_cast<size_t>(count) + ReadU16(p + table + 2 * index) + 4 * size_t{index};
  // With 3 glyphs, index 2 and a stored offset of 16, the glyph starts at 14 + 6 + 16 + 8 = 44.
  // Its 4-byte header must fit before height and width are read.
  if (at + 4 > header->length) return std::nullopt;
  GlyphView g{ReadU16(p + at), ReadU16(p + at + 2), 0, p + at + 4};
  // Rounds up to whole 32-bit words: width 32 takes 4 bytes, 33 takes 8 and 0 takes none.
  g.bytesPerRow = (g.width + 31u) / 32u * 4u;
  if (at + 4 + static_cast<size_t>(g.bytesPerRow) * g.height > header->length) return std::nullopt;
  return g;
}

}  // namespace qx::render

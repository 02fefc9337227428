/*
 * Writes a page as band records into an in-memory list and plays it back into one raster.
 * RecordEveryOpPage stores the shared objects once, then for each band its image strips and two op
 * records, the first leading into the second. Shapes, lines and glyphs are the same ops in page
 * coordinates for every band, while image ops depend on the rows covered. PlayPage must be given
 * the band height used for recording, since it finds records by band number.
 */
#include "render/engine/test/test_page.h"

#include <algorithm>

namespace qx::render::test {
namespace {

constexpr uint32_t kGlyphSetId = 1, kHatchId = 2, kPatternBitmapId = 3, kPatternBrushId = 4, kMonoBitmapId = 5,
                   kColourBitmapId = 6;

// A band height of 1 gives bands 0 to 99, so the ids cover 1000-1099, 2000-2099 and 3000-3199 and
// meet neither each other nor the object ids 1 to 6.
uint32_t FirstId(int band) { return 1000 + static_cast<uint32_t>(band); }
uint32_t ContinuationId(int band) { return 2000 + static_cast<uint32_t>(band); }
uint32_t ImageId(int band, int which) { return 3000 + 2 * static_cast<uint32_t>(band) + static_cast<uint32_t>(which); }

void Objects(RenderPrimitiveList& list) {
  list.records[kGlyphSetId] = GlyphSetRecord(kGlyphSetId, {{"######", "#....#", "#.##.#", "#....#", "######"},
                                                           {"#.", ".#", "#.", ".#"},
                                                           {"########", "...##...", "...##..."}});
  list.records[kHatchId] = BrushRecord(kHatchId, 2, 0x00FF00, 5);
  list.records[kPatternBitmapId] =
      BitmapRecord(kPatternBitmapId, 4, 4, 1, 1, {}, {0x90, 0, 0, 0, 0x60, 0, 0, 0, 0x60, 0, 0, 0, 0x90, 0, 0, 0}, 0, 12);
  list.records[kPatternBrushId] = BrushRecord(kPatternBrushId, 3, kPatternBitmapId, 0);
  std::vector<uint8_t> mono(BitmapRowBytes(1, 20) * 9);
  // An odd factor repeats modulo 256 only after 256 steps, so neighbouring bytes differ and a
  // misplaced read can show in the raster.
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<uint8_t>(0x5A ^ (i * 29));
  list.records[kMonoBitmapId] = BitmapRecord(kMonoBitmapId, 20, 9, 1, 1, {0x000080, 0xFFFF00}, mono, 3);
  std::vector<uint8_t> colour(3 * BitmapRowBytes(8, 10) * 6);
  for (size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<uint8_t>(i * 41);
  list.records[kColourBitmapId] = BitmapRecord(kColourBitmapId, 10, 6, 3, 8, {}, colour);
}

// Image strips of the band: an 8-bit grey image enlarged, and a 24-bit image reduced.
void Images(RenderPrimitiveList& list, int band, int top, int bottom, std::vector<std::pair<uint32_t, Rect16>>& out) {
  const Rect16 destinations[2] = {{40, 50, 70, 90}, {74, 30, 94, 96}};
  for (int which = 0; which < 2; ++which) {
    const Rect16 d = destinations[which];
    const int16_t visibleTop = static_cast<int16_t>(std::max<int>(d.top, top));
    const int16_t visibleBottom = static_cast<int16_t>(std::min<int>(d.bottom, bottom));
    // With bands of 32 rows, the first image (rows 50 to 90) is left out of band 0, since 50 >=
    // 32, and shows rows 50 to 64 in band 1. Only visible is cut; source and destination stay
    // whole, so the scale is the same in every strip.
    if (visibleTop >= visibleBottom) continue;
    ImageRects rects;
    rects.destination = d;
    rects.visible = Rect16{d.left, visibleTop, d.right, visibleBottom};
    std::vector<uint8_t> pixels;
    if (which == 0) {
      rects.source = rects.bits = Rect16{0, 0, 7, 5};
      for (int i = 0; i < 8 * 5; ++i) pixels.push_back(static_cast<uint8_t>(i * 6));
      list.records[ImageId(band, which)] = ImageRecord(ImageId(band, which), rects, 8, 8, {}, pixels);
    } else {
      rects.source = rects.bits = Rect16{0, 0, 50, 99};
      for (int r = 0; r < 99; ++r) {
        for (int c = 0; c < 152; ++c) pixels.push_back(static_cast<uint8_t>(c * 3 + r * 5));
      }
      // Fifty 24-bit pixels take 150 bytes, padded to 152. The last two arguments are compression
      // 0 and blackRemap 1.
      list.records[ImageId(band, which)] = ImageRecord(ImageId(band, which), rects, 24, 152, {}, pixels, 0, 1);
    }
    out.emplace_back(ImageId(band, which), rects.visible);
  }
}

void Shapes(BandOps& ops) {
  ops.Colours(2, 0x000000, 0xFFFFFF);
  ops.Op(19).Select(kPlainColourId + 0x0000FF).Rop(0xF0).MoveTo(2, 2).Rect(20, 10);
  // Ops 16, 25, 17 and 18 are written with ids of 32, 16, 16 and 8 bits, so the hatch's id has to
  // fit a byte.
  ops.Op(25).Byte(0xF0).Word(kHatchId).Colours(1, 0x000000, 0xFFFFFF).MoveTo(24, 2).Op(64).Byte(12).Byte(20);
  ops.Op(17).Word(kPatternBrushId).Op(2).Word(46).Op(3).Byte(4).Op(1).Byte(3).Op(64).Byte(14).Byte(16);
  ops.Op(18).Byte(kHatchId).Rop(0x5F).MoveTo(68, 0).Rect(10, 20);
  ops.Select(kPlainColourId + 0x808000).Rop(0xF0).MoveTo(4, 20).Op(4).Word(30).Op(48).Op(49).Byte(1).Byte(0xFE);
  ops.Op(5).Byte(3).Op(48);
  ops.Op(50).Word(3).Word(26).Word(5).Word(40).Word(27).Word(9).Word(35).Word(99).Word(0).Word(96);
  // Rop 0x55 inverts the destination, and this rectangle overlaps the first one at x 10 to 22, so
  // the result depends on being drawn after it.
  ops.Rop(0x55).MoveTo(10, 6).Rect(30, 4);
}

// Pens are black or white: a grey pen is spread along the line by error diffusion that
// restarts with each band, so only those two give the same pixels at every band height.
void Lines(BandOps& ops) {
  ops.Rop(0xF0).Colours(1, 0x000000, 0xFFFFFF).MoveTo(2, 40);
  ops.LineTo(90, 45).Op(34).Byte(20).Byte(0xF0);
  ops.Op(33).Byte(2).Word(95).Word(3).Word(60).Word(50);
  ops.Op(35).Byte(2).Byte(0xF6).Byte(10).Byte(3).Byte(0xFB);
  ops.Op(22).Byte(1).Op(26).Word(5).MoveTo(1, 99).LineTo(60, 33);
  ops.Op(28).Word(9).Word(2).Long(6).Long(3).Colours(2, 0x000000, 0xFFFFFF).MoveTo(5, 60).LineTo(90, 70).Op(29);
  RELineSegment s;
  RESetupLine(30, 10, 12, 97, s, 0);
  // Maps -1, 0 and 1 to 0, 1 and 2, so that four values fit one byte at two bits each.
  const auto field = [](int v) { return static_cast<uint8_t>((v + 1) & 3); };
  ops.Op(22).Byte(0).MoveTo(30, 10).Op(36).Byte(static_cast<uint8_t>(field(s.stepX) << 6 | field(s.stepY) << 4 |
                                                                     field(s.sliceX) << 2 | field(s.sliceY)));
  ops.Word(s.runs).Word(s.initialError).Word(s.errorDown).Word(s.errorUp).Word(s.firstRun).Word(s.lastRun);
  // These are the line's extents, 12 - 30 = -18 and 97 - 10 = 87. They, MoveTo and RESetupLine
  // must describe the same end points.
  ops.Word(s.runLength).Word(static_cast<uint16_t>(-18)).Word(87);
}

void Blits(BandOps& ops, const std::vector<std::pair<uint32_t, Rect16>>& images) {
  ops.Colours(1, 0x0000FF, 0xFFFFFF).Select(kPlainColourId + 0x00FFFF);
  ops.Rop(0xCC).Select(kMonoBitmapId).MoveTo(3, 70).Op(81).Word(1);
  // Rop 0xB8 combines brush, source and destination, so a brush is selected as well as the bitmap.
  ops.Rop(0xB8).Select(kHatchId).Select(kColourBitmapId).MoveTo(26, 62).Op(81).Word(2);
  ops.Rop(0x5A).Select(kMonoBitmapId).MoveTo(50, 20).Op(81).Word(1);
  ops.Rop(0xAA).Select(kMonoBitmapId).Op(81).Word(1);
  ops.Colours(2, 0x000000, 0xFFFFFF).Rop(0xCC);
  // Each strip is placed at its visible corner, not the destination's: the second image starts at
  // (74, 64) in a band of rows 64 to 95.
  for (const auto& [id, visible] : images) ops.Select(id).MoveTo(visible.left, visible.top).Op(84);
}

void Glyphs(BandOps& ops) {
  ops.Colours(1, 0xFF0000, 0xFFFFFF).Select(kGlyphSetId).MoveTo(5, 86);
  ops.Op(96).Byte(0).Op(97).Word(1).Op(98).Byte(1).Byte(8).Byte(2).Op(99).Byte(0xFF).Byte(10).Word(0);
  ops.Op(100).Byte(3).Byte(0).Byte(9).Byte(0).Byte(2).Byte(9).Byte(1).Byte(0xFE).Byte(9).Byte(2);
  ops.Op(102).Word(2);
  ops.MoveTo(-3, 95).Op(96).Byte(0);
}

}  // namespace

// bandHeight must be at least 1, or the loop never ends. Bands of 32 rows start at 0, 32, 64 and
// 96, giving ids 1000 to 1003.
std::vector<uint32_t> BandIds(int bandHeight) {
  std::vector<uint32_t> ids;
  for (int band = 0; band * bandHeight < kTestPageRows; ++band) ids.push_back(FirstId(band));
  return ids;
}

void RecordEveryOpPage(RenderPrimitiveList& list, int bandHeight) {
  Objects(list);
  for (int band = 0; band * bandHeight < kTestPageRows; ++band) {
    const int top = band * bandHeight, bottom = std::min(kTestPageRows, top + bandHeight);
    std::vector<std::pair<uint32_t, Rect16>> images;
    Images(list, band, top, bottom, images);
    BandOps first, second;
    Shapes(first);
    Lines(first);
    // Has to be the last op: this record is written without op 20, and playback goes on in the
    // record selected here.
    first.Select(ContinuationId(band));
    Blits(second, images);
    Glyphs(second);
    list.records[FirstId(band)] = first.Record(FirstId(band), static_cast<uint16_t>(top),
                                               static_cast<uint16_t>(bottom - 1), false, 4);
    list.records[ContinuationId(band)] = second.Record(ContinuationId(band), static_cast<uint16_t>(top),
                                                       static_cast<uint16_t>(bottom - 1), true, 9);
  }
}

std::vector<uint8_t> PlayPage(RenderPrimitiveList& list, uint32_t mode, int bandHeight, int width, int rows) {
  PAGESTUFFtag page = PageOf(width, rows, bandHeight);
  page.xOrg = 3;
  page.yOrg = 1;
  // No engine pointer is passed, because the engine is reached through the list; the loop below
  // reads it from list.engine.
  if (REOpenPage(&list, nullptr, mode, nullptr, nullptr, &page, 0) != 0) return {};
  std::vector<uint8_t> raster;
  for (int top = 0, band = 0; top < rows; top += bandHeight, ++band) {
    const int height = std::min(bandHeight, rows - top);
    BandBitmap bitmap(mode, width, height);
    const KVRECT rect{0, static_cast<SHORT>(top), static_cast<SHORT>(width), static_cast<SHORT>(top + height)};
    const auto record = list.records.find(FirstId(band));
    if (record == list.records.end() || list.engine == nullptr) return {};
    if (REPlayBand(list.engine, &bitmap.desc, rect, record->second.data()) != 0) return {};
    // Planes lie within each row and the stride does not depend on the band's height, so the
    // raster has the same layout for every band height.
    raster.insert(raster.end(), bitmap.bits.begin(), bitmap.bits.end());
  }
  REClosePage(&list.engine);
  return raster;
}

}  // namespace qx::render::test

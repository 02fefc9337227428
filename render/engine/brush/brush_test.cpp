/*
 * Checks the brush code from its constant tables up to the realised patterns and their cache. The
 * table tests call the data and HatchMasterBit directly, while the others build an EngineBand, set
 * engine fields such as the dither origin or the colours, select a brush, and then read the
 * pattern and mask the engine points at. Fields that affect a pattern must be set before the brush
 * is selected. The cache tests depend on the order of selection, since that order decides which
 * entry is reused. The last test covers palette lookup in its exact and nearest forms.
 */
#include "render/engine/brush/brush.h"

#include <gtest/gtest.h>

#include "render/engine/test/engine_test_support.h"

namespace qx::render {
namespace {

using test::EngineBand;

TEST(BrushTables, PlanarMatricesAreShiftedModeZero) {
  EXPECT_EQ(kDitherPlanar[0], kDitherMode0);
  // A shift of one to the left means position 0 shows old column 1, and position 7 wraps to old
  // column 0.
  EXPECT_EQ(kDitherPlanar[1][0], kDitherMode0[1]);
  EXPECT_EQ(kDitherPlanar[1][7], kDitherMode0[0]);
  EXPECT_EQ(kDitherPlanar[2][0], kDitherMode0[8]);
  // Element 56 starts the last row, which wraps round to row 0.
  EXPECT_EQ(kDitherPlanar[2][56], kDitherMode0[0]);
}

TEST(BrushTables, HatchMasters) {
  int set[6] = {};
  for (uint32_t index = 0; index < 6; ++index) {
    for (uint32_t r = 0; r < 64; ++r) {
      for (uint32_t c = 0; c < 64; ++c) set[index] += HatchMasterBit(index, r, c);
    }
  }
  EXPECT_EQ(set[0], 16 * 64);
  EXPECT_EQ(set[1], 16 * 64);
  EXPECT_EQ(set[2], 16 * 64);
  EXPECT_EQ(set[3], 16 * 64);
  // The two bars cross in a 16 by 16 square that both count, so it is taken off once.
  EXPECT_EQ(set[4], 2 * 16 * 64 - 16 * 16);
  // The falling diagonal starts at column 24 in row 0 and moves one column right per row, so row
  // 10 starts at column 34.
  EXPECT_TRUE(HatchMasterBit(2, 0, 24) && HatchMasterBit(2, 10, 34) && !HatchMasterBit(2, 0, 23));
  // The rising diagonal moves left instead: row 0 covers columns 24 to 39 and row 10 covers 14 to
  // 29.
  EXPECT_TRUE(HatchMasterBit(3, 0, 39) && HatchMasterBit(3, 10, 14) && !HatchMasterBit(3, 0, 40));
}

TEST(BrushRealize, SolidMidGreySetsExactlyTheMatrixPositionsAtMost128) {
  EngineBand b(kModeMono0, 8, 8);
  b->ditherOriginX = 3;
  b->ditherOriginY = 5;
  b.SelectBrush(kPlainColourId + 0x808080, 0, 0x808080);
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      const bool light = (b->pattern[i] >> (7 - j)) & 1;
      // The origin picks the matrix cell: pattern pixel (0, 0) uses row 5, column 3, which is
      // element 43 with threshold 88, so mid grey lights it.
      EXPECT_EQ(light, kDitherMode0[((5 + i) % 8) * 8 + (3 + j) % 8] <= 128) << i << "," << j;
    }
  }
}

TEST(BrushRealize, HatchAtScaleThreeUsesThreePixelCells) {
  EngineBand b(kModeIndex8, 24, 24, 0, nullptr, 0, 3);
  ASSERT_EQ(b->brushWidth, 24);
  b.SelectBrush(9, 2, 0x000000, 1);  // vertical hatch: master columns 24..39 → cells 3 and 4
  for (int j = 0; j < 24; ++j) {
    // Eight master columns make one cell, so columns 24 to 39 are cells 3 and 4, or pattern pixels
    // 9 to 14 at three pixels a cell.
    const bool hatch = j / 3 == 3 || j / 3 == 4;
    EXPECT_EQ(b->pattern[j], hatch ? 0 : 255) << j;
    EXPECT_EQ(((b->mask[j / 8] >> (7 - j % 8)) & 1) != 0, hatch) << j;
  }
}

TEST(BrushRealize, OneBitPatternPaintsEveryPixelInForegroundAndBackground) {
  EngineBand b(kModeRgb24, 8, 8);
  // An 8 × 8 pattern bitmap whose rows are 11110000: 1 bits take the foreground, 0 bits the background.
  std::vector<uint8_t> rows(8 * 4, 0);
  // Bitmap rows are four bytes apart, and the pattern's eight pixels sit in the first byte of
  // each.
  for (int r = 0; r < 8; ++r) rows[r * 4] = 0xF0;
  b.list.records[40] = test::BitmapRecord(40, 8, 8, 1, 1, {}, rows, 0, 12);
  b->foreground = 0x0000FF;
  b->background = 0x00FF00;
  b.SelectBrush(41, 3, 40);
  for (int j = 0; j < 8; ++j) {
    // The colour planes of one pattern row follow each other, eight bytes per plane at this width.
    const uint8_t red = b->pattern[j], green = b->pattern[8 + j];
    const bool one = j < 4;
    EXPECT_EQ(red, one ? 0xFF : 0) << j;
    EXPECT_EQ(green, one ? 0 : 0xFF) << j;
  }
  for (int m = 0; m < 8; ++m) EXPECT_EQ(b->mask[m], 0xFF);
  EXPECT_EQ(b.list.locks[40], 0) << "the pattern bitmap is unlocked again";
}

TEST(BrushRealize, MissingPatternBitmapIsRefused) {
  EngineBand b(kModeMono0, 8, 8);
  // The brush fields are written by hand here so that the return value of RealizeBrush can be
  // checked directly. Record 77 was never added to the list, and style 7 is refused as well.
  b->brushId = 50;
  b->brush = BrushView{3, 77, 0};
  b->hasBrush = true;
  RESelectBrush(b.engine);
  EXPECT_EQ(b->RealizeBrush(b.engine), kREUnsupported);
  b->brush = BrushView{7, 0, 0};
  EXPECT_EQ(b->RealizeBrush(b.engine), kREUnsupported);
}

TEST(BrushCache, HitsMovesToFrontAndFullCacheEvictsLeastRecentlyUsed) {
  EngineBand b(kModeMono0, 8, 8);
  const size_t entries = b->cache.size();
  ASSERT_EQ(entries, 255u);
  // Each id gets its own colour, so no two selections match and the 255 entries fill in order,
  // with brush 1 in entry 0.
  for (uint32_t id = 1; id <= entries; ++id) b.SelectBrush(id, 0, id * 3);
  uint8_t* first = b->cache[0].pattern;
  b.SelectBrush(1, 0, 3);  // a hit: brush 1 becomes the most recent
  EXPECT_EQ(b->pattern, first);
  // The hit on brush 1 left brush 2 as the oldest, and brush 2 sits in entry 1.
  b.SelectBrush(1000, 0, 0x123456);  // full: takes the least recently used, brush 2's entry
  EXPECT_EQ(b->pattern, b->cache[1].pattern);
  EXPECT_EQ(b->cache[1].brushId, 1000u);
  b.SelectBrush(2, 0, 6);  // brush 2 must be realised again, taking brush 3's entry
  EXPECT_EQ(b->pattern, b->cache[2].pattern);
}

TEST(BrushCache, SameBrushWithOtherColoursIsAMiss) {
  EngineBand b(kModeMono0, 8, 8);
  b.SelectBrush(7, 2, 0, 0);
  uint8_t* before = b->pattern;
  // A realised pattern already has the colours in it, so a new foreground must not reuse the old
  // entry even though id, style and hatch are the same.
  b->foreground = 0x00FF00;
  b.SelectBrush(7, 2, 0, 0);
  EXPECT_NE(b->pattern, before);
}

TEST(PaletteIndex, ExactAndNearest) {
  std::vector<uint8_t> palette(kPaletteBlockBytes, 0);
  // Writes one four-byte palette entry after the header, leaving its fourth byte at zero.
  const auto entry = [&](int e, uint8_t r, uint8_t g, uint8_t bl) {
    palette[kPaletteHeaderBytes + 4 * e] = r;
    palette[kPaletteHeaderBytes + 4 * e + 1] = g;
    palette[kPaletteHeaderBytes + 4 * e + 2] = bl;
  };
  // In the exact kind the index is the entry number plus 3, so entry 0 answers 3 and entry 249
  // answers 252.
  entry(0, 10, 20, 30);    // exact kind: index 3
  entry(249, 200, 0, 0);   // exact kind: index 252
  EngineBand b(kModeIndex8, 8, 1, 0, palette.data(), 10);
  EXPECT_EQ(REPaletteIndex(b.engine, 0x010101, 0), 1) << "low greys need no palette";
  EXPECT_EQ(REPaletteIndex(b.engine, 0xFFFFFF, 0), 255);
  EXPECT_EQ(REPaletteIndex(b.engine, Rgb(10, 20, 30), 0), 3);
  EXPECT_EQ(REPaletteIndex(b.engine, Rgb(200, 0, 0), 0), 252);
  EXPECT_EQ(REPaletteIndex(b.engine, Rgb(9, 9, 9), 0), 0) << "no match";
  EXPECT_EQ(REPaletteIndex(b.engine, Rgb(10, 20, 30), 1), 0) << "nearest: entry p is index p";
  // (190, 10, 0) is 10 away from entry 249 in two components and far from the others, which are
  // black or dark.
  EXPECT_EQ(REPaletteIndex(b.engine, Rgb(190, 10, 0), 1), 249);
  EXPECT_EQ(REPaletteIndex(b.engine, Rgb(190, 10, 0), 1), 249) << "memoised answer is the same";
}

}  // namespace
}  // namespace qx::render

/*
 * Runs the blitters on small in-memory bands and compares the resulting pixels with values worked
 * out separately from the dither thresholds, grey levels and a reference for the raster
 * operations. A test selects a bitmap record, sets engine fields such as position and background
 * mode directly, then calls the blit and reads the band back. A new band is filled with 0xFF, so
 * tests that look for set bits clear it first. The last two tests drive the scaled blit, which
 * must leave the engine's position and bitmap as it found them.
 */
#include "render/engine/raster/blit.h"

#include <gtest/gtest.h>

#include "render/engine/test/engine_test_support.h"
#include "render/engine/raster/glyph.h"
#include "render/engine/raster/rop3.h"
#include "tests/support/rop3_reference.h"

namespace qx::render {
namespace {

using test::BitmapRecord;
using test::BitmapRowBytes;
using test::EngineBand;

// Level 255 passes any byte threshold, so row 0 must be solid. Level 128 sets a bit only where the
// matrix entry is 128 or less, which row 1 checks pixel by pixel.
TEST(Blit, CopyOfWhiteSetsEveryBitAndMidGreyFollowsTheMatrix) {
  EngineBand b(kModeMono0, 16, 2);
  b.band.bits.assign(b.band.bits.size(), 0);
  // 8-bit grey source without palette: 255 then 128.
  const int rowBytes = BitmapRowBytes(8, 16);
  std::vector<uint8_t> pixels(2 * rowBytes, 0);
  for (int x = 0; x < 16; ++x) pixels[x] = 255, pixels[rowBytes + x] = 128;
  const auto record = BitmapRecord(3, 16, 2, 1, 8, {}, pixels);
  b.SelectBitmap(record);
  // Mode 1 would make the blit transparent and leave background-coloured pixels alone; mode 2 lets
  // all source pixels write.
  b->backgroundMode = 2;
  ASSERT_EQ(b->BltBitmap(b.engine), 0);
  for (int x = 0; x < 16; ++x) {
    EXPECT_TRUE(b.band.Bit(x, 0));
    EXPECT_EQ(b.band.Bit(x, 1), 128 >= Threshold(*b.engine, 1, x, 1)) << x;
  }
}

// The 0 bits are what stays: the 1 bits draw even when the foreground is the background
// colour.
TEST(Blit, TransparentOneBitSourceDrawsOnlyItsForegroundBits) {
  for (const uint32_t background : {0xFFFFFFu, 0x000000u}) {
    for (const uint32_t mode : {kModeMono0, kModePlanar, kModeIndex8, kModeRgb24}) {
      EngineBand b(mode, 16, 1);
      const auto record = BitmapRecord(3, 8, 1, 1, 1, {}, {0xA0, 0, 0, 0});  // pixels 0 and 2
      b.SelectBitmap(record);
      b->backgroundMode = 1;
      b->foreground = 0x000000;
      b->background = background;
      // Starting at 4 moves source pixels 0 and 2 to page pixels 4 and 6, inside a target byte, so
      // the neighbouring bits must survive.
      b->x = 4;
      ASSERT_EQ(b->BltBitmap(b.engine), 0);
      for (int x = 0; x < 16; ++x) {
        const bool ink = x == 4 || x == 6;
        const bool light = IsOneBitMode(mode) ? b.band.Bit(x, 0) : b.band.Byte(x, 0) == 0xFF;
        EXPECT_EQ(light, !ink) << mode << " x " << x << " background " << background;
      }
    }
  }
}

TEST(Blit, SourceAndDestinationNeverReadsTheBrush) {
  EngineBand b(kModeRgb24, 8, 1);
  b.SelectBrush(9, 2, 0x0000FF, 0);
  b->pattern = nullptr;
  b->mask = nullptr;  // any read would fault
  const auto record = BitmapRecord(3, 8, 1, 3, 8, {}, std::vector<uint8_t>(24, 0x0F));
  b.SelectBitmap(record);
  // This code is source AND destination: 0x0F against the 0xFF fill gives 0x0F. It ignores the
  // pattern, so the blit takes the source-only path even with a brush selected.
  b->rop3 = 0x88;
  EXPECT_EQ(b->BltBitmap(b.engine), 0);
  EXPECT_EQ(b.band.Byte(0, 0), 0x0F);
}

// Every source-using code in the palette-less 8-bit format against the reference, with the
// brush pattern as P: the pattern column wraps with the page column.
TEST(Blit, EverySourceCodeAgainstTheReferenceWithAPattern) {
  std::vector<uint8_t> pattern(64 * 3, 0);
  std::vector<uint8_t> pixels(3 * 12);
  for (int i = 0; i < 36; ++i) pixels[i] = static_cast<uint8_t>(i * 37 + 5);
  const auto record = BitmapRecord(3, 12, 1, 3, 8, {}, pixels);
  for (int code = 0; code < 256; ++code) {
    if (!rop3::ReadsSource(code)) continue;
    EngineBand b(kModeRgb24, 16, 1);
    for (int i = 0; i < 16 * 3; ++i) b.band.bits[i] = static_cast<uint8_t>(i * 11 + 3);
    // The blit overwrites its destination, so the expected values need this copy. With code 0x88,
    // plane 0 and x 3, source 5 and old byte 36 give 5 & 36 = 4.
    const std::vector<uint8_t> before = b.band.bits;
    b.SelectBrush(kPlainColourId + 0x336699, 0, 0x336699);
    b.SelectBitmap(record);
    b->rop3 = static_cast<uint8_t>(code);
    b->backgroundMode = 2;
    b->x = 3;
    ASSERT_EQ(b->BltBitmap(b.engine), 0);
    for (int k = 0; k < 3; ++k) {
      for (int x = 3; x < 15; ++x) {
        // A plain colour gives the same pattern byte across a plane, so P does not depend on x.
        // Codes that ignore the pattern get 0, as the blitter itself passes.
        const uint8_t p = rop3::ReadsPattern(code) ? Component(0x336699, k) : 0;
        const uint8_t s = pixels[k * 12 + (x - 3)];
        ASSERT_EQ(b.band.Byte(x, 0, k), qx::test::Rop3Reference(code, p, s, before[k * 16 + x]))
            << "code " << code << " plane " << k << " x " << x;
      }
    }
  }
}

// A two-colour source on the one-bit page, at odd offsets in both the source and the page,
// copied and combined with the page: each pixel is its colour's grey against the matrix, also
// where whole rows of one colour all pass or all fail the matrix.
TEST(Blit, OneBitSourceOnTheOneBitPageFollowsTheMatrixPixelByPixel) {
  // Source pixels 3 to 31 land on page pixels 5 to 33. The two bit offsets differ, so target bytes
  // draw on two source bytes, and the first and last target bytes are only partly written.
  const uint16_t width = 29, height = 5;
  const uint8_t firstPixel = 3;
  const int rowBytes = BitmapRowBytes(1, width, firstPixel);
  std::vector<uint8_t> pixels(static_cast<size_t>(height) * rowBytes);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 97 + 31);
  // Black and white in both orders let whole rows settle to source bits, straight or inverted. The
  // two greys can fall between thresholds and force the per-pixel path, equal colours give a
  // constant row, and the empty palette takes the pen colours.
  const std::vector<std::vector<uint32_t>> palettes = {{0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000},
                                                       {0x404040, 0xC0C0C0}, {0x000000, 0x000000}, {}};
  for (const auto& palette : palettes) {
    const auto record = BitmapRecord(3, width, height, 1, 1, palette, pixels, firstPixel);
    for (const uint8_t code : {uint8_t{0xCC}, uint8_t{0x66}, uint8_t{0x88}}) {
      EngineBand b(kModeMono0, 48, 8);
      for (size_t i = 0; i < b.band.bits.size(); ++i) b.band.bits[i] = static_cast<uint8_t>(i * 53 + 7);
      EngineBand before(kModeMono0, 48, 8);
      before.band.bits = b.band.bits;
      b.SelectBitmap(record);
      b->rop3 = code;
      b->backgroundMode = 2;
      b->x = 5;
      b->y = 2;
      ASSERT_EQ(b->BltBitmap(b.engine), 0);
      // Without a palette, 0 bits take the background colour and 1 bits the foreground.
      const uint32_t colours[2] = {palette.empty() ? b->background & 0xFFFFFF : palette[0],
                                   palette.empty() ? b->foreground & 0xFFFFFF : palette[1]};
      // Covers the whole band, not just the blitted rectangle, so a write that spills over an edge
      // is caught.
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 48; ++x) {
          const bool inside = x >= 5 && x < 5 + width && y >= 2 && y < 2 + height;
          bool expected = before.band.Bit(x, y);
          if (inside) {
            const int p = firstPixel + (x - 5);
            const int v = (pixels[(y - 2) * rowBytes + p / 8] >> (7 - p % 8)) & 1;
            const uint8_t grey = GreyLevel(Rgb(colours[v] >> 16, (colours[v] >> 8) & 0xFF, colours[v] & 0xFF));
            // The reference works on bytes, so a single bit is widened to 0xFF or 0 and any
            // nonzero result counts as set.
            const uint8_t s = grey >= Threshold(*b.engine, 1, x, y) ? 0xFF : 0;
            expected = qx::test::Rop3Reference(code, 0, s, expected ? 0xFF : 0) != 0;
          }
          ASSERT_EQ(b.band.Bit(x, y), expected) << "code " << int{code} << " x " << x << " y " << y;
        }
      }
    }
  }
}

TEST(Blit, ClipSkipsRowsAboveTheBandAndDropsBitmapsBelow) {
  // The band shows page rows 10 to 13. A six-row bitmap at y 7 covers rows 7 to 12, so its rows 3
  // to 5, holding 4 to 6, appear and band row 3 keeps its fill. At y 14 nothing is left to draw,
  // which still counts as success.
  EngineBand b(kModeIndex8, 8, 4, 10);
  b->clip = 1;
  const int rowBytes = BitmapRowBytes(8, 1);
  std::vector<uint8_t> pixels(6 * rowBytes);
  for (int r = 0; r < 6; ++r) pixels[r * rowBytes] = static_cast<uint8_t>(r + 1);
  const auto record = BitmapRecord(3, 1, 6, 1, 8, {}, pixels);
  b.SelectBitmap(record);
  b->backgroundMode = 2;
  b->y = 7;  // three rows above the band top
  ASSERT_EQ(b->BltBitmap(b.engine), 0);
  EXPECT_EQ(b.band.Byte(0, 0), 4);
  EXPECT_EQ(b.band.Byte(0, 2), 6);
  EXPECT_EQ(b.band.Byte(0, 3), 0xFF);
  b->y = 14;
  EXPECT_EQ(b->BltBitmap(b.engine), 0);
}

TEST(Blit, UnsupportedKindsAreRefusedAndTheTargetIsUntouched) {
  EngineBand b(kModeMono0, 8, 1);
  EXPECT_EQ(b->BltBitmap(b.engine), kREUnsupported) << "no bitmap";
  // Two bits per pixel, three planes of one bit, and four bits without a palette: the last is
  // refused only because it has no colours to look up.
  for (const auto& record : {BitmapRecord(3, 4, 1, 1, 2, {}, {0, 0, 0, 0}), BitmapRecord(3, 4, 1, 3, 1, {}, std::vector<uint8_t>(12)),
                             BitmapRecord(3, 4, 1, 1, 4, {}, {0, 0, 0, 0})}) {
    b.SelectBitmap(record);
    EXPECT_EQ(b->BltBitmap(b.engine), kREUnsupported);
  }
  for (const uint8_t v : b.band.bits) EXPECT_EQ(v, 0xFF);
}

TEST(Blit, PlanarGreySourceSetsTheSameBitInAllPlanes) {
  EngineBand b(kModePlanar, 8, 8);
  b.band.bits.assign(b.band.bits.size(), 0);
  // A grey pixel is compared with matrix 0 in all three planes, so their bits agree; a coloured
  // pixel would use a separate matrix per plane.
  std::vector<uint8_t> pixels(8 * 8, 100);
  const auto record = BitmapRecord(3, 8, 8, 1, 8, {}, pixels);
  b.SelectBitmap(record);
  b->backgroundMode = 2;
  ASSERT_EQ(b->BltBitmap(b.engine), 0);
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(b.band.Row(y, 0)[0], b.band.Row(y, 1)[0]);
    EXPECT_EQ(b.band.Row(y, 0)[0], b.band.Row(y, 2)[0]);
  }
}

TEST(ScaledBlit, FactorTwoSmoothsAndDrawsTwiceTheSize) {
  EngineBand b(kModeMono0, 200, 100);
  b.band.bits.assign(b.band.bits.size(), 0);
  const auto record = BitmapRecord(3, 100, 50, 1, 1, {0x000000, 0xFFFFFF}, std::vector<uint8_t>(BitmapRowBytes(1, 100) * 50, 0xFF));
  b.SelectBitmap(record);
  b->backgroundMode = 2;
  ASSERT_EQ(REBltBitmapScaled(b.engine, 2), 0);
  EXPECT_TRUE(b.band.Bit(0, 0));
  EXPECT_TRUE(b.band.Bit(199, 99));
  EXPECT_EQ(b->y, 0) << "position restored";
  EXPECT_EQ(b->bitmap.width, 100) << "bitmap restored";
}

TEST(ScaledBlit, LargeBitmapsGoInChunksAndCoverEveryRow) {
  EngineBand b(kModeMono0, 3200, 400);
  b.band.bits.assign(b.band.bits.size(), 0);
  const auto record = BitmapRecord(3, 800, 100, 1, 1, {0x000000, 0xFFFFFF}, std::vector<uint8_t>(BitmapRowBytes(1, 800) * 100, 0xFF));
  b.SelectBitmap(record);
  b->backgroundMode = 2;
  ASSERT_EQ(REBltBitmapScaled(b.engine, 4), 0);
  // Column 3199 is the last one of 800 * 4. Checking it in each row exposes a gap between chunks
  // as well as a short row.
  for (int y = 0; y < 400; ++y) ASSERT_TRUE(b.band.Bit(3199, y)) << y;
  // A second run on the same engine must succeed too, so the first may not leave a changed bitmap
  // behind.
  EXPECT_EQ(REBltBitmapScaled(b.engine, 4), 0);
  // The unscaled blit accepts 8-bit grey, but the scaled one refuses it.
  const auto grey = BitmapRecord(3, 4, 1, 1, 8, {}, {1, 2, 3, 4});
  b.SelectBitmap(grey);
  EXPECT_EQ(REBltBitmapScaled(b.engine, 2), kREUnsupported);
}

}  // namespace
}  // namespace qx::render

/*
 * Plays short operand streams against a small glyph set and reads the band back, covering
 * placement, clipping, truncated records and the dithering of mask blits. Bands start as 0xFF, so
 * that value marks pixels no glyph touched.
 */
#include "render/engine/raster/glyph.h"

#include <gtest/gtest.h>

#include "render/engine/brush/brush.h"
#include "render/engine/test/engine_test_support.h"

namespace qx::render {
namespace {

using test::EngineBand;

// A '#' is a set mask bit; the glyphs have indexes 0 and 1.
const std::vector<std::vector<std::string>> kGlyphs = {
    {"####", "#..#", "####"},
    {"#####", "....#", "....#", "....#"},
};

class GlyphTest : public ::testing::Test {
 protected:
  void Play(EngineBand& b, std::vector<uint8_t> operands, uint8_t op) {
    set_ = test::GlyphSetRecord(1, kGlyphs);
    b->glyphSet = set_;
    ops_ = std::move(operands);
    // The engine keeps raw pointers into ops_, so the operands live in the fixture and are moved
    // there before the pointers are taken.
    b->op = ops_.data();
    b->opEnd = ops_.data() + ops_.size();
    status_ = b->DrawGlyphs(b.engine, op);
  }
  std::vector<uint8_t> set_, ops_;
  int32_t status_ = 0;
};

TEST_F(GlyphTest, RunPlacesEachGlyphByItsDelta) {
  EngineBand b(kModeIndex8, 48, 8);
  b->foregroundPixel = 7;
  // After the count of 3, each entry is dy, dx and index, which puts the glyphs at (10,0), (20,0)
  // and (30,2). Pixel (34,3) is the lone mark in the second row of glyph 1.
  Play(b, {3, 0, 10, 0, 0, 10, 0, 2, 10, 1}, 100);
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(b->x, 30);
  EXPECT_EQ(b->y, 2);
  EXPECT_EQ(b->op, b->opEnd);
  EXPECT_EQ(b.band.Byte(10, 0), 7);
  EXPECT_EQ(b.band.Byte(11, 1), 0xFF);
  EXPECT_EQ(b.band.Byte(20, 0), 7);
  EXPECT_EQ(b.band.Byte(34, 3), 7) << "third glyph two rows lower";
  EXPECT_EQ(b.band.Byte(30, 3), 0xFF);
}

TEST_F(GlyphTest, GlyphLeftOfColumnZeroDropsItsLeftColumns) {
  EngineBand b(kModeRgb24, 16, 8);
  b->foreground = 0x0000FF;
  b->x = -3;
  Play(b, {1}, 96);
  // Glyph 2 rows: "#####" then "....#": columns 3 and 4 remain at 0 and 1.
  EXPECT_EQ(b.band.Byte(0, 0, 1), 0);
  EXPECT_EQ(b.band.Byte(1, 0, 1), 0);
  EXPECT_EQ(b.band.Byte(2, 0, 1), 0xFF);
  EXPECT_EQ(b.band.Byte(0, 1, 1), 0xFF);
  EXPECT_EQ(b.band.Byte(1, 1, 1), 0);
  EXPECT_EQ(b.band.Byte(1, 1, 0), 0xFF);
}

TEST_F(GlyphTest, GlyphOutsideTheBandOrUnknownDrawsNothing) {
  EngineBand b(kModeIndex8, 16, 4, 10);
  b->x = 20;
  b->y = 10;
  Play(b, {0}, 96);
  b->x = 0;
  // The band covers page rows 10 to 13, so row 14 is the first one below it.
  b->y = 14;
  Play(b, {0}, 96);
  b->y = 10;
  Play(b, {9}, 96);
  for (const uint8_t v : b.band.bits) EXPECT_EQ(v, 0xFF);
  // Op 98 needs three bytes and gets two.
  Play(b, {0, 0}, 98);
  EXPECT_EQ(status_, kREFault) << "an entry cut short by the record";
}

TEST_F(GlyphTest, MonoMaskDithersTheForegroundWithoutTheOrigin) {
  EngineBand b(kModeMono0, 8, 8);
  // A nonzero origin would shift the pattern if the mask blit used it; the expected values index
  // the matrix by plain x and y.
  b->ditherOriginX = 5;
  b->foregroundPixel = 128;
  b.band.bits.assign(b.band.bits.size(), 0);
  const uint8_t full[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  b->BltMask(b.engine, PlotPosition{0, 0}, full, 0, 1, 8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(b.band.Bit(x, y), kDitherMode0[y * 8 + x] <= 128);
  }
}

TEST_F(GlyphTest, PlanarGreyForegroundUsesTheFirstMatrixInEveryPlane) {
  EngineBand b(kModePlanar, 8, 8);
  b->foreground = 0xC8C8C8;
  const uint8_t full[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  b->BltMask(b.engine, PlotPosition{0, 0}, full, 0, 1, 8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int k = 1; k < 3; ++k) EXPECT_EQ(b.band.Row(y, k)[0], b.band.Row(y, 0)[0]);
  }
}

}  // namespace
}  // namespace qx::render

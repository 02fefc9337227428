/*
 * Checks fills by reading back a band bitmap after calling the engine's FillRect member, so each
 * mode runs the routine set up for it. The bitmaps start with 0xFF in every byte, which is why
 * most tests paint black or invert: an untouched pixel is then easy to tell.
 */
#include "render/engine/raster/fill_rect.h"

#include <gtest/gtest.h>

#include "render/engine/test/engine_test_support.h"
#include "render/engine/brush/brush.h"
#include "render/engine/play/interpreter.h"

namespace qx::render {
namespace {

using test::BandBitmap;

// The spans are one that crosses a byte boundary, one inside a single byte, and one of three whole
// bytes, where the first byte is not counted in the 16.
TEST(BitSpanMasks, EdgesAndMiddle) {
  uint8_t first, last;
  uint32_t count;
  EXPECT_EQ(REBitSpanMasks(3, 10, &first, &last, &count), 0u);
  EXPECT_EQ(first, 0x1F);
  EXPECT_EQ(last, 0xF8);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(REBitSpanMasks(3, 2, &first, &last, &count), 0u);
  EXPECT_EQ(first, 0x18);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(REBitSpanMasks(0, 24, &first, &last, nullptr), 16u);
  EXPECT_EQ(first, 0xFF);
  EXPECT_EQ(last, 0);
}

class FillTest : public ::testing::Test {
 protected:
  // Opens a new engine, so tests set rop3, position and clip after this call.
  void Open(uint32_t mode, int width = 64, int rows = 16) {
    page_ = test::PageOf(width, rows, rows);
    engine_ = test::OpenEngine(mode, page_);
    ASSERT_NE(engine_, nullptr);
    band_ = std::make_unique<BandBitmap>(mode, width, rows);
    engine_->target = &band_->desc;
    engine_->bandTop = 0;
    engine_->bandBottom = static_cast<int16_t>(rows);
    engine_->bandRight = static_cast<int16_t>(width);
    ResetBandState(engine_);
  }
  // Runs before band_ is destroyed, so the target still exists while the engine is closed.
  void TearDown() override { REClosePage(&engine_); }
  // Style 0 keeps the fill on the unmasked path, even in transparent mode.
  void Brush(uint32_t colour) {
    engine_->brushId = kPlainColourId + colour;
    engine_->brush = BrushView{0, colour, 0};
    engine_->hasBrush = true;
    RESelectBrush(engine_);
  }
  PAGESTUFFtag page_{};
  RenderEngine* engine_ = nullptr;
  std::unique_ptr<BandBitmap> band_;
};

TEST_F(FillTest, InvertCoversExactlyTheSpan) {
  Open(kModeMono0);
  engine_->rop3 = 0x55;
  engine_->x = 3;
  engine_->y = 2;
  ASSERT_EQ(engine_->FillRect(engine_, 10, 1), 0);
  // Ten pixels from column 3 turn the two bytes into 0xE0 and 0x07.
  EXPECT_EQ(band_->Row(2)[0], static_cast<uint8_t>(~0x1F));
  EXPECT_EQ(band_->Row(2)[1], static_cast<uint8_t>(~0xF8));
  EXPECT_EQ(band_->Row(2)[2], 0xFF);
  EXPECT_EQ(band_->Row(1)[0], 0xFF);
}

TEST_F(FillTest, SourceCodesPaintBlackInEveryFormat) {
  for (const uint32_t mode : {kModeMono0, kModeMono1, kModePlanar, kModeIndex8, kModeRgb24}) {
    Open(mode);
    engine_->rop3 = 0xCC;
    engine_->x = 8;
    engine_->y = 0;
    engine_->FillRect(engine_, 8, 1);
    for (int k = 0; k < band_->desc.bmPlanes; ++k) {
      EXPECT_EQ(band_->Row(0, k)[IsOneBitMode(mode) ? 1 : 8], 0) << mode;
      EXPECT_EQ(band_->Row(0, k)[IsOneBitMode(mode) ? 0 : 7], 0xFF) << mode;
    }
    // The next Open overwrites the pointer, so each engine is closed here. After the last one
    // TearDown calls REClosePage again, which must accept that.
    REClosePage(&engine_);
  }
}

TEST_F(FillTest, ClipCutsRowsToTheBand) {
  Open(kModeRgb24, 16, 8);
  engine_->bandTop = 10;
  engine_->bandBottom = 18;
  engine_->clip = 1;
  engine_->rop3 = 0x00;
  engine_->x = 0;
  engine_->y = 8;  // two rows above the band
  engine_->FillRect(engine_, 4, 5);
  // The fill covers page rows 8 to 12. The band starts at row 10, so rows 10 to 12 remain, which
  // are rows 0 to 2 of the bitmap.
  for (int row = 0; row < 8; ++row) EXPECT_EQ(band_->Byte(0, row), row < 3 ? 0 : 0xFF) << row;
}

TEST_F(FillTest, WidthZeroAndColumnsOutsideTheBitmapDrawNothing) {
  Open(kModeIndex8, 16, 4);
  engine_->rop3 = 0x00;
  engine_->x = 2;
  engine_->FillRect(engine_, 0, 4);
  engine_->x = -20;
  engine_->FillRect(engine_, 10, 4);
  engine_->x = 16;
  engine_->FillRect(engine_, 10, 4);
  for (const uint8_t b : band_->bits) ASSERT_EQ(b, 0xFF);
  engine_->x = 12;
  engine_->FillRect(engine_, 100, 1);  // cut at the bitmap's right edge
  EXPECT_EQ(band_->Byte(11, 0), 0xFF);
  EXPECT_EQ(band_->Byte(15, 0), 0);
}

TEST_F(FillTest, PaletteFormatConstantsUseThePaletteIndexOrTheByte) {
  Open(kModeIndex8, 16, 1);
  engine_->rop3 = 0xFF;
  // Another value goes in first, since a white fill over 0xFF bytes would prove nothing.
  band_->bits.assign(band_->bits.size(), 7);
  engine_->FillRect(engine_, 16, 1);
  EXPECT_EQ(band_->Byte(0, 0), 0xFF) << "without a palette the byte itself";
}

TEST_F(FillTest, SolidMidGreyDithersAgainstTheMatrixAtTheOrigin) {
  Open(kModeMono0, 16, 8);
  Brush(0x808080);
  engine_->rop3 = 0xF0;
  engine_->x = 0;
  engine_->y = 0;
  engine_->FillRect(engine_, 16, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) EXPECT_EQ(band_->Bit(x, y), 128 >= Threshold(*engine_, 1, x, y)) << x << "," << y;
  }
}

TEST_F(FillTest, TransparentHatchChangesOnlyHatchPixels) {
  Open(kModeRgb24, 16, 16);
  engine_->brushId = 5;
  engine_->brush = BrushView{2, 0x0000FF, 0};  // red horizontal hatch
  engine_->hasBrush = true;
  RESelectBrush(engine_);
  engine_->rop3 = 0xF0;
  engine_->backgroundMode = 1;
  engine_->x = 0;
  engine_->y = 0;
  engine_->FillRect(engine_, 16, 16);
  for (int y = 0; y < 16; ++y) {
    // Scale 1 samples every eighth master row: rows 3 and 4 of each 8 (master rows 24, 32).
    const bool hatch = y % 8 == 3 || y % 8 == 4;
    // Plane 0 is 0xFF for red and for untouched white alike, so only plane 1 shows where the hatch
    // was drawn.
    EXPECT_EQ(band_->Byte(5, y, 0), 0xFF) << y;
    EXPECT_EQ(band_->Byte(5, y, 1), hatch ? 0 : 0xFF) << y;
  }
}

}  // namespace
}  // namespace qx::render

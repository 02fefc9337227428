/*
 * Tests the adapters in two ways. The fixture tests bind a table of small recording functions to
 * an engine band whose top is page row 100, call the engine's slots, and compare the logged
 * arguments with the expected clipping. The module tests bind the real renderer, play whole
 * records through it, and compare pixels with the engine's own three-plane output or with the same
 * line drawn in one band. Both need the renderer bound before a slot is called or a record is
 * played. The recorder is reached through one global pointer that the fixture sets and clears.
 */
#include "render/engine/external/external.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "render/engine/test/engine_test_support.h"
#include "render/engine/play/interpreter.h"
#include "render24/render24_fixture.h"
#include "tests/support/machine_root.h"

namespace qx::render {
namespace {

// A renderer that records the calls it gets.
struct Calls {
  std::vector<std::string> log;
  int realised = 0, released = 0;
  RPLogBrush lastBrush{};
  // Kept as a flag because the pattern description lives on the adapter's stack, so the pointer in
  // lastBrush is stale once the call returns.
  bool patternSeen = false;
  RPColours colours{};
  int x = 0, y = 0, width = 0, height = 0, firstBit = 0;
  int pixels = 0;
};
// The table entries are plain functions without a user argument, so they find the current recorder
// here.
Calls* g_calls = nullptr;

// Answers the three forms of the call: no brush and no output asks for the size, a brush without
// output is a release, and a brush with output is a realisation.
int32_t Realize(DeviceContext*, void* brush, RPBrush* out, DWORD, DWORD, DWORD, DWORD, DWORD) {
  if (out == nullptr) {
    if (brush != nullptr) ++g_calls->released;
    return brush == nullptr ? kRPBrushSize : 0;
  }
  ++g_calls->realised;
  g_calls->lastBrush = *static_cast<RPLogBrush*>(brush);
  g_calls->patternSeen = g_calls->lastBrush.pPatternBitmap != nullptr;
  return kRPBrushSize;
}
int32_t Pixel(DeviceContext*, const BITMAP_DESC*, int32_t, int32_t, DWORD, DWORD) {
  ++g_calls->pixels;
  return 0;
}
int32_t DrawLine(DeviceContext*, const BITMAP_DESC*, const RPLineSegment* s, DWORD, DWORD, DWORD, DWORD) {
  g_calls->log.push_back("line " + std::to_string(s->y1) + " " + std::to_string(s->y2));
  return 0;
}
int32_t BitBlt(DeviceContext*, const BITMAP_DESC*, int32_t x, int32_t y, int32_t w, int32_t h, const BITMAP_DESC* source,
               DWORD rop3, const RPBrush*, const RPColours* colours, DWORD, const BYTE*, int32_t firstBit) {
  // The raster code is logged in decimal, so 0xF0 shows up as 240 and 0xE2 as 226.
  g_calls->log.push_back(std::string(source ? "blt" : "fill") + " rop " + std::to_string(rop3));
  g_calls->x = x, g_calls->y = y, g_calls->width = w, g_calls->height = h, g_calls->firstBit = firstBit;
  g_calls->colours = *colours;
  return 0;
}

class ExternalTest : public ::testing::Test {
 protected:
  // The band is 64 pixels wide and covers page rows 100 to 109.
  ExternalTest() : b_(kModeIndex8, 64, 10, 100) {
    g_calls = &calls_;
    RPCapabilities table{};
    table.pfnRealizeBrush = Realize;
    table.pfnPixel = Pixel;
    table.pfnDrawLine = DrawLine;
    table.pfnBitBlt = BitBlt;
    b_->cache.clear();
    EXPECT_EQ(BindExternalRenderer(b_.engine, nullptr, table), 0);
    b_->clip = 1;
  }
  // The recorder is a member and goes away with the fixture, so the global must not keep pointing
  // at it.
  ~ExternalTest() override { g_calls = nullptr; }
  Calls calls_;
  test::EngineBand b_;
};

TEST_F(ExternalTest, RectanglesAreCutToTheBandRows) {
  b_->x = 5;
  b_->y = 98;  // two rows above the band
  b_->rop3 = 0xF0;
  // The rectangle covers rows 98 to 102. Rows 100 to 102 are inside the band, which gives band row
  // 0 and height 3.
  b_->FillRect(b_.engine, 7, 5);
  ASSERT_EQ(calls_.log, std::vector<std::string>{"fill rop 240"});
  EXPECT_EQ(calls_.y, 0);
  EXPECT_EQ(calls_.height, 3);
  b_->y = 120;
  // Row 120 is below the band, so the log must not grow.
  b_->FillRect(b_.engine, 7, 5);
  EXPECT_EQ(calls_.log.size(), 1u);
}

TEST_F(ExternalTest, GlyphLeftOfColumnZeroStartsThreeBitsIn) {
  const auto set = test::GlyphSetRecord(1, {{"#####", "#####"}});
  b_->glyphSet = set;
  const uint8_t ops[] = {0};
  b_->op = ops;
  b_->opEnd = ops + 1;
  b_->x = -3;
  b_->y = 104;
  // The glyph is five columns wide and starts at column -3, so three bits are skipped and two
  // columns remain at column 0. Page row 104 is band row 4.
  b_->DrawGlyphs(b_.engine, 96);
  ASSERT_EQ(calls_.log, std::vector<std::string>{"blt rop 226"});
  EXPECT_EQ(calls_.x, 0);
  EXPECT_EQ(calls_.y, 4);
  EXPECT_EQ(calls_.width, 2);
  EXPECT_EQ(calls_.firstBit, 3);
  const DWORD background = calls_.colours.dwBackground;  // a packed field: read by value
  EXPECT_EQ(background, 0xFFFFFFu);
}

TEST_F(ExternalTest, SolidLinesGoToTheRendererCutToTheBandRowsStyledOnesPixelByPixel) {
  RELineSegment s;
  // Page rows 101 to 105 all lie in the band and become rows 1 to 5.
  RESetupLine(0, 101, 30, 105, s, 0);
  b_->line = &s;
  b_->DrawLine(b_.engine);
  // This upright line passes right through the band, so it must arrive as band rows 0 to 9.
  RESetupLine(0, 10, 0, 500, s, 0);
  b_->DrawLine(b_.engine);
  EXPECT_EQ(calls_.log, (std::vector<std::string>{"line 1 5", "line 0 9"}));
  EXPECT_EQ(calls_.pixels, 0);
  // Any pen style other than 0 sends the line to the pixel walk instead of the line entry.
  b_->penStyle = 1;
  b_->DrawLine(b_.engine);
  EXPECT_EQ(calls_.log.size(), 2u);
  EXPECT_EQ(calls_.pixels, 10) << "only the band's ten rows";
  // The segment is a local variable, so the engine must not keep its address.
  b_->line = nullptr;
}

TEST_F(ExternalTest, BrushesAreRealisedAndReleasedWithTheirPattern) {
  b_.list.records[3] = test::BitmapRecord(3, 8, 8, 1, 1, {}, std::vector<uint8_t>(32, 0x55), 0, 12);
  b_.SelectBrush(4, 3, 3);
  EXPECT_EQ(calls_.realised, 1);
  EXPECT_TRUE(calls_.patternSeen);
  // The pattern record has to be unlocked again once the brush is realised.
  EXPECT_EQ(b_.list.locks[3], 0);
  // Selecting a second brush releases the first, and closing then releases the second, hence the
  // counts 1 and 2.
  b_.SelectBrush(kPlainColourId, 0, 0);
  EXPECT_EQ(calls_.released, 1);
  CloseExternalRenderer(b_.engine);
  EXPECT_EQ(calls_.released, 2);
}

}  // namespace
}  // namespace qx::render

namespace qx::render {
namespace {

// The real renderer behind the adapters draws a band as the engine's own three-plane format
// does: brush fills under pattern codes and straight solid lines.
TEST(ExternalModule, RendererDrawsTheBandAsTheRgbFormat) {
  render24::fixture::TestBand colourBand(48, 8, 0xFF);
  const render24::fixture::Renderer renderer(qx::test::DriverDirectory());
  test::EngineBand internal(kModeRgb24, 48, 8);
  test::EngineBand external(kModeRgb24, 48, 8);
  external->cache.clear();
  ASSERT_EQ(BindExternalRenderer(external.engine, nullptr, renderer.table()), 0);
  // The real renderer draws through a device context, so it must be in place before the record is
  // played.
  external->deviceContext = colourBand.dc();
  const auto record = test::BandOps()
                          .Colours(2, 0x000000, 0xFFFFFF)
                          .Select(kPlainColourId + 0x0000FF)
                          .Rop(0xF0).MoveTo(2, 1).Rect(20, 5)
                          .Rop(0x5A).MoveTo(10, 0).Rect(8, 8)
                          .Rop(0xF0).MoveTo(0, 7).LineTo(40, 7).MoveTo(44, 0).LineTo(44, 8)
                          .Record(1, 0, 7);
  const KVRECT rows{0, 0, 48, 8};
  ASSERT_EQ(REPlayBand(internal.engine, &internal.band.desc, rows, record.data()), 0);
  ASSERT_EQ(REPlayBand(external.engine, const_cast<BITMAP_DESC*>(colourBand.desc()), rows, record.data()), 0);
  EXPECT_EQ(colourBand.Bytes(), internal.band.bits);
  // Row 2, column 3 lies in the first rectangle and outside the XOR one, so it must still be plain
  // red. This also guards against both bands matching because they are empty.
  EXPECT_EQ(colourBand.Pixel(2, 3), 0x0000FFu);
}

}  // namespace
}  // namespace qx::render

namespace qx::render {
namespace {

// The pixels of one 8-row page strip drawn through the real renderer in bands of the given
// heights, as 0x00BBGGRR per row and column.
std::vector<uint32_t> DrawInBands(const std::vector<uint8_t>& record, const std::vector<int>& heights) {
  constexpr int kWidth = 48;
  const render24::fixture::Renderer renderer(qx::test::DriverDirectory());
  std::vector<uint32_t> pixels;
  int top = 0;
  for (const int height : heights) {
    render24::fixture::TestBand band(kWidth, height, 0xFF);
    // The engine gets the band's top row, while the band bitmap itself starts at row 0.
    test::EngineBand engine(kModeRgb24, kWidth, height, top);
    engine->cache.clear();
    EXPECT_EQ(BindExternalRenderer(engine.engine, nullptr, renderer.table()), 0);
    engine->deviceContext = band.dc();
    // The rectangle is in page rows, from the band top up to but not including the next band's
    // top.
    const KVRECT rows{0, static_cast<SHORT>(top), kWidth, static_cast<SHORT>(top + height)};
    EXPECT_EQ(REPlayBand(engine.engine, const_cast<BITMAP_DESC*>(band.desc()), rows, record.data()), 0);
    for (int row = 0; row < height; ++row) {
      // Bands are taken from the top down, so the pixels end up in page order and can be compared
      // whatever the band heights.
      for (int column = 0; column < kWidth; ++column) pixels.push_back(band.Pixel(row, column));
    }
    top += height;
  }
  return pixels;
}

// A solid line that crosses band edges is cut to each band's rows before the renderer walks
// it, so the band edges never change which pixels it takes.
TEST(ExternalModule, ALineGivesTheSamePixelsWhateverTheBanding) {
  // The lines cover shallow, steep and diagonal slopes, drawn both down and up the page.
  const struct {
    int16_t x1, y1, x2, y2;
  } lines[] = {{0, 0, 40, 7}, {40, 0, 0, 7}, {0, 7, 40, 0}, {3, 0, 9, 7}, {9, 7, 3, 0}, {0, 0, 7, 7}, {5, 1, 30, 6}};
  // The heights in each list add up to 8, the height of the strip.
  const std::vector<std::vector<int>> bandings = {{4, 4}, {3, 5}, {1, 7}, {5, 2, 1}, {1, 1, 1, 1, 1, 1, 1, 1}};
  for (const auto& l : lines) {
    const auto record = test::BandOps()
                            .Colours(2, 0x000000, 0xFFFFFF)
                            .Rop(0xF0).MoveTo(l.x1, l.y1).LineTo(l.x2, l.y2)
                            .Record(1, 0, 7);
    const std::vector<uint32_t> whole = DrawInBands(record, {8});
    // The band starts white and the line is black, so counting black pixels shows that the line
    // was really drawn and not missing from both sides of the comparison.
    const auto inked = std::count(whole.begin(), whole.end(), 0x000000u);
    // The renderer takes a long run only where the error term is above 0, one pixel fewer than
    // the set-up allowed for on some lines.
    EXPECT_GE(inked, std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) - 1);
    for (const auto& heights : bandings) {
      EXPECT_EQ(DrawInBands(record, heights), whole)
          << "line (" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ") in " << heights.size() << " bands";
    }
  }
}

}  // namespace
}  // namespace qx::render

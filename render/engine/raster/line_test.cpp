/*
 * Tests line drawing from set-up to pixels: Draw prepares a segment with RESetupLine, runs
 * REDrawLine on a small band, and the tests read the band back. Every test that draws sets rop3 to
 * 0xF0, which copies the pen whatever the destination holds. Pen and dash settings live in the
 * band's engine, so they must be set before Draw, and the dash phase lasts from one Draw to the
 * next.
 */
#include "render/engine/raster/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "render/engine/test/engine_test_support.h"

namespace qx::render {
namespace {

using test::EngineBand;

void Draw(EngineBand& b, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RELineSegment segment;
  RESetupLine(x1, y1, x2, y2, segment, b->penStyle);
  b->line = &segment;
  REDrawLine(b.engine);
  // The segment is a local of this function, so the engine must not keep pointing at it after the
  // return.
  b->line = nullptr;
}

std::string Row(EngineBand& b, int y, int width) {
  std::string s;
  for (int x = 0; x < width; ++x) s += b.band.Byte(x, y) == 0xFF ? '.' : '#';
  return s;
}

TEST(Line, HorizontalLineOfTenPixels) {
  EngineBand b(kModeIndex8, 16, 1);
  b->rop3 = 0xF0;
  Draw(b, 2, 0, 12, 0);
  // The end pixel is left out, so 2 to 12 inks columns 2 to 11.
  EXPECT_EQ(Row(b, 0, 16), "..##########....");
}

// A solid line takes its start pixel and leaves out its end pixel whichever way it runs.
TEST(Line, EveryLineStartsAtItsStartPixelAndStopsBeforeItsEnd) {
  // The first six entries are three lines, each taken in both directions: flat, mostly horizontal
  // and mostly vertical. The last is an exact diagonal.
  const struct {
    int16_t x1, y1, x2, y2;
  } lines[] = {{12, 0, 2, 0}, {2, 0, 12, 0}, {14, 5, 1, 1}, {1, 1, 14, 5}, {9, 0, 4, 7}, {4, 7, 9, 0}, {10, 7, 3, 0}};
  for (const auto& l : lines) {
    EngineBand b(kModeIndex8, 16, 8);
    b->rop3 = 0xF0;
    Draw(b, l.x1, l.y1, l.x2, l.y2);
    int inked = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) inked += b.band.Byte(x, y) != 0xFF;
    }
    const std::string name = std::to_string(l.x1) + "," + std::to_string(l.y1) + " to " + std::to_string(l.x2) + "," +
                             std::to_string(l.y2);
    EXPECT_NE(b.band.Byte(l.x1, l.y1), 0xFF) << name;
    EXPECT_EQ(b.band.Byte(l.x2, l.y2), 0xFF) << name;
    // One pixel is drawn per step of the longer extent, so 14,5 to 1,1 inks 13. A gap or a doubled
    // pixel where two runs meet would change the count.
    EXPECT_EQ(inked, std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1))) << name;
  }
}

TEST(Line, DashStyleOneAtScaleTwoIsFortyOnSixteenOff) {
  EngineBand b(kModeIndex8, 120, 1);
  b->rop3 = 0xF0;
  b->penStyle = 1;
  b->styleScaleX = 2;
  Draw(b, 0, 0, 120, 0);
  const std::string row = Row(b, 0, 120);
  // The dash table {20, 8} doubles to 40 and 16, so the pattern repeats every 56 pixels.
  EXPECT_EQ(row.substr(0, 56), std::string(40, '#') + std::string(16, '.'));
  EXPECT_EQ(row.substr(56, 56), std::string(40, '#') + std::string(16, '.'));
  EXPECT_EQ(b->stylePosition, 120 % 28);
}

TEST(Line, OpaqueModeDrawsGapsInTheBackground) {
  EngineBand b(kModeRgb24, 16, 1);
  b->rop3 = 0xF0;
  b->penStyle = 2;  // dots of 4
  b->backgroundMode = 2;
  b->background = 0x00FF00;
  Draw(b, 0, 0, 16, 0);
  EXPECT_EQ(b.band.Byte(0, 0, 1), 0);     // drawn: black
  EXPECT_EQ(b.band.Byte(4, 0, 1), 0xFF);  // gap: green
  // The background has no red, so plane 0 must be 0 in the gap.
  EXPECT_EQ(b.band.Byte(4, 0, 0), 0);
}

TEST(Line, StyledRightToLeftStartsItsDashesAtTheGivenStart) {
  EngineBand b(kModeIndex8, 40, 1);
  b->rop3 = 0xF0;
  b->penStyle = 2;
  Draw(b, 30, 0, 0, 0);
  const std::string row = Row(b, 0, 40);
  // The dashes are counted from x = 30 leftwards: ink on 30 to 27, then a gap on 26 to 23.
  EXPECT_EQ(row.substr(27, 4), "####");
  EXPECT_EQ(row.substr(23, 4), "....");
}

TEST(Line, NullPenDrawsNothingUnlessAUserStyleIsSet) {
  EngineBand b(kModeIndex8, 16, 1);
  b->rop3 = 0xF0;
  b->penStyle = 5;
  Draw(b, 0, 0, 16, 0);
  EXPECT_EQ(Row(b, 0, 16), "................");
  b->hasUserStyle = true;
  // The period must match the dashes, 2 + 4. The null pen's Draw returned early and left the dash
  // phase alone, so this line starts with a full dash.
  b->userStyleWord = 6;
  b->userDashes = {2, 4};
  Draw(b, 0, 0, 16, 0);
  EXPECT_EQ(Row(b, 0, 16), "##....##....##..");
}

TEST(Line, MidGreyPenOnOneBitSetsEveryOtherPixel) {
  EngineBand b(kModeMono0, 64, 1);
  b->rop3 = 0xF0;
  b->foregroundPixel = 128;
  b->penStyle = 1;
  b->hasUserStyle = true;
  b->userStyleWord = 1000;
  // The second entry is an empty gap that the dash walk steps over, so all 64 pixels are inked.
  // Level 128 then turns on the first pixel of each pair, giving 32.
  b->userDashes = {1000, 0};
  Draw(b, 0, 0, 64, 0);
  int light = 0;
  for (int x = 0; x < 64; ++x) light += b.band.Bit(x, 0);
  EXPECT_EQ(light, 32);
}

// A slanted line drawn band by band gives the pixels of the same line drawn in one band.
TEST(Line, RandomLinesSplitAtBandEdgesEqualTheWholeLine) {
  // The fixed seed repeats the same 40 lines on each run, so a reported trial number can be
  // reproduced.
  std::mt19937 random(3);
  for (int trial = 0; trial < 40; ++trial) {
    const auto c = [&](int n) { return static_cast<int16_t>(random() % n); };
    const int16_t x1 = c(64), y1 = c(48), x2 = c(64), y2 = c(48);
    EngineBand whole(kModeIndex8, 64, 48);
    whole->rop3 = 0xF0;
    Draw(whole, x1, y1, x2, y2);
    // Bands of 7 rows over 48 leave a last one of 6. Each band walks the whole line and drops
    // pixels outside its rows, so the run errors match those of the undivided line.
    for (int top = 0; top < 48; top += 7) {
      const int rows = std::min(7, 48 - top);
      EngineBand band(kModeIndex8, 64, rows, top);
      band->rop3 = 0xF0;
      band->clip = 1;
      Draw(band, x1, y1, x2, y2);
      for (int y = 0; y < rows; ++y) ASSERT_EQ(Row(band, y, 64), Row(whole, top + y, 64)) << trial;
    }
  }
}

TEST(Line, SlopeOneHalfWithRisingEndUsesTheExchangedTie) {
  RELineSegment s;
  RESetupLine(0, 5, 10, 0, s, 0);
  EXPECT_EQ(s.stepX, 1);
  // The extents 10 and 5 are exactly two to one, so flat or diagonal runs would both fit; a stepY
  // of -1 shows that diagonal ones were chosen.
  EXPECT_EQ(s.stepY, -1) << "runs of diagonal steps";
  EXPECT_EQ(s.sliceX, 0);
  EXPECT_EQ(s.sliceY, 1);
}

}  // namespace
}  // namespace qx::render

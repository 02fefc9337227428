/*
 * Draws a prepared segment as runs of pixels. REDrawLine works out the run lengths and passes each
 * run to the PlotLine slot, whose signature the REPlotLine routines share. Those plotters leave
 * stepping, dashes and clipping to WalkLine and add the pixel write for their format. The dash
 * phase carries over between lines in stylePosition, and the diffusion error of the 1-bit formats
 * in lineDither, so the order of lines affects the output.
 */
#include "render/engine/raster/line.h"

#include <algorithm>
#include <cstdlib>

#include "render/engine/raster/fill_rect.h"
#include "render/engine/raster/rop3.h"

namespace qx::render {

namespace {

// Entries alternate drawn and skipped lengths, drawn first, so an even index means ink. The
// periods in DashPatternOf are the sums, such as 14 + 8 + 4 + 8 = 34 for kDashDot.
constexpr uint32_t kSolid[] = {65535, 0};
constexpr uint32_t kDash[] = {20, 8};
constexpr uint32_t kDot[] = {4, 4};
constexpr uint32_t kDashDot[] = {14, 8, 4, 8};
constexpr uint32_t kDashDotDot[] = {14, 8, 4, 4, 4, 8};
constexpr uint32_t kNull[] = {0, 65535};

}  // namespace

// A user style wins over the pen style. The result then points into userDashes, so changing that
// vector invalidates it, and the period comes from userStyleWord rather than from adding up the
// dashes.
DashPattern DashPatternOf(const RenderEngine& e, uint8_t penStyle) {
  if (e.hasUserStyle) {
    return {e.userDashes.data(), static_cast<uint16_t>(e.userDashes.size()), e.userStyleWord};
  }
  switch (penStyle) {
    case 1: return {kDash, 2, 28};
    case 2: return {kDot, 2, 8};
    case 3: return {kDashDot, 4, 34};
    case 4: return {kDashDotDot, 6, 42};
    case 5: return {kNull, 2, 65535};
    default: return {kSolid, 2, 65535};
  }
}

// Moves on when the current dash is used up, before counting the pixel. With kDot at scale 2,
// eight calls return true; the ninth finds drawn at 8, steps to index 1 and returns false.
bool NextDashPixel(DashState& dash, uint32_t scale) {
  if (!dash.styled || dash.count == 0) return true;
  // A pattern of empty dashes has nothing to draw; bounded so it cannot spin.
  for (uint32_t guard = 0; dash.drawn >= scale * dash.dashes[dash.index] && guard <= dash.count; ++guard) {
    dash.drawn = 0;
    dash.index = static_cast<uint16_t>((dash.index + 1) % dash.count);
  }
  ++dash.drawn;
  return dash.index % 2 == 0;
}

int32_t REDrawLine(RenderEngine* e) {
  if (e->line == nullptr || e->PlotLine == nullptr) return kREOk;
  const RELineSegment& s = *e->line;
  // Leaves before stylePosition is touched, so a null pen does not shift the dashes of the next
  // line.
  if (e->penStyle == 5 && !e->hasUserStyle) return kREOk;
  const bool styled = e->penStyle != 0 || e->hasUserStyle;
  const int32_t adx = std::abs(s.x2 - s.x1), ady = std::abs(s.y2 - s.y1);
  const uint32_t scale = !styled ? 1u : (ady < adx ? e->styleScaleX : e->styleScaleY);
  const DashPattern pattern = DashPatternOf(*e, e->penStyle);
  DashState dash{pattern.dashes, pattern.count, 0, 0, styled};
  if (styled && pattern.period != 0 && pattern.count != 0) {
    uint32_t position = e->stylePosition % (pattern.period * scale);
    e->stylePosition = static_cast<uint16_t>(position);
    // Finds the dash the line starts in. Position 24 in kDashDot at scale 1 passes 14 and 8, which
    // leaves index 2 with 2 of its 4 pixels already drawn.
    for (uint32_t guard = 0; guard < pattern.count && position >= scale * pattern.dashes[dash.index]; ++guard) {
      position -= scale * pattern.dashes[dash.index];
      dash.index = static_cast<uint16_t>((dash.index + 1) % pattern.count);
    }
    dash.drawn = position;
  }
  PlotPosition at{s.x1, s.y1};
  // The plotter advances `at` and `dash` by reference, so each run continues where the one before
  // stopped.
  const auto plot = [&](int32_t count) {
    if (count > 0) e->PlotLine(e, at, dash, count, scale);
  };
  if (s.firstRun != 0) {
    plot(s.firstRun);
    // The slice step corrects the position after a run. For steps (1, -1) and slice (0, 1), it
    // takes back one upward step, so the next run starts beside the last pixel on the same row.
    at.x += s.sliceX;
    at.y += s.sliceY;
  }
  int32_t error = s.initialError;
  for (int32_t run = 0; run < s.runs; ++run) {
    int32_t length = s.runLength;
    // The sign of the error chooses the short or the long run. With runLength 2, error -1, errorUp
    // 1 and errorDown -1, the lengths go 2, 3, 2, 3.
    if (error < 0) {
      error += s.errorUp;
    } else {
      error += s.errorDown;
      ++length;
    }
    plot(length);
    at.x += s.sliceX;
    at.y += s.sliceY;
  }
  if (s.lastRun != 0) plot(s.lastRun);
  if (styled && pattern.period != 0) {
    e->stylePosition = static_cast<uint16_t>((e->stylePosition + std::max(adx, ady)) % pattern.period);
  }
  return kREOk;
}

namespace {

// Error diffusion of a level along the line: 1 (light) once the accumulator reaches 128.
uint8_t DiffuseBit(int16_t& accumulator, uint8_t level, bool solid) {
  // Black and white on a solid line are exact, so they neither use nor change the error left by
  // earlier pixels.
  if (solid && level == 0) return 0;
  if (solid && level == 255) return 1;
  accumulator = static_cast<int16_t>(accumulator + level);
  // Taking off 255 carries the excess forward. Level 128 from zero gives 1 and leaves -127; the
  // next pixel reaches 1 and gives 0.
  if (accumulator >= 128) {
    accumulator = static_cast<int16_t>(accumulator - 255);
    return 1;
  }
  return 0;
}

void PlotBit(uint8_t* byte, uint8_t bitMask, uint8_t pattern, uint8_t rop3) {
  const uint32_t d = (*byte & bitMask) ? 1 : 0;
  // The source bit is taken as 0, so the code's bits 0, 1, 4 and 5 decide. `pattern` must be 0 or
  // 1; 0xF0 then copies it and 0x5A XORs it with the destination.
  const uint32_t value = (rop3 >> (pattern * 4 + d)) & 1;
  *byte = value ? static_cast<uint8_t>(*byte | bitMask) : static_cast<uint8_t>(*byte & ~bitMask);
}

}  // namespace

void REPlotLineMono(RenderEngine* e, PlotPosition& at, DashState& dash, int32_t count, uint32_t scale) {
  const bool solid = !dash.styled;
  WalkLine(e, at, dash, count, scale, [&](int32_t x, int32_t y, bool drawn) {
    uint8_t* row = BandRow(*e, y);
    const uint8_t level = drawn ? e->foregroundPixel : e->backgroundPixel;
    // The leftmost pixel is the top bit: x = 10 is byte 1, mask 0x20. Slot 3 keeps this error
    // apart from the planar format's slots 0 to 2.
    PlotBit(row + x / 8, static_cast<uint8_t>(0x80 >> (x % 8)), DiffuseBit(e->lineDither[3], level, solid), e->rop3);
  });
}

void REPlotLinePlanar(RenderEngine* e, PlotPosition& at, DashState& dash, int32_t count, uint32_t scale) {
  const bool solid = !dash.styled;
  const uint32_t planeBytes = e->target->bmWidthBytes;
  WalkLine(e, at, dash, count, scale, [&](int32_t x, int32_t y, bool drawn) {
    uint8_t* row = BandRow(*e, y);
    const uint32_t colour = drawn ? e->foreground : e->background;
    for (int k = 0; k < 3; ++k) {
      const uint8_t bit = DiffuseBit(e->lineDither[k], Component(colour, k), solid);
      PlotBit(row + k * planeBytes + x / 8, static_cast<uint8_t>(0x80 >> (x % 8)), bit, e->rop3);
    }
  });
}

void REPlotLineIndex8(RenderEngine* e, PlotPosition& at, DashState& dash, int32_t count, uint32_t scale) {
  const Rop3ByteOp op = Rop3ByteOps[e->rop3];
  WalkLine(e, at, dash, count, scale, [&](int32_t x, int32_t y, bool drawn) {
    uint8_t* row = BandRow(*e, y);
    // The operation combines palette indices, not colours, with the pen as the pattern operand and
    // 0 as the source.
    row[x] = static_cast<uint8_t>(op(row[x], 0, drawn ? e->foregroundPixel : e->backgroundPixel));
  });
}

void REPlotLineRgb24(RenderEngine* e, PlotPosition& at, DashState& dash, int32_t count, uint32_t scale) {
  const Rop3ByteOp op = Rop3ByteOps[e->rop3];
  const uint32_t planeBytes = e->target->bmWidthBytes;
  WalkLine(e, at, dash, count, scale, [&](int32_t x, int32_t y, bool drawn) {
    uint8_t* row = BandRow(*e, y);
    const uint32_t colour = drawn ? e->foreground : e->background;
    for (int k = 0; k < 3; ++k) {
      uint8_t* d = row + k * planeBytes + x;
      *d = static_cast<uint8_t>(op(*d, 0, Component(colour, k)));
    }
  });
}

}  // namespace qx::render

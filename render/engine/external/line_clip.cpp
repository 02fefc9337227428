#include "render/engine/external/line_clip.h"

#include "inc/rp_interface.h"

namespace qx::render {
namespace {

// One run of the walk: where its first pixel is, how many pixels it has, and the error term
// that the whole runs after it start from.
struct RunAt {
  int32_t x, y, count, errorAfter;
};

struct Cut {
  bool found = false;
  int32_t firstRun = -1, lastRun = -1;  // run indices of the first and last pixel inside
  int32_t firstPixel = 0, lastPixel = 0;  // pixel index within those runs
  RunAt first{}, last{};
  int32_t errorAfterFirst = 0;
};

// The walk's runs in order: the first run, the whole runs, the last run (empty ones included,
// so that an index names the same run for every band).
template <typename Visit>
void WalkRuns(const RELineSegment& s, Visit visit) {
  const int32_t runs = static_cast<uint16_t>(s.runs);
  const int32_t runLength = static_cast<uint16_t>(s.runLength);
  int32_t x = s.x1, y = s.y1;
  int32_t error = s.initialError;
  const auto run = [&](int32_t index, int32_t count) {
    if (!visit(index, RunAt{x, y, count, error})) return false;
    x += count * s.stepX + s.sliceX;
    y += count * s.stepY + s.sliceY;
    return true;
  };
  if (!run(0, static_cast<uint16_t>(s.firstRun))) return;
  for (int32_t i = 0; i < runs; ++i) {
    const bool longRun = static_cast<int16_t>(error) > 0;
    error = static_cast<int16_t>(error + (longRun ? s.errorDown : s.errorUp));
    if (!run(i + 1, longRun ? runLength + 1 : runLength)) return;
  }
  run(runs + 1, static_cast<uint16_t>(s.lastRun));
}

}  // namespace

int RELineClipRows(int32_t top, int32_t bottom, RELineSegment& s) {
  Cut cut;
  bool left = false;
  if (RPLineCountsFit(s.firstRun, s.runs, s.runLength, s.lastRun)) {
    WalkRuns(s, [&](int32_t index, const RunAt& run) {
      for (int32_t k = 0; k < run.count; ++k) {
        const int32_t y = run.y + k * s.stepY;
        if (y < top || y >= bottom) {
          left = true;
          if (cut.found) return false;  // rows change one way: nothing further comes back in
          continue;
        }
        if (!cut.found) {
          cut.found = true;
          cut.firstRun = index, cut.firstPixel = k, cut.first = run;
        }
        cut.lastRun = index, cut.lastPixel = k, cut.last = run;
      }
      return true;
    });
  }
  RELineSegment out = s;
  out.firstRun = out.lastRun = out.runs = 0;
  if (!cut.found) {
    out.y1 = out.y2 = 0;
    s = out;
    return 1;
  }
  out.x1 = static_cast<SHORT>(cut.first.x + cut.firstPixel * s.stepX);
  out.y1 = static_cast<SHORT>(cut.first.y + cut.firstPixel * s.stepY - top);
  out.x2 = static_cast<SHORT>(cut.last.x + cut.lastPixel * s.stepX);
  out.y2 = static_cast<SHORT>(cut.last.y + cut.lastPixel * s.stepY - top);
  if (cut.firstRun == cut.lastRun) {
    out.firstRun = static_cast<SHORT>(cut.lastPixel - cut.firstPixel + 1);
  } else {
    out.firstRun = static_cast<SHORT>(cut.first.count - cut.firstPixel);
    out.runs = static_cast<SHORT>(cut.lastRun - cut.firstRun - 1);
    out.lastRun = static_cast<SHORT>(cut.lastPixel + 1);
    out.initialError = static_cast<SHORT>(cut.first.errorAfter);
  }
  s = out;
  return left ? 1 : 0;
}

}  // namespace qx::render

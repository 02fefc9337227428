// Every operand is checked against the record before it is read; a record that ends early or
// names a bad object ends the band with a fault, and the objects it selected are released.
#include "render/engine/play/interpreter.h"

#include <algorithm>

#include "inc/rp_interface.h"
#include "render/engine/brush/brush.h"
#include "render/engine/raster/glyph.h"
#include "render/engine/raster/rop3.h"

namespace qx::render {
namespace {

// The op bytes of a band or continuation record: behind the header, bounded both by the
// record's length and by its op-byte count.
bool EnterRecord(RenderEngine* e, std::span<const uint8_t> record) {
  if (record.size() < kBandHeaderBytes) return false;
  const uint8_t* p = record.data();
  // The smaller bound wins: a count of 10 with 6 bytes behind the header gives 6 op bytes.
  const size_t opBytes = std::min<size_t>(ReadU16(p + 20), record.size() - kBandHeaderBytes);
  e->op = p + kBandHeaderBytes;
  e->opEnd = e->op + opBytes;
  return true;
}

// The readers below move the op pointer without checking it. Their bytes must first be claimed
// through TakeOperands, either by the main loop or by the op itself.
uint8_t U8(RenderEngine* e) { return *e->op++; }
int8_t S8(RenderEngine* e) { return static_cast<int8_t>(*e->op++); }
uint16_t U16(RenderEngine* e) {
  const uint16_t v = ReadU16(e->op);
  e->op += 2;
  return v;
}
int16_t S16(RenderEngine* e) { return static_cast<int16_t>(U16(e)); }
uint32_t U32(RenderEngine* e) {
  const uint32_t v = ReadU32(e->op);
  e->op += 4;
  return v;
}

// The indexed format looks the colour up; the other formats work from its grey level.
uint8_t PixelValue(RenderEngine* e, uint32_t colour) {
  if (e->mode == kModeIndex8) return IndexOf(e, colour);
  return GreyLevel(colour);
}

void ReleaseBrush(RenderEngine* e) {
  // Plain colours and directly supplied brushes hold no lock, so only list objects are unlocked.
  if (e->hasBrush && e->brushIsListObject) UnlockObject(*e, e->brushId);
  e->hasBrush = false;
  e->brushIsListObject = false;
}

void ReleaseGlyphSet(RenderEngine* e) {
  if (!e->glyphSet.empty()) UnlockObject(*e, e->glyphSetId);
  e->glyphSet = {};
}

void ReleaseBitmap(RenderEngine* e) {
  if (e->hasBitmap) UnlockObject(*e, e->bitmapId);
  e->hasBitmap = false;
}

void ReleaseImage(RenderEngine* e) {
  if (e->hasImage) UnlockObject(*e, e->imageId);
  e->hasImage = false;
}

void ReleaseContinuation(RenderEngine* e) {
  // Id 0 means the band is still in its first record, which isn't a continuation to unlock.
  if (e->continuationId != 0) UnlockObject(*e, e->continuationId);
  e->continuationId = 0;
}

// Op 20, and every other way out of a band.
void EndBand(RenderEngine* e) {
  // Each release tests its own state first, so this can follow a failure at any op, with any mix
  // of objects selected.
  ReleaseGlyphSet(e);
  ReleaseBrush(e);
  ReleaseBitmap(e);
  ReleaseImage(e);
  ReleaseContinuation(e);
  e->continuationsEntered.clear();
  // The pointers led into records whose locks may just have been given up.
  e->op = e->opEnd = nullptr;
}

int32_t SelectPlainColour(RenderEngine* e, uint32_t id) {
  ReleaseBrush(e);
  e->brushId = id;
  // The low 24 bits of the id are the colour itself.
  e->brush = BrushView{0, id & 0xFFFFFF, 0};
  e->hasBrush = true;
  if (e->SelectBrush != nullptr) e->SelectBrush(e);
  return kREOk;
}

// Expects the record to be locked by Select and takes over that lock: it is kept with the brush or
// given back on a parse failure. The old brush stays selected until the new record has parsed.
int32_t SelectBrushRecord(RenderEngine* e, uint32_t id, std::span<const uint8_t> record) {
  const auto brush = ParseBrush(record);
  if (!brush) {
    UnlockObject(*e, id);
    return kREFault;
  }
  ReleaseBrush(e);
  e->brushId = id;
  e->brush = *brush;
  e->hasBrush = true;
  e->brushIsListObject = true;
  if (e->SelectBrush != nullptr) e->SelectBrush(e);
  return kREOk;
}

// Ops 16-18 and 25. A continuation moves the op pointer into its record.
int32_t Select(RenderEngine* e, uint32_t id, bool brushOnly) {
  // Plain-colour ids have no record behind them, so they must be caught before the lock.
  if (id >= kPlainColourId) return SelectPlainColour(e, id);
  const std::span<const uint8_t> record = LockObject(*e, id);
  // No record was obtained, so there is nothing to unlock.
  if (record.empty()) return kREUnsupported;
  const auto header = ReadRecordHeader(record);
  const uint16_t type = header ? header->type : 0;
  // Op 25 accepts only a brush. Its ROP has already been stored by the time this refuses.
  if (brushOnly && type != kRPLBrush) {
    UnlockObject(*e, id);
    return kREUnsupported;
  }
  switch (type) {
    case kRPLGlyphSet:
      ReleaseGlyphSet(e);
      e->glyphSetId = id;
      e->glyphSet = record;
      return kREOk;
    case kRPLBrush:
      return SelectBrushRecord(e, id, record);
    case kRPLBitmap: {
      const auto bitmap = ParseBitmap(record);
      // Leaving the switch leads to the shared unlock and a fault; the bitmap selected before
      // stays in place.
      if (!bitmap) break;
      ReleaseBitmap(e);
      e->bitmapId = id;
      e->bitmap = *bitmap;
      e->hasBitmap = true;
      return kREOk;
    }
    case kRPLImage: {
      const auto image = ParseImage(record);
      if (!image) break;
      ReleaseImage(e);
      e->imageId = id;
      e->image = *image;
      e->hasImage = true;
      return kREOk;
    }
    case kRPLBandContinuation:
      // A continuation already played in this band would play the band again, and again.
      if (!e->continuationsEntered.insert(id).second || !EnterRecord(e, record)) break;
      // The old record may go only once EnterRecord has moved the op pointer out of it. For a band
      // that continues in 5 and then 6, entering 5 releases the band record, entering 6 unlocks 5,
      // and EndBand unlocks 6.
      if (e->continuationId == 0) RLReleaseBand(e->list);
      else UnlockObject(*e, e->continuationId);
      e->continuationId = id;
      return kREOk;
    default:
      UnlockObject(*e, id);
      return kREUnsupported;
  }
  UnlockObject(*e, id);
  return kREFault;
}

// The engine's walk reads the counts as signed: a negative one plots nothing.
int64_t MostPixels(const RELineSegment& s) {
  const auto count = [](int32_t v) { return std::max<int64_t>(v, 0); };
  // A middle run may be one pixel longer than runLength, so the longer length is counted. Four
  // runs of 32767 make 4 * 32768 = 131072; a first run of 1 makes one more.
  return count(s.firstRun) + count(s.runs) * (count(s.runLength) + 1) + count(s.lastRun);
}

// A segment claiming more pixels than any line has is a malformed record: walking it would take
// minutes piling pixels on a band edge, so it draws nothing.
int32_t DrawSegment(RenderEngine* e, const RELineSegment& segment) {
  if (MostPixels(segment) > kRPMostLinePixels) return kREOk;
  e->line = &segment;
  const DrawLineFn draw = e->penStyle == 0 ? e->DrawLine : e->DrawStyledLine;
  if (draw != nullptr) draw(e);
  e->line = nullptr;
  return kREOk;
}

// Draws from the current point and then moves it to the end, even when DrawSegment has dropped the
// line, so the next line still starts in the right place.
void LineTo(RenderEngine* e, int16_t x2, int16_t y2) {
  RELineSegment segment;
  RESetupLine(e->x, e->y, x2, y2, segment, e->penStyle);
  DrawSegment(e, segment);
  e->x = x2;
  e->y = y2;
}

RELineSegment SegmentFromOperands(RenderEngine* e) {
  // The byte packs four 2-bit fields, each stored one higher than its value: 0x95 is 2, 1, 1, 1,
  // which gives stepX 1 and 0 for the other three.
  const uint8_t steps = U8(e);
  RELineSegment s{};
  s.stepX = static_cast<SHORT>(((steps >> 6) & 3) - 1);
  s.stepY = static_cast<SHORT>(((steps >> 4) & 3) - 1);
  s.sliceX = static_cast<SHORT>(((steps >> 2) & 3) - 1);
  s.sliceY = static_cast<SHORT>((steps & 3) - 1);
  s.runs = S16(e);
  s.initialError = S16(e);
  s.errorDown = S16(e);
  s.errorUp = S16(e);
  s.firstRun = S16(e);
  s.lastRun = S16(e);
  s.runLength = S16(e);
  s.x1 = e->x;
  s.y1 = e->y;
  // The end is an offset from the current point. Unlike LineTo, reading a segment leaves x and y
  // unchanged.
  s.x2 = static_cast<SHORT>(e->x + S16(e));
  s.y2 = static_cast<SHORT>(e->y + S16(e));
  return s;
}

int32_t SetUserStyle(RenderEngine* e) {
  const uint16_t word = U16(e);
  const uint16_t count = U16(e);
  // Checked before the resize, so a large count can't claim memory for dashes the record doesn't
  // hold. A count of 65535 needs 262140 bytes.
  if (!TakeOperands(e, 4 * size_t{count})) return kREFault;
  e->userDashes.resize(count);
  for (uint16_t i = 0; i < count; ++i) e->userDashes[i] = U32(e);
  e->userStyleWord = word;
  e->hasUserStyle = true;
  return kREOk;
}

int32_t Fill(RenderEngine* e, int32_t width, int32_t height) {
  if (e->FillRect == nullptr) return kREOk;
  // A span that ends left of its start has a negative width and becomes 0. The widest span, from
  // -32768 to 32767, is 65535 and just fits.
  return e->FillRect(e, static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF)), static_cast<uint16_t>(std::clamp(height, 0, 0xFFFF)));
}

// Op 81: the selected bitmap under the current ROP3.
int32_t Blit(RenderEngine* e, uint16_t factor) {
  if (!e->hasBitmap) return kREUnsupported;
  int32_t status = kREOk;
  // Without a source in the ROP, the bitmap supplies only the size: a 4 by 2 bitmap under 0xF0
  // fills 4 by 2 with the brush. 0xAA leaves the destination as it is, so nothing is drawn.
  if (!rop3::ReadsSource(e->rop3)) {
    if (e->rop3 != 0xAA) status = Fill(e, e->bitmap.width, e->bitmap.height);
  } else if (factor == 1) {
    status = e->BltBitmap != nullptr ? e->BltBitmap(e) : kREOk;
  } else {
    status = REBltBitmapScaled(e, factor);
  }
  // The bitmap is used up even when drawing returned an error; another blit needs a new selection.
  ReleaseBitmap(e);
  return status;
}

int32_t Image(RenderEngine* e) {
  if (!e->hasImage) return kREUnsupported;
  int32_t status = kREOk;
  // As in Blit, but the fill takes its size from the destination rectangle.
  if (!rop3::ReadsSource(e->rop3)) {
    if (e->rop3 != 0xAA) status = Fill(e, e->image.destination.Width(), e->image.destination.Height());
  } else if (e->DrawImage != nullptr) {
    status = e->DrawImage(e);
  }
  ReleaseImage(e);
  return status;
}

// Operand bytes of each op with fixed operands; -1 for ops outside the table, -2 for ops that
// check their own operands.
constexpr int kVariable = -2;
int OperandBytes(uint8_t op) {
  switch (op) {
    case 0: case 2: case 4: return 2;
    case 1: case 3: case 5: return 1;
    case 16: return 4;
    case 17: return 2;
    case 18: return 1;
    case 19: case 20: case 29: case 48: case 84: return 0;
    case 21: case 22: return 1;
    case 25: return 3;
    case 26: return 2;
    case 27: return 10;
    // For ops 28, 33, 35 and 50 the table covers only the fixed part with the count; the list
    // behind it is checked by the op once the count is known.
    case 28: return 4;
    case 32: return 4;
    case 33: case 35: return 1;
    case 34: return 2;
    // One byte of steps, seven words of run data and two words of end offset: 1 + 14 + 4.
    case 36: return 19;
    case 49: return 2;
    case 50: return 2;
    case 64: return 2;
    case 65: return 4;
    case 81: return 2;
    default: return op >= 96 && op <= 103 ? kVariable : -1;
  }
}

// Executes one op (the op byte already read); returns its status for the band.
int32_t Execute(RenderEngine* e, uint8_t op) {
  switch (op) {
    case 0: e->y = S16(e); return kREOk;
    // Relative moves wrap within 16 bits: 32767 plus 1 becomes -32768.
    case 1: e->y = static_cast<int16_t>(e->y + S8(e)); return kREOk;
    case 2: e->x = S16(e); return kREOk;
    case 3: e->x = static_cast<int16_t>(e->x + S8(e)); return kREOk;
    case 4: e->spanEnd = S16(e); return kREOk;
    case 5: e->spanEnd = static_cast<int16_t>(e->spanEnd + S8(e)); return kREOk;
    case 16: return Select(e, U32(e), false);
    case 17: return Select(e, U16(e), false);
    case 18: return Select(e, U8(e), false);
    case 19: return kREOk;
    case 21: e->rop3 = U8(e); return kREOk;
    case 22: e->penStyle = U8(e); return kREOk;
    case 25: e->rop3 = U8(e); return Select(e, U16(e), true);
    case 26: e->stylePosition = U16(e); return kREOk;
    case 27: {
      const uint16_t mode = U16(e);
      // Read in its own statement because C++ doesn't fix the order in which call arguments are
      // evaluated; the foreground must come off the record before the background.
      const uint32_t fg = U32(e);
      SetColours(e, mode & 0xFF, fg, U32(e));
      return kREOk;
    }
    case 28: return SetUserStyle(e);
    case 29: e->hasUserStyle = false; e->userDashes.clear(); return kREOk;
    case 32: { const int16_t y2 = S16(e); LineTo(e, S16(e), y2); return kREOk; }
    case 33: case 35: {
      const uint8_t n = U8(e);
      const size_t each = op == 33 ? 4 : 2;
      if (!TakeOperands(e, each * n)) return kREFault;
      // Each line starts where the last one ended, because LineTo moves the current point.
      for (uint8_t i = 0; i < n; ++i) {
        if (op == 33) { const int16_t y2 = S16(e); LineTo(e, S16(e), y2); }
        else { const int8_t dy = S8(e); LineTo(e, static_cast<int16_t>(e->x + S8(e)), static_cast<int16_t>(e->y + dy)); }
      }
      return kREOk;
    }
    case 34: { const int8_t dy = S8(e); LineTo(e, static_cast<int16_t>(e->x + S8(e)), static_cast<int16_t>(e->y + dy)); return kREOk; }
    case 36: return DrawSegment(e, SegmentFromOperands(e));
    // y moves down even for an empty span, so repeated ops step through consecutive rows.
    case 48: { const int32_t s = Fill(e, e->spanEnd - e->x, 1); e->y = static_cast<int16_t>(e->y + 1); return s; }
    case 49: {
      // Both edges move before the fill: with x and end at 3, operands 1 and 4 fill columns 4 to
      // 6.
      e->x = static_cast<int16_t>(e->x + S8(e));
      e->spanEnd = static_cast<int16_t>(e->spanEnd + S8(e));
      const int32_t s = Fill(e, e->spanEnd - e->x, 1);
      e->y = static_cast<int16_t>(e->y + 1);
      return s;
    }
    case 50: return REFillScanList(e);
    // Height comes first in the record, then width.
    case 64: { const uint8_t h = U8(e); return Fill(e, U8(e), h); }
    case 65: { const uint16_t h = U16(e); return Fill(e, U16(e), h); }
    case 81: return Blit(e, U16(e));
    case 84: return Image(e);
    default: {
      // Glyph ops: their routine reads its own operands; only a record fault counts.
      const int32_t s = e->DrawGlyphs != nullptr ? e->DrawGlyphs(e, op) : kREOk;
      return s == kREFault ? kREFault : kREOk;
    }
  }
}

}  // namespace

int32_t REFillScanList(RenderEngine* e) {
  // The count must already be claimed, as the main loop does for op 50. Each span is three words:
  // y, x and end.
  const uint16_t count = U16(e);
  if (!TakeOperands(e, 6 * size_t{count})) return kREFault;
  const int16_t y = e->y, x = e->x, spanEnd = e->spanEnd;
  int32_t status = kREOk;
  for (uint16_t i = 0; i < count; ++i) {
    e->y = S16(e);
    e->x = S16(e);
    e->spanEnd = S16(e);
    // A failing span doesn't stop the list; its status is merged and the later spans are still
    // tried.
    status |= Fill(e, e->spanEnd - e->x, 1);
  }
  e->y = y;
  e->x = x;
  e->spanEnd = spanEnd;
  return status;
}

void SetColours(RenderEngine* e, uint32_t backgroundMode, uint32_t foreground, uint32_t background) {
  e->backgroundMode = backgroundMode;
  e->foreground = foreground & 0xFFFFFF;
  e->background = background & 0xFFFFFF;
  // Depends on the engine's mode, which must be set before any colours are.
  e->foregroundPixel = PixelValue(e, e->foreground);
  e->backgroundPixel = PixelValue(e, e->background);
  e->lineDither = {};
}

// Drops selections without unlocking them, so it belongs where nothing is held, such as after
// EndBand.
void ResetBandState(RenderEngine* e) {
  e->penStyle = 0;
  e->hasUserStyle = false;
  e->userDashes.clear();
  // 0xCC is the plain source copy.
  e->rop3 = 0xCC;
  e->y = 0;
  e->x = 0;
  e->spanEnd = 100;
  e->backgroundMode = 1;
  e->foreground = 0x000000;
  e->background = 0xFFFFFF;
  e->foregroundPixel = PixelValue(e, e->foreground);
  e->backgroundPixel = PixelValue(e, e->background);
  e->glyphSet = {};
  e->hasBrush = false;
  e->brushIsListObject = false;
  e->hasBitmap = false;
  e->hasImage = false;
  e->continuationId = 0;
  e->continuationsEntered.clear();
}

int32_t REExecuteOps(RenderEngine* e, const uint8_t* bandRecord) {
  // The length comes from the record and is raised to at least the header size, so the caller must
  // supply a full header.
  const std::span<const uint8_t> record(bandRecord, std::max<uint32_t>(ReadU32(bandRecord + 8), kBandHeaderBytes));
  if (!EnterRecord(e, record)) return kREFault;
  int32_t status = kREOk;
  // Both op and opEnd are read afresh on every turn, since a continuation replaces them in the
  // middle of the loop.
  for (;;) {
    if (e->op >= e->opEnd) {
      status = kREFault;  // the band's last record must end with op 20
      break;
    }
    const uint8_t op = *e->op++;
    if (op == 20) break;
    const int operands = OperandBytes(op);
    if (operands == -1) {
      status = kREUnsupported;
      break;
    }
    if (operands >= 0 && !TakeOperands(e, static_cast<size_t>(operands))) {
      status = kREFault;
      break;
    }
    const int32_t result = Execute(e, op);
    // A fault replaces the status gathered so far; merging its bits with earlier ones could give a
    // different code.
    if (result == kREFault) {
      status = kREFault;
      break;
    }
    // Other statuses are merged, and the band stops as soon as bit 15 makes the low word negative.
    status |= result;
    if (static_cast<int16_t>(status) < 0) break;
  }
  EndBand(e);
  // Only the low 16 bits count: 0x8001 is returned as -32767.
  return static_cast<int16_t>(status);
}

}  // namespace qx::render

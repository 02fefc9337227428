// Direct drawing for the render buffer's engine band: the same routines as band playback,
// with objects handed in as records rather than list ids.
#include <exception>

#include "render/engine/play/interpreter.h"

using namespace qx::render;

namespace {

// The length comes from the record's own field at byte 8, so the caller must own that many
// readable bytes. A smaller value is raised to the header size, and null gives an empty span for
// the parser to judge.
std::span<const uint8_t> WholeRecord(const BYTE* record) {
  if (record == nullptr) return {};
  return {record, std::max<size_t>(ReadU32(record + 8), kRecordHeaderBytes)};
}

// Refuses to draw until REDirectBegin has set a target, and turns exceptions into status codes so
// that none reaches the caller.
template <typename Body>
int32_t Guarded(RenderEngine* e, Body body) {
  if (e == nullptr || e->target == nullptr) return kREFault;
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return kREMemory;
  } catch (...) {
    return kREFault;
  }
}

// Realised brushes handed in directly have no list id; each selection gets a key of its own
// below the plain-colour ids.
uint32_t NextDirectKey() {
  static uint32_t key = 0;
  key = key % 0xFEFFFFFFu + 1;
  return 0x80000000u | (key & 0x7FFFFFFF);
}

}  // namespace

// Must come before the drawing calls. The engine keeps the target pointer, so the bitmap has to
// outlive them.
int32_t REDirectBegin(RenderEngine* engine, BITMAP_DESC* target, SHORT width, SHORT height) {
  if (engine == nullptr || target == nullptr || target->bmBits == nullptr) return kREFault;
  engine->target = target;
  engine->bandLeft = 0;
  engine->bandTop = 0;
  // The bitmap size is capped at 0x7FFF before the cast so it can't turn negative: 40000 columns
  // count as 32767, and a requested width of 2480 then wins.
  engine->bandRight = std::min<SHORT>(width, static_cast<SHORT>(std::min<int>(target->bmWidth, 0x7FFF)));
  engine->bandBottom = std::min<SHORT>(height, static_cast<SHORT>(std::min<int>(target->bmHeight, 0x7FFF)));
  engine->clip = 0;
  ResetBandState(engine);
  engine->flags |= 1;
  return kREOk;
}

void REDirectSetRop(RenderEngine* engine, BYTE rop3) {
  if (engine != nullptr) engine->rop3 = rop3;
}

int32_t REDirectSelectBrush(RenderEngine* engine, const RPLBrushRecord* brush, const BYTE* pattern) {
  return Guarded(engine, [&] {
    if (brush == nullptr) return kREFault;
    const RPLLogBrush& log = brush->brush;
    engine->brush = BrushView{log.wStyle, log.dwColour, log.wHatch};
    // Style 0 takes the same id that a band's plain-colour selection would use for that colour.
    engine->brushId = log.wStyle == 0 ? kPlainColourId + (log.dwColour & 0xFFFFFF) : NextDirectKey();
    engine->directPattern = WholeRecord(pattern);
    engine->hasBrush = true;
    // Keeps ReleaseBrush from unlocking an id that no list object has.
    engine->brushIsListObject = false;
    const int32_t status = engine->SelectBrush != nullptr ? engine->SelectBrush(engine) : kREOk;
    // The pattern bytes belong to the caller, so the view is dropped once the routine has
    // returned.
    engine->directPattern = {};
    return status;
  });
}

void REDirectSetColours(RenderEngine* engine, BYTE backgroundMode, DWORD foreground, DWORD background) {
  if (engine != nullptr) SetColours(engine, backgroundMode, foreground, background);
}

void REDirectSetPenStyle(RenderEngine* engine, BYTE penStyle) {
  if (engine != nullptr) engine->penStyle = penStyle;
}

void REDirectSetStylePosition(RenderEngine* engine, WORD position) {
  if (engine != nullptr) engine->stylePosition = position;
}

// y comes before x, the order the band ops also use. Only registers change here.
void REDirectSetPosition(RenderEngine* engine, SHORT y, SHORT x, SHORT spanEnd) {
  if (engine == nullptr) return;
  engine->y = y;
  engine->x = x;
  engine->spanEnd = spanEnd;
}

// An empty routine slot counts as success, not as an error.
int32_t REDirectFillRect(RenderEngine* engine, WORD width, WORD height) {
  return Guarded(engine, [&] { return engine->FillRect != nullptr ? engine->FillRect(engine, width, height) : kREOk; });
}

int32_t REDirectDrawLine(RenderEngine* engine, const RELineSegment& line) {
  return Guarded(engine, [&] {
    // The engine borrows the caller's segment for this one call.
    engine->line = &line;
    const DrawLineFn draw = engine->penStyle == 0 ? engine->DrawLine : engine->DrawStyledLine;
    if (draw != nullptr) draw(engine);
    engine->line = nullptr;
    return kREOk;
  });
}

int32_t REDirectBltBitmap(RenderEngine* engine, const BYTE* bitmapRecord) {
  return Guarded(engine, [&] {
    const auto bitmap = ParseBitmap(WholeRecord(bitmapRecord));
    // Here a missing routine is reported as unsupported, unlike in REDirectFillRect.
    if (!bitmap || engine->BltBitmap == nullptr) return kREUnsupported;
    engine->bitmap = *bitmap;
    engine->hasBitmap = true;
    const int32_t status = engine->BltBitmap(engine);
    // No list lock was taken for this record, so clearing the flag is all the release it needs.
    engine->hasBitmap = false;
    return status;
  });
}

int32_t REDirectDrawImage(RenderEngine* engine, const BYTE* imageRecord) {
  return Guarded(engine, [&] {
    const auto image = ParseImage(WholeRecord(imageRecord));
    if (!image || engine->DrawImage == nullptr) return kREUnsupported;
    engine->image = *image;
    engine->hasImage = true;
    const int32_t status = engine->DrawImage(engine);
    engine->hasImage = false;
    return status;
  });
}

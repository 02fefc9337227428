// The entry points through which the list store plays bands and the engine band of the render
// buffer draws at once.
#include <exception>

#include "render/engine/raster/blit.h"
#include "render/engine/play/interpreter.h"

using namespace qx::render;

namespace {

// The band bitmap must hold the rows and columns to be played, in the format's planes.
bool TargetFits(const RenderEngine& e, const BITMAP_DESC* t, const KVRECT& rows) {
  if (t == nullptr || t->bmBits == nullptr) return false;
  if (t->bmWidth < 1 || t->bmHeight < 1) return false;
  if (rows.right - rows.left > t->bmWidth || rows.bottom - rows.top > t->bmHeight) return false;
  if (t->bmWidthBytes % 2 != 0) return false;
  const int planes = e.external != nullptr ? 3 : PlanesOf(e.mode);
  const int bits = e.external != nullptr || !IsOneBitMode(e.mode) ? 8 : 1;
  if (t->bmPlanes != planes) return false;
  return static_cast<uint32_t>(t->bmWidthBytes) * 8 >= static_cast<uint32_t>(t->bmWidth) * bits;
}

// A refused band bitmap (`badTarget`) leaves the engine open.
int32_t PlayBand(RenderEngine* e, BITMAP_DESC* target, const KVRECT& rows, const BYTE* record, bool& badTarget) {
  if (record == nullptr || ReadU32(record + 8) < kBandHeaderBytes) return kREFault;
  e->bandLeft = rows.left;
  e->bandTop = rows.top;
  e->bandRight = rows.right;
  e->bandBottom = rows.bottom;
  const uint16_t firstRow = ReadU16(record + 12), lastRow = ReadU16(record + 14);
  e->clip = (rows.top == firstRow && rows.bottom == lastRow + 1) ? 0 : 1;
  // Checked for every band: each band may come with a bitmap of its own.
  if (!TargetFits(*e, target, rows) || rows.bottom < rows.top) {
    badTarget = true;
    return kREUnsupported;
  }
  e->target = target;
  ResetBandState(e);
  return REExecuteOps(e, record);
}

void CloseAfterFailedBand(RenderEngine* e) {
  if (e->list != nullptr) *RLEngineHolder(e->list) = nullptr;
  RECloseEngine(e);
}

}  // namespace

int32_t REPlayBand(RenderEngine* engine, BITMAP_DESC* target, const KVRECT& rows, const BYTE* bandRecord) {
  if (engine == nullptr) return kREFault;
  bool badTarget = false;
  int32_t status;
  try {
    status = PlayBand(engine, target, rows, bandRecord, badTarget);
  } catch (const std::bad_alloc&) {
    status = kREMemory;
  } catch (...) {
    status = kREFault;
  }
  if (status != kREOk && !badTarget) CloseAfterFailedBand(engine);
  return status;
}

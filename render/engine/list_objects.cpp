#include "render/engine/render_engine.h"

namespace qx::render {

std::span<const uint8_t> LockObject(RenderEngine& e, uint32_t id) {
  if (e.list == nullptr) return {};
  const BYTE* record = RLLockObject(e.list, id);
  if (record == nullptr) return {};
  // The store hands out whole records: the length field covers the header and the body.
  const uint32_t length = ReadU32(record + 8);
  if (length < kRecordHeaderBytes) {
    RLUnlockObject(e.list, id);
    return {};
  }
  return {record, length};
}

void UnlockObject(RenderEngine& e, uint32_t id) {
  if (e.list != nullptr) RLUnlockObject(e.list, id);
}

std::span<const uint8_t> PatternRecord(RenderEngine& e) {
  if (e.flags & 1) return e.directPattern;
  return LockObject(e, e.brush.value);
}

void ReleasePatternRecord(RenderEngine& e, std::span<const uint8_t> record) {
  if (!(e.flags & 1) && !record.empty()) UnlockObject(e, e.brush.value);
}

}  // namespace qx::render

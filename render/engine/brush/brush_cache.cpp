// The cache of realised brushes: a chain of entries from the most recently used on, followed
// by the free entries. A miss takes the first free entry, or the least recently used one.
#include <new>

#include "render/engine/brush/brush.h"

namespace qx::render {

// Keeps realised brushes so that selecting one again with the same colours costs no new
// realisation. InitBrushCache cuts one store into equal pattern and mask slots and must succeed
// before RESelectBrush can find or fill any. All entries hang in one chain, used ones first and
// free ones from cacheFree on, and a selected entry moves to the front. The palette lookups below
// turn colours into the indices that 8-bit patterns hold.
bool InitBrushCache(RenderEngine* e) {
  const uint32_t perEntry = static_cast<uint32_t>(e->patternBytes) + e->maskBytes + 24;
  // Each entry is charged 24 bytes on top of its pixels, within a total of 65535. With 192 pattern
  // and 64 mask bytes that is 65535 / 280 = 234 entries.
  const uint32_t entries = std::min<uint32_t>(65535 / perEntry, 255);
  if (entries == 0) return false;
  e->cache.assign(entries, BrushCacheEntry{});
  e->cacheStore.assign(static_cast<size_t>(entries) * (e->patternBytes + e->maskBytes), 0);
  for (uint32_t i = 0; i < entries; ++i) {
    BrushCacheEntry& entry = e->cache[i];
    entry.pattern = e->cacheStore.data() + static_cast<size_t>(i) * (e->patternBytes + e->maskBytes);
    entry.mask = entry.pattern + e->patternBytes;
    entry.next = static_cast<uint16_t>(i + 1 < entries ? i + 1 : kCacheEnd);
  }
  e->cacheHead = 0;
  e->cacheFree = 0;
  return true;
}

int32_t RESelectBrush(RenderEngine* e) {
  if (e->cache.empty()) return kREUnsupported;
  uint16_t previous = kCacheEnd;
  uint16_t index = e->cacheHead;
  bool usedSlot = false;  // a hit, or the least recently used entry of a full cache
  for (;;) {
    BrushCacheEntry& entry = e->cache[index];
    // This test comes before the comparison, because a free entry's key fields describe no brush
    // and must not count as a hit.
    if (index == e->cacheFree) break;
    if (entry.brushId == e->brushId && entry.foreground == e->foreground && entry.background == e->background) {
      usedSlot = true;
      break;
    }
    if (entry.next == kCacheEnd) break;
    previous = index;
    index = entry.next;
  }
  BrushCacheEntry& entry = e->cache[index];
  const bool hit = usedSlot;
  const bool full = !hit && index != e->cacheFree;
  // Taking the last free entry sets cacheFree to kCacheEnd, which no index equals, and from then
  // on a miss reuses the chain's last entry.
  if (!hit && !full) e->cacheFree = entry.next;
  if (previous != kCacheEnd) {
    // Unlink; the full cache's last entry leaves the chain ending at its predecessor.
    e->cache[previous].next = full ? kCacheEnd : entry.next;
    // With three entries and only 0 in use, a new brush takes entry 1: the chain 0, 1, 2 becomes
    // 1, 0, 2 and cacheFree is 2.
    entry.next = e->cacheHead;
    e->cacheHead = index;
  }
  // Set before RealizeBrush is called, since the realisers write through these two pointers.
  e->pattern = entry.pattern;
  e->mask = entry.mask;
  if (hit) return kREOk;
  entry.brushId = e->brushId;
  entry.foreground = e->foreground;
  entry.background = e->background;
  return e->RealizeBrush != nullptr ? e->RealizeBrush(e) : kREUnsupported;
}

namespace {

const uint8_t* PaletteEntry(const RenderEngine& e, uint32_t entry) {
  return e.palette + kPaletteHeaderBytes + 4 * static_cast<size_t>(entry);
}

uint8_t NearestIndex(const RenderEngine& e, uint32_t colour) {
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  // One more than the largest possible distance, 3 × 255² = 195075, so entry 0 is accepted
  // whatever the colour. Equal distances keep the lower index.
  int best = 195076;
  uint8_t bestIndex = 0;
  for (uint32_t p = 0; p < 256; ++p) {
    const uint8_t* c = PaletteEntry(e, p);
    int distance = (c[0] - r) * (c[0] - r);
    if (distance >= best) continue;
    distance += (c[1] - g) * (c[1] - g);
    if (distance >= best) continue;
    distance += (c[2] - b) * (c[2] - b);
    if (distance >= best) continue;
    best = distance;
    bestIndex = static_cast<uint8_t>(p);
    if (distance == 0) break;
  }
  return bestIndex;
}

uint8_t ExactIndex(const RenderEngine& e, uint32_t colour) {
  if (IsGrey(colour)) {
    const uint8_t level = static_cast<uint8_t>(colour);
    if (level <= 2 || level == 255) return level;
  }
  const auto matches = [&](uint32_t index) {
    const uint8_t* c = PaletteEntry(e, index - 3);
    return Rgb(c[0], c[1], c[2]) == (colour & 0xFFFFFF);
  };
  // Searches from both ends inwards: index 3, 252, 4, 251 and so on. Index n is table entry n - 3,
  // hence the lower limit of 3.
  for (int k = 0; k + 3 <= e.paletteCount; ++k) {
    if (matches(3 + k)) return static_cast<uint8_t>(3 + k);
    if (252 - k >= 3 && matches(252 - k)) return static_cast<uint8_t>(252 - k);
  }
  return 0;
}

}  // namespace

uint8_t REPaletteIndex(RenderEngine* e, uint32_t colour, uint8_t kind) {
  colour &= 0xFFFFFF;
  // The key is colour and kind without the palette, so the remembered index holds only while the
  // palette stays the same.
  if (e->memoColour == colour && e->memoKind == kind) return e->memoIndex;
  const uint8_t index = kind != 0 ? NearestIndex(*e, colour) : ExactIndex(*e, colour);
  e->memoColour = colour;
  e->memoKind = kind;
  e->memoIndex = index;
  return index;
}

uint8_t IndexOf(RenderEngine* e, uint32_t colour) {
  return e->palette != nullptr ? REPaletteIndex(e, colour, e->paletteKind) : static_cast<uint8_t>(colour);
}

}  // namespace qx::render

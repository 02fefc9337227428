/*
 * Serves the engine's RL callbacks from records kept in a map, and builds the bitmaps, pages and
 * binary records that tests feed to it. The record writers put little-endian fields at fixed
 * offsets and append the payload, and call Header once the length is final because it stores
 * v.size(). EngineBand joins the pieces: it opens an engine on a page, binds it to a band bitmap
 * and an empty list, and closes it on destruction.
 */
#include "render/engine/test/engine_test_support.h"

#include <cstring>

RenderEngine** RLEngineHolder(RenderPrimitiveList* list) { return &list->engine; }

// An unknown id gives null and leaves its lock count alone. The pointer leads into the stored
// vector, so it holds while other records are added, but not once this record is replaced or
// erased.
BYTE* RLLockObject(RenderPrimitiveList* list, DWORD id) {
  const auto found = list->records.find(id);
  if (found == list->records.end()) return nullptr;
  ++list->locks[id];
  return found->second.data();
}

// Takes back one lock, so a count of 0 means the pairs match; an unlock without a lock leaves -1.
void RLUnlockObject(RenderPrimitiveList* list, DWORD id) { --list->locks[id]; }

void RLReleaseBand(RenderPrimitiveList* list) { ++list->bandReleases; }

DeviceContext* RLDeviceContext(RenderPrimitiveList*) { return nullptr; }

namespace qx::render::test {

BandBitmap::BandBitmap(uint32_t mode, int width, int height, uint8_t fill) {
  desc.bmWidth = static_cast<WORD>(width);
  desc.bmHeight = static_cast<WORD>(height);
  desc.bmPlanes = static_cast<BYTE>(PlanesOf(mode));
  desc.bmBitsPixel = IsOneBitMode(mode) ? 1 : 8;
  const int rowBits = width * desc.bmBitsPixel;
  // Rows of a plane are padded to 32 bits: 20 pixels at 1 bit give (20 + 31) / 32 * 4 = 4 bytes,
  // 33 pixels give 8.
  desc.bmWidthBytes = static_cast<WORD>((rowBits + 31) / 32 * 4);
  bits.assign(static_cast<size_t>(RowStride(desc)) * height, fill);
  desc.bmBits = bits.data();
  desc.dwPlaneSize = desc.bmWidthBytes * static_cast<DWORD>(height);
}

PAGESTUFFtag PageOf(int width, int rows, int bandHeight) {
  PAGESTUFFtag page{};
  page.xRes = page.yRes = 300;
  page.wRows = static_cast<WORD>(rows);
  page.sWidth = static_cast<SHORT>(width);
  page.wBandHeight = static_cast<WORD>(bandHeight);
  // Bands are rounded up and the last one takes what remains: 100 rows in bands of 32 give 4
  // bands, the last with 100 - 96 = 4 rows.
  page.wBands = static_cast<WORD>((rows + bandHeight - 1) / bandHeight);
  page.wLastBandHeight = static_cast<WORD>(rows - bandHeight * (page.wBands - 1));
  page.sPercent = 100;
  return page;
}

RenderEngine* OpenEngine(uint32_t mode, const PAGESTUFFtag& page, const uint8_t* palette, uint8_t paletteCount) {
  RenderEngine* engine = nullptr;
  if (REOpenPage(nullptr, &engine, mode, palette, nullptr, &page, paletteCount) != 0) return nullptr;
  return engine;
}

namespace {
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t value) {
  v[at] = value & 0xFF;
  v[at + 1] = value >> 8;
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t value) {
  Put16(v, at, value & 0xFFFF);
  Put16(v, at + 2, value >> 16);
}
void Header(std::vector<uint8_t>& v, uint32_t id, uint16_t type, uint16_t band) {
  Put32(v, 0, id);
  Put16(v, 4, type);
  Put16(v, 6, band);
  Put32(v, 8, static_cast<uint32_t>(v.size()));
}
void PutRect(std::vector<uint8_t>& v, size_t at, const Rect16& r) {
  Put16(v, at, r.left);
  Put16(v, at + 2, r.top);
  Put16(v, at + 4, r.right);
  Put16(v, at + 6, r.bottom);
}
}  // namespace

std::vector<uint8_t> BandOps::Record(uint32_t id, uint16_t first, uint16_t last, bool end, uint16_t type) const {
  std::vector<uint8_t> v(22);
  v.insert(v.end(), bytes_.begin(), bytes_.end());
  if (end) v.push_back(20);
  Header(v, id, type, 0);
  Put16(v, 12, first);
  Put16(v, 14, last);
  // Counts the op bytes after the 22-byte head, closing op 20 included: three bytes of ops with
  // the end give a 26-byte record and the value 4. The field has 16 bits, so the ops have to stay
  // under 65536 bytes.
  Put16(v, 20, static_cast<uint16_t>(v.size() - 22));
  return v;
}

std::vector<uint8_t> BrushRecord(uint32_t id, uint16_t style, uint32_t value, uint16_t hatch) {
  std::vector<uint8_t> v(28);
  Put16(v, 12, style);
  Put32(v, 14, value);
  Put16(v, 18, hatch);
  Header(v, id, 2, 1);
  return v;
}

uint16_t BitmapRowBytes(uint8_t bits, uint16_t width, uint8_t firstPixel) {
  return static_cast<uint16_t>(RPLBitmapRowBytes(bits, width, firstPixel));
}

std::vector<uint8_t> BitmapRecord(uint32_t id, uint16_t width, uint16_t height, uint8_t planes, uint8_t bits,
                                  const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pixels,
                                  uint8_t firstPixel, uint16_t type) {
  std::vector<uint8_t> v(RPLBitmapPixelOffset(static_cast<DWORD>(palette.size())));
  v[13] = firstPixel;
  Put16(v, 14, height);
  Put16(v, 16, width);
  v[18] = planes;
  v[19] = bits;
  Put16(v, 20, BitmapRowBytes(bits, width, firstPixel));
  Put16(v, 28, static_cast<uint16_t>(palette.size()));
  // Entries go in as three bytes from the high one down, so 0xFFFF00 becomes FF FF 00; bits 24 to
  // 31 are dropped.
  for (size_t i = 0; i < palette.size(); ++i) {
    v[34 + 3 * i] = static_cast<uint8_t>(palette[i] >> 16);
    v[35 + 3 * i] = static_cast<uint8_t>(palette[i] >> 8);
    v[36 + 3 * i] = static_cast<uint8_t>(palette[i]);
  }
  v.insert(v.end(), pixels.begin(), pixels.end());
  Header(v, id, type, 1);
  return v;
}

std::vector<uint8_t> ImageRecord(uint32_t id, const ImageRects& r, uint8_t bitsPerPixel, uint16_t rowBytes,
                                 const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pixels,
                                 uint8_t compression, uint32_t blackRemap, uint8_t phase) {
  std::vector<uint8_t> v(RPLImagePixelOffset(static_cast<DWORD>(palette.size())));
  PutRect(v, 12, r.source);
  PutRect(v, 20, r.destination);
  PutRect(v, 28, r.bits);
  PutRect(v, 36, r.visible);
  Put32(v, 52, blackRemap);
  v[68] = compression;
  v[69] = phase;
  Put16(v, 70, static_cast<uint16_t>(r.bits.Height()));
  Put16(v, 72, static_cast<uint16_t>(r.bits.Width()));
  v[74] = 1;
  v[75] = bitsPerPixel;
  Put16(v, 76, rowBytes);
  Put16(v, 84, static_cast<uint16_t>(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) {
    v[90 + 3 * i] = static_cast<uint8_t>(palette[i] >> 16);
    v[91 + 3 * i] = static_cast<uint8_t>(palette[i] >> 8);
    v[92 + 3 * i] = static_cast<uint8_t>(palette[i]);
  }
  v.insert(v.end(), pixels.begin(), pixels.end());
  Header(v, id, 11, 1);
  return v;
}

std::vector<uint8_t> GlyphSetRecord(uint32_t id, const std::vector<std::vector<std::string>>& glyphs) {
  std::vector<uint8_t> v(14 + 2 * glyphs.size());
  uint32_t offset = 0;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    // Offsets count bitmap bytes only, leaving out the 4-byte size head before each glyph. Glyphs
    // of 5, 4 and 3 rows of 4 bytes get 0, 20 and 36, so glyph g starts at the table's end plus
    // its offset plus 4 * g.
    Put16(v, 14 + 2 * g, static_cast<uint16_t>(offset));
    const auto& rows = glyphs[g];
    // The first row sets the width, so the other rows must not be longer; a glyph without rows is
    // stored as 0 by 0.
    const uint16_t width = rows.empty() ? 0 : static_cast<uint16_t>(rows[0].size());
    const uint32_t rowBytes = (width + 31u) / 32u * 4u;
    const size_t at = v.size();
    v.resize(at + 4 + rowBytes * rows.size(), 0);
    Put16(v, at, static_cast<uint16_t>(rows.size()));
    Put16(v, at + 2, width);
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        if (rows[r][c] == '#') v[at + 4 + r * rowBytes + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
      }
    }
    offset += rowBytes * static_cast<uint32_t>(rows.size());
  }
  Put16(v, 12, static_cast<uint16_t>(glyphs.size()));
  Header(v, id, 1, 1);
  return v;
}

uint64_t Hash(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (const uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

}  // namespace qx::render::test

#include "render/engine/play/interpreter.h"

namespace qx::render::test {

EngineBand::EngineBand(uint32_t mode, int width, int rows, int top, const uint8_t* palette, uint8_t paletteCount,
                       uint8_t brushScale)
    : page(PageOf(width, top + rows, rows)), band(mode, width, rows) {
  // The page has to be complete before it goes to OpenEngine. It is top + rows high, so 16 rows at
  // top 32 make a page of 48 rows in three bands.
  page.bBrushScaleX = page.bBrushScaleY = brushScale;
  engine = OpenEngine(mode, page, palette, paletteCount);
  // OpenEngine sets neither list nor target, so both are bound here; bandBottom lies one past the
  // last row. The mode must be one that opens, as engine is used at once.
  engine->list = &list;
  engine->target = &band.desc;
  engine->bandTop = static_cast<int16_t>(top);
  engine->bandBottom = static_cast<int16_t>(top + rows);
  engine->bandRight = static_cast<int16_t>(width);
  ResetBandState(engine);
}

EngineBand::~EngineBand() { REClosePage(&engine); }

void EngineBand::SelectBrush(uint32_t id, uint16_t style, uint32_t value, uint16_t hatch) {
  engine->brushId = id;
  engine->brush = BrushView{style, value, hatch};
  engine->hasBrush = true;
  // The engine's routine is given nothing but the engine, so id, brush and flag must be set before
  // the call.
  engine->SelectBrush(engine);
}

void EngineBand::SelectBitmap(const std::vector<uint8_t>& record) {
  engine->bitmap = *ParseBitmap(record);
  engine->hasBitmap = true;
}

}  // namespace qx::render::test

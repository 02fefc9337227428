#pragma once
// The render engine: draws one render plane of one page into band bitmaps. It is opened per
// page for a band format (or an external renderer), plays each band's ops, and is closed at
// the end of the page. The per-format drawing routines sit in the engine's slots.
#include <array>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "inc/cpp_bitmap.h"
#include "render/engine/record_views.h"
#include "render/rpl_playback.h"

namespace qx::render {

struct ImageDecoder;
struct External;

inline constexpr int32_t kREOk = 0;
inline constexpr int32_t kREFault = -16;
inline constexpr int32_t kREMemory = -1612;
inline constexpr int32_t kREUnsupported = -1622;
inline constexpr int32_t kRELoadFailed = -1623;

inline constexpr uint32_t kPlainColourId = 0xFF000000;

enum BandMode : uint32_t { kModeMono0 = 0, kModeMono1 = 1, kModePlanar = 4, kModeIndex8 = 10, kModeRgb24 = 15 };

// Where a line plotter stands, and how far along the dash pattern it is.
struct PlotPosition {
  int32_t x, y;
};
struct DashState {
  const uint32_t* dashes;
  uint16_t count;
  uint16_t index;
  uint32_t drawn;  // pixels already drawn of the current dash
  bool styled;
};

using ::RenderEngine;
using DrawImageFn = int32_t (*)(RenderEngine*);
using BltBitmapFn = int32_t (*)(RenderEngine*);
using FillRectFn = int32_t (*)(RenderEngine*, uint16_t width, uint16_t height);
using DrawGlyphsFn = int32_t (*)(RenderEngine*, uint8_t op);
using DrawLineFn = int32_t (*)(RenderEngine*);
using SelectBrushFn = int32_t (*)(RenderEngine*);
using RealizeBrushFn = int32_t (*)(RenderEngine*);
using PlotLineFn = void (*)(RenderEngine*, PlotPosition&, DashState&, int32_t count, uint32_t scale);
using BltMaskFn = void (*)(RenderEngine*, const PlotPosition&, const uint8_t* mask, uint8_t bitOffset,
                           uint32_t bytesPerRow, int32_t width, int32_t height);

struct BrushCacheEntry {
  uint32_t brushId;
  uint8_t* pattern;
  uint8_t* mask;
  uint16_t next;  // 255 ends the chain
  uint32_t foreground;
  uint32_t background;
};
inline constexpr uint16_t kCacheEnd = 255;

// The palette of the 8-bit palettised format: a 12-byte header, then 256 entries of red,
// green, blue and a spare byte.
inline constexpr size_t kPaletteHeaderBytes = 12;
inline constexpr size_t kPaletteBlockBytes = kPaletteHeaderBytes + 256 * 4;


}  // namespace qx::render

// One render plane of one page in playback.
struct RenderEngine {
  void* deviceContext = nullptr;
  RenderPrimitiveList* list = nullptr;
  uint32_t mode = 0;
  const uint8_t* palette = nullptr;  // kPaletteBlockBytes, mode 10 only
  uint8_t paletteCount = 0;
  uint8_t flags = 0;  // bit 0: direct mode
  uint8_t paletteKind = 0;
  uint16_t cellWidth = 8, cellHeight = 8;
  int16_t ditherOriginX = 0, ditherOriginY = 0;
  uint8_t brushScaleX = 1, brushScaleY = 1;
  uint8_t styleScaleX = 1, styleScaleY = 1;
  uint8_t ditherWidth = 8, ditherHeight = 8;
  std::array<const uint8_t*, 3> dither{};
  std::array<int16_t, 4> lineDither{};  // planes 1-3 of the planar format, then the 1-bit format

  std::vector<qx::render::BrushCacheEntry> cache;
  std::vector<uint8_t> cacheStore;
  uint16_t cacheHead = 0, cacheFree = 0;
  uint16_t brushWidth = 8, brushHeight = 8;
  uint16_t patternBytes = 0, maskBytes = 0;

  const uint8_t* op = nullptr;
  const uint8_t* opEnd = nullptr;
  BITMAP_DESC* target = nullptr;
  bool targetChecked = false;
  int16_t bandLeft = 0, bandTop = 0, bandRight = 0, bandBottom = 0;
  uint8_t clip = 0;

  uint32_t brushId = 0;
  bool brushIsListObject = false;
  qx::render::BrushView brush{};
  bool hasBrush = false;
  uint8_t* pattern = nullptr;
  uint8_t* mask = nullptr;
  uint32_t bitmapId = 0;
  bool hasBitmap = false;
  qx::render::BitmapView bitmap{};
  uint32_t imageId = 0;
  bool hasImage = false;
  qx::render::ImageView image{};
  uint32_t glyphSetId = 0;
  std::span<const uint8_t> glyphSet;
  uint32_t continuationId = 0;
  std::unordered_set<uint32_t> continuationsEntered;  // this band's: a chain read from a file may loop
  std::span<const uint8_t> directPattern;  // direct mode: the pattern record of the brush

  int16_t y = 0, x = 0, spanEnd = 100;
  uint8_t rop3 = 0xCC;
  uint8_t penStyle = 0;
  bool hasUserStyle = false;
  uint16_t userStyleWord = 0;
  std::vector<uint32_t> userDashes;
  uint16_t stylePosition = 0;
  uint32_t foreground = 0x000000, background = 0xFFFFFF;
  uint8_t foregroundPixel = 0, backgroundPixel = 255;
  uint32_t backgroundMode = 1;
  const RELineSegment* line = nullptr;

  qx::render::DrawImageFn DrawImage = nullptr;
  qx::render::BltBitmapFn BltBitmap = nullptr;
  qx::render::FillRectFn FillRect = nullptr;
  qx::render::DrawGlyphsFn DrawGlyphs = nullptr;
  qx::render::DrawLineFn DrawLine = nullptr;
  qx::render::SelectBrushFn SelectBrush = nullptr;
  qx::render::RealizeBrushFn RealizeBrush = nullptr;
  qx::render::PlotLineFn PlotLine = nullptr;
  qx::render::BltMaskFn BltMask = nullptr;
  qx::render::DrawLineFn DrawStyledLine = nullptr;

  qx::render::ImageDecoder* decoder = nullptr;
  bool ownsDecoder = false;
  qx::render::External* external = nullptr;

  // Memoised palette look-up: the last colour asked for and its answer.
  uint32_t memoColour = 0xFFFFFFFF;
  uint8_t memoKind = 0;
  uint8_t memoIndex = 0;
};

namespace qx::render {

// Geometry and formats shared by the drawing routines.
inline int32_t PositiveMod(int32_t value, int32_t modulus) {
  const int32_t r = value % modulus;
  return r < 0 ? r + modulus : r;
}
inline uint8_t GreyLevel(uint32_t rgb) {
  return static_cast<uint8_t>((30 * (rgb & 0xFF) + 50 * ((rgb >> 8) & 0xFF) + 20 * ((rgb >> 16) & 0xFF)) / 100);
}
inline uint8_t Component(uint32_t rgb, int plane) { return static_cast<uint8_t>(rgb >> (8 * plane)); }
inline bool IsGrey(uint32_t rgb) { return (rgb & 0xFF) == ((rgb >> 8) & 0xFF) && (rgb & 0xFF) == ((rgb >> 16) & 0xFF); }
inline uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (static_cast<uint32_t>(b) << 16); }

inline bool IsOneBitMode(uint32_t mode) { return mode == kModeMono0 || mode == kModeMono1 || mode == kModePlanar; }
inline int PlanesOf(uint32_t mode) { return (mode == kModePlanar || mode == kModeRgb24) ? 3 : 1; }

// The band rows an engine may touch: the band rectangle within the band bitmap.
struct RowRange {
  int32_t top, bottom;  // page rows, bottom exclusive
};
RowRange BandRows(const RenderEngine& e);
// Page row `y` of the band bitmap (which must lie within BandRows).
uint8_t* BandRow(const RenderEngine& e, int32_t y);
inline uint32_t RowStride(const BITMAP_DESC& t) { return static_cast<uint32_t>(t.bmPlanes) * t.bmWidthBytes; }

// Threshold entry of matrix `plane` (0-2) at page position (x, y), origin already applied.
inline uint8_t Threshold(const RenderEngine& e, int plane, int32_t x, int32_t y) {
  return e.dither[plane][PositiveMod(y, e.ditherHeight) * e.ditherWidth + PositiveMod(x, e.ditherWidth)];
}
// The matrix a colour component of plane k uses in the three-plane 1-bit format.
inline int PlanarMatrix(int plane, bool grey) { return grey ? 0 : plane; }

}  // namespace qx::render

namespace qx::render {

// List objects by id, as whole records; empty when the id is not in the list or unreadable.
std::span<const uint8_t> LockObject(RenderEngine& e, uint32_t id);
void UnlockObject(RenderEngine& e, uint32_t id);
// The selected pattern brush's bitmap: from the list, or in direct mode the record handed in.
std::span<const uint8_t> PatternRecord(RenderEngine& e);
void ReleasePatternRecord(RenderEngine& e, std::span<const uint8_t> record);

}  // namespace qx::render

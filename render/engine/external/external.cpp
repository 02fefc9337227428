/*
 * Puts an external renderer's function table behind the engine's drawing slots. Binding asks the
 * renderer for its brush size, allocates one block of that size and then replaces the slots; from
 * there on each primitive is clipped to the band, its rows are made relative to the band top, and
 * it is passed on with the target bitmap. The brush block is shared state: selecting a brush
 * releases the old one and realises the new one in the same block, and fills, bitmaps and glyphs
 * pass it along, or null when nothing is realised. Closing releases the brush before the module is
 * unloaded.
 */
#include "render/engine/external/external.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/module/module.h"
#include "render/engine/external/line_clip.h"
#include "render/engine/raster/fill_rect.h"
#include "render/engine/raster/glyph.h"
#include "render/engine/raster/line.h"

namespace qx::render {
namespace {

DeviceContext* Dc(const RenderEngine* e) { return static_cast<DeviceContext*>(e->deviceContext); }

// A bare module name only: the loader then takes it from the driver directory, nowhere else.
bool IsBareName(const char16_t* name) {
  if (name == nullptr || name[0] == 0) return false;
  const std::u16string_view view(name);
  // A slash, backslash or colon could carry a directory or drive. The two dot names contain none
  // of these, so they are refused by themselves.
  return view.size() < 260 && view.find_first_of(u"/\\:") == std::u16string_view::npos && view != u"." && view != u"..";
}

RPColours ColoursOf(const RenderEngine& e) {
  return RPColours{static_cast<WORD>(e.backgroundMode), e.foreground, e.background};
}

// The bits and height are passed apart from the view, so a caller can describe a part of a bitmap
// that starts at a later row or byte.
BITMAP_DESC Describe(const BitmapView& b, const uint8_t* bits, uint16_t height) {
  BITMAP_DESC d{};
  d.bmType = 0;
  d.bmWidth = b.width;
  d.bmHeight = height;
  d.bmWidthBytes = static_cast<WORD>(b.bytesPerRow);
  d.bmPlanes = b.planes;
  d.bmBitsPixel = b.bitsPerPixel;
  d.bmBits = const_cast<uint8_t*>(bits);
  d.dwPlaneSize = static_cast<DWORD>(b.bytesPerRow) * height;
  return d;
}

void ReleaseRealised(RenderEngine* e) {
  External& x = *e->external;
  // A brush block with a null output is the release form of the call. It is made just when a brush
  // is realised, so no brush is released twice.
  if (x.realised) x.table.pfnRealizeBrush(Dc(e), x.Brush(), nullptr, 0, 0, 0, 0, 0);
  x.realised = false;
}

}  // namespace

int32_t BindExternalRenderer(RenderEngine* e, HMODULE module, const RPCapabilities& table) {
  if (table.pfnRealizeBrush == nullptr) return kREUnsupported;
  auto x = std::make_unique<External>();
  x->module = module;
  x->table = table;
  // With both the brush and the output null, the renderer answers with the size of its brush
  // record.
  const int32_t size = table.pfnRealizeBrush(Dc(e), nullptr, nullptr, 0, 0, 0, 0, 0);
  // Nothing in the engine has been changed up to here, so a refused table leaves its slots and
  // mode as they were.
  if (size < static_cast<int32_t>(sizeof(RPBrush))) return kREUnsupported;
  x->brushBlock.assign(static_cast<size_t>(size), 0);
  // The engine now owns the record, and CloseExternalRenderer deletes it.
  e->external = x.release();
  e->mode = kModeExternal;
  e->cache.clear();
  e->maskBytes = 0;
  e->DrawGlyphs = REDrawGlyphsExt;
  e->DrawLine = REDrawLineExt;
  e->SelectBrush = RESelectBrushExt;
  // This is the resting value of the slot; REDrawLineExt swaps it for its own plotter while it
  // walks a styled line.
  e->PlotLine = REPlotLineRgb24;
  e->BltMask = nullptr;
  e->BltBitmap = REBltBitmapExt;
  e->FillRect = REFillRectExt;
  e->RealizeBrush = nullptr;
  return kREOk;
}

int32_t OpenExternalRenderer(RenderEngine* e, const char16_t* name) {
  if (!IsBareName(name)) return kRELoadFailed;
  const HMODULE module = LoadLibraryW(reinterpret_cast<LPCWSTR>(name));
  if (module == nullptr) return kRELoadFailed;
  const auto get = reinterpret_cast<RPGetCapabilitiesFn>(GetProcAddress(module, "RPGetCapabilities"));
  // The table starts zeroed, so an entry the renderer does not fill in stays null, which is what
  // the adapters test before calling it.
  RPCapabilities table{};
  if (get != nullptr) get(&table);
  const int32_t status = get != nullptr ? BindExternalRenderer(e, module, table) : kREUnsupported;
  // A failed bind has not stored the module in the engine, so it must be unloaded here.
  if (status != kREOk) FreeLibrary(module);
  return status;
}

void CloseExternalRenderer(RenderEngine* e) {
  if (e->external == nullptr) return;
  // The release calls into the module, so it has to come before FreeLibrary, and both need the
  // record that is deleted after them.
  ReleaseRealised(e);
  if (e->external->module != nullptr) FreeLibrary(e->external->module);
  delete e->external;
  e->external = nullptr;
}

int32_t RESelectBrushExt(RenderEngine* e) {
  External& x = *e->external;
  // There is one brush block, so the old brush must be released before a new one is written over
  // it.
  ReleaseRealised(e);
  RPLogBrush brush{e->brush.style, e->brush.value, e->brush.hatch, nullptr};
  BITMAP_DESC pattern{};
  std::span<const uint8_t> record;
  if (e->brush.style == kRPBrushPattern) {
    record = PatternRecord(*e);
    const auto bitmap = ParseBitmap(record);
    // If the pattern record cannot be parsed, the pattern pointer stays null and the renderer
    // decides what to do with the brush.
    if (bitmap) {
      pattern = Describe(*bitmap, bitmap->bits, bitmap->height);
      brush.pPatternBitmap = &pattern;
    }
  }
  // X goes in the low half and Y in the high half. The 16-bit casts stop a negative X from
  // spreading into Y: X = -1 gives 0xFFFF. The band top is added because the renderer sees band
  // rows, so with origin 5 and band top 100 it gets 105 and the pattern runs on across bands.
  const DWORD origin = static_cast<uint16_t>(e->ditherOriginX) |
                       (static_cast<DWORD>(static_cast<uint16_t>(e->ditherOriginY + e->bandTop)) << 16);
  x.realised = x.table.pfnRealizeBrush(Dc(e), &brush, x.Brush(), origin, e->brushScaleX, e->brushScaleY,
                                       e->foreground, e->background) != 0;
  // The pattern's bits lie in this record, so it is released after the renderer has returned.
  ReleasePatternRecord(*e, record);
  return kREOk;
}

int32_t REFillRectExt(RenderEngine* e, uint16_t width, uint16_t height) {
  External& x = *e->external;
  if (x.table.pfnBitBlt == nullptr) return kREOk;
  const ClippedRect r = ClipToBand(*e, e->x, e->y, width, height);
  if (r.Empty()) return kREOk;
  const RPColours colours = ColoursOf(*e);
  // Without a realised brush the call still goes out, with a null brush.
  x.table.pfnBitBlt(Dc(e), e->target, r.x0, r.y0 - e->bandTop, r.x1 - r.x0, r.y1 - r.y0, nullptr, e->rop3,
                    x.realised ? x.Brush() : nullptr, &colours, 0, nullptr, 0);
  return kREOk;
}

int32_t REBltBitmapExt(RenderEngine* e) {
  External& x = *e->external;
  if (!e->hasBitmap || x.table.pfnBitBlt == nullptr) return kREOk;
  const BitmapView& b = e->bitmap;
  const ClippedRect r = ClipToBand(*e, e->x, e->y, b.width, b.height);
  if (r.Empty()) return kREOk;
  const uint32_t skipColumns = static_cast<uint32_t>(r.x0 - e->x);
  // The bit position counts both the stored first pixel and the columns cut off on the left. For
  // 1-bit data with firstPixel 2 and three columns cut, firstBit is 5: the row starts at byte 0
  // and the renderer is told to skip 5 bits.
  const uint32_t firstBit = (b.firstPixel + skipColumns) * b.bitsPerPixel;
  if (b.bitsPerPixel != 1 && firstBit % 8 != 0) return kREOk;  // a half byte cannot start a row
  const uint8_t* bits = b.bits + static_cast<size_t>(r.y0 - e->y) * b.RowStride() + firstBit / 8;
  // The narrowed width goes on a copy, because the engine's bitmap must stay whole for later use.
  BitmapView visible = b;
  visible.width = static_cast<uint16_t>(r.x1 - r.x0);
  const BITMAP_DESC source = Describe(visible, bits, static_cast<uint16_t>(r.y1 - r.y0));
  const RPColours colours = ColoursOf(*e);
  x.table.pfnBitBlt(Dc(e), e->target, r.x0, r.y0 - e->bandTop, r.x1 - r.x0, r.y1 - r.y0, &source, e->rop3,
                    x.realised ? x.Brush() : nullptr, &colours, b.paletteCount, b.palette,
                    static_cast<int32_t>(firstBit % 8));
  return kREOk;
}

namespace {

void GlyphBlitExt(RenderEngine* e, const PlotPosition& at, const uint8_t* mask, uint8_t bitOffset,
                  uint32_t bytesPerRow, int32_t width, int32_t height) {
  External& x = *e->external;
  if (x.table.pfnBitBlt == nullptr) return;
  BITMAP_DESC glyph{};
  // The mask row starts on a byte, so the skipped bits count as part of its width: 2 visible
  // pixels after 3 skipped bits give a width of 5.
  glyph.bmWidth = static_cast<WORD>(width + bitOffset);
  glyph.bmHeight = static_cast<WORD>(height);
  glyph.bmWidthBytes = static_cast<WORD>(bytesPerRow);
  glyph.bmPlanes = 1;
  glyph.bmBitsPixel = 1;
  glyph.bmBits = const_cast<uint8_t*>(mask);
  glyph.dwPlaneSize = bytesPerRow * static_cast<DWORD>(height);
  // Black and white turn the mask into all zeros or all ones per pixel. Raster code 0xE2 then
  // takes the brush where the source is one and keeps the target where it is zero, so the glyph's
  // colour comes from the brush.
  const RPColours colours{static_cast<WORD>(e->backgroundMode), 0x000000, 0xFFFFFF};
  x.table.pfnBitBlt(Dc(e), e->target, at.x, at.y - e->bandTop, width, height, &glyph, 0xE2,
                    x.realised ? x.Brush() : nullptr, &colours, 0, nullptr, bitOffset);
}

// Plots each drawn pixel through the renderer.
void PlotPixelsExt(RenderEngine* e, PlotPosition& at, DashState& dash, int32_t count, uint32_t scale) {
  External& x = *e->external;
  WalkLine(e, at, dash, count, scale, [&](int32_t px, int32_t py, bool drawn) {
    // Without a pixel entry the walk still runs, so the position and dash state move on as usual.
    if (x.table.pfnPixel != nullptr) {
      x.table.pfnPixel(Dc(e), e->target, px, py - e->bandTop, drawn ? e->foreground : e->background, e->rop3);
    }
  });
}

RPLineSegment ForRenderer(const RELineSegment& s) {
  // The values are given by position, so their order must match the fields of RPLineSegment.
  return RPLineSegment{s.x1, s.y1, s.x2, s.y2, s.stepX, s.stepY, s.sliceX, s.sliceY, s.initialError,
                       s.errorDown, s.errorUp, s.firstRun, s.lastRun, s.runs, s.runLength};
}

}  // namespace

int32_t REDrawGlyphsExt(RenderEngine* e, uint8_t op) { return PlayGlyphOps(e, op, GlyphBlitExt); }

// Solid lines go to the renderer's line entry, cut to the band rows on a copy so that the
// renderer's run rule decides every pixel whatever the banding. Styled lines, and lines whose
// columns leave the band bitmap (the renderer would pile them on its edge), are walked here
// pixel by pixel so that their dash state stays that of the whole line.
int32_t REDrawLineExt(RenderEngine* e) {
  if (e->line == nullptr) return kREOk;
  const RELineSegment& s = *e->line;
  const RowRange rows = BandRows(*e);
  // Rows change in one direction along a line, so two ends on the same side of the band mean that
  // nothing falls inside it.
  if ((s.y1 < rows.top && s.y2 < rows.top) || (s.y1 >= rows.bottom && s.y2 >= rows.bottom)) return kREOk;
  External& x = *e->external;
  const auto column = [&](int32_t px) { return px >= 0 && px < e->target->bmWidth; };
  if (e->penStyle != 0 || e->hasUserStyle || x.table.pfnDrawLine == nullptr || !column(s.x1) || !column(s.x2)) {
    // REDrawLine plots through this slot, so it is swapped for the one call and put back
    // afterwards.
    const PlotLineFn saved = e->PlotLine;
    e->PlotLine = PlotPixelsExt;
    REDrawLine(e);
    e->PlotLine = saved;
    return kREOk;
  }
  // The cut is made on a copy, leaving the engine's segment whole.
  RELineSegment cut = s;
  RELineClipRows(rows.top, rows.bottom, cut);
  // A zero first run is how RELineClipRows reports that no pixel lies in the band.
  if (cut.firstRun == 0) return kREOk;
  const RPLineSegment segment = ForRenderer(cut);
  x.table.pfnDrawLine(Dc(e), e->target, &segment, 0, e->stylePosition, e->rop3, e->foreground);
  return kREOk;
}

}  // namespace qx::render

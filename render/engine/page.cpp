/*
 * Creates the rendering engine for a page, binds it to the routines of its pixel format and
 * destroys it again. REOpenPage guards OpenEngine, which fills in the geometry and then takes
 * either a built-in format or an external renderer, depending on the mode value. Geometry must
 * come first, because SetUpInternalFormat derives brush and pattern sizes from the brush scales. A
 * finished engine goes to the list's holder or to the caller, and REClosePage releases it through
 * RECloseEngine.
 */
#include "render/engine/page.h"

#include <memory>
#include <new>

#include "render/engine/raster/blit.h"
#include "render/engine/brush/brush.h"
#include "render/engine/external/external.h"
#include "render/engine/raster/fill_rect.h"
#include "render/engine/raster/glyph.h"
#include "render/engine/image/image.h"
#include "render/engine/raster/line.h"

namespace qx::render {
namespace {

// The routines that differ by pixel format. RoutinesOf fills them by position, so the order of the
// fields must match its initialisers.
struct FormatRoutines {
  BltBitmapFn blt;
  FillRectFn fill;
  RealizeBrushFn realize;
  PlotLineFn plot;
  BltMaskFn mask;
};

// The two mono modes share their routines and differ only in the dither matrix chosen later. For
// an unknown mode r is left unset and must not be used.
bool RoutinesOf(uint32_t mode, FormatRoutines& r) {
  switch (mode) {
    case kModeMono0:
    case kModeMono1:
      r = {REBltBitmapMono, REFillRectMono, RERealizeBrushMono, REPlotLineMono, REBltMaskMono};
      return true;
    case kModePlanar:
      r = {REBltBitmapPlanar, REFillRectPlanar, RERealizeBrushPlanar, REPlotLinePlanar, REBltMaskPlanar};
      return true;
    case kModeIndex8:
      r = {REBltBitmapIndex8, REFillRectIndex8, RERealizeBrushIndex8, REPlotLineIndex8, REBltMaskIndex8};
      return true;
    case kModeRgb24:
      r = {REBltBitmapRgb24, REFillRectRgb24, RERealizeBrushRgb24, REPlotLineRgb24, REBltMaskRgb24};
      return true;
    default:
      return false;
  }
}

// A 16 by 8 brush takes 48 bytes planar, 128 in 8-bit, 384 in 24-bit and 16 in mono. Both sides
// are multiples of 8, so the divisions are exact.
uint32_t PatternBytesOf(uint32_t mode, uint32_t w, uint32_t h) {
  switch (mode) {
    case kModePlanar: return 3 * w * h / 8;
    case kModeIndex8: return w * h;
    case kModeRgb24: return 3 * w * h;
    default: return w * h / 8;
  }
}

void SetGeometry(RenderEngine* e, const PAGESTUFFtag& page) {
  // A scale of 0 would give a brush of zero width or height, so it counts as 1.
  const auto atLeastOne = [](uint8_t v) { return static_cast<uint8_t>(v == 0 ? 1 : v); };
  if (page.bRotated == 0) {
    e->ditherOriginX = page.xOrg;
    e->ditherOriginY = page.yOrg;
    e->brushScaleX = atLeastOne(page.bBrushScaleX);
    e->brushScaleY = atLeastOne(page.bBrushScaleY);
    e->styleScaleX = atLeastOne(page.bStyleScaleX);
    e->styleScaleY = atLeastOne(page.bStyleScaleY);
  } else {
    // On a rotated page the axes change places: with yExt 3000 and yOrg 100 the dither origin is x
    // = 2900, y = xOrg, and the X and Y scales are swapped.
    e->ditherOriginX = static_cast<int16_t>(page.yExt - page.yOrg);
    e->ditherOriginY = page.xOrg;
    e->brushScaleX = atLeastOne(page.bBrushScaleY);
    e->brushScaleY = atLeastOne(page.bBrushScaleX);
    e->styleScaleX = atLeastOne(page.bStyleScaleY);
    e->styleScaleY = atLeastOne(page.bStyleScaleX);
  }
}

}  // namespace

// Needs the brush scales already set. An unknown mode is refused before the engine is touched,
// while a later failure leaves it partly filled, and the caller must then close it.
int32_t SetUpInternalFormat(RenderEngine* e, uint32_t mode, const uint8_t* palette, uint8_t paletteCount,
                            uint8_t paletteKind) {
  FormatRoutines r;
  if (!RoutinesOf(mode, r)) return kREUnsupported;
  e->mode = mode;
  e->brushWidth = static_cast<uint16_t>(e->brushScaleX * 8);
  e->brushHeight = static_cast<uint16_t>(e->brushScaleY * 8);
  e->maskBytes = static_cast<uint16_t>(e->brushWidth * e->brushHeight / 8);
  const uint32_t patternBytes = PatternBytesOf(mode, e->brushWidth, e->brushHeight);
  // The size is kept in 16 bits. In 24-bit mode scales of 18 by 18 give 62208 bytes and fit, while
  // 19 by 19 give 69312 and are refused. The mask is never larger than the pattern, so this check
  // covers it too.
  if (patternBytes > 0xFFFF) return kREMemory;
  e->patternBytes = static_cast<uint16_t>(patternBytes);
  // The threshold matrices of the page description are handles this process cannot
  // dereference; the built-in matrices serve every page.
  e->ditherWidth = e->ditherHeight = 8;
  // One matrix per colour plane; only the planar mode uses three different ones.
  if (mode == kModeMono1) e->dither = {kDitherMode1.data(), kDitherMode1.data(), kDitherMode1.data()};
  else if (mode == kModePlanar) e->dither = {kDitherPlanar[0].data(), kDitherPlanar[1].data(), kDitherPlanar[2].data()};
  else e->dither = {kDitherMode0.data(), kDitherMode0.data(), kDitherMode0.data()};
  if (mode == kModeIndex8) {
    // Only the pointer is kept, so the palette must outlive its use by the engine.
    e->palette = palette;
    e->paletteCount = paletteCount;
    e->paletteKind = paletteKind;
  }
  e->BltBitmap = r.blt;
  e->FillRect = r.fill;
  e->RealizeBrush = r.realize;
  e->PlotLine = r.plot;
  e->BltMask = r.mask;
  e->DrawGlyphs = REDrawGlyphs;
  e->DrawLine = REDrawLine;
  e->SelectBrush = RESelectBrush;
  return InitBrushCache(e) ? kREOk : kREMemory;
}

}  // namespace qx::render

using namespace qx::render;

namespace {

int32_t OpenEngine(RenderPrimitiveList* list, RenderEngine** engineOut, uintptr_t mode, const void* palette,
                   DeviceContext* dc, const PAGESTUFFtag* page, BYTE paletteCount) {
  if (page == nullptr) return kREFault;
  std::unique_ptr<RenderEngine> e(new (std::nothrow) RenderEngine);
  if (!e) return kREMemory;
  e->deviceContext = dc;
  e->list = list;
  SetGeometry(e.get(), *page);
  e->DrawImage = REDrawImage;
  e->DrawStyledLine = REDrawLine;
  int32_t status;
  // The mode is a number up to 17 or else the address of a UTF-16 string that goes to the external
  // renderer.
  if (mode <= 17) {
    status = SetUpInternalFormat(e.get(), static_cast<uint32_t>(mode), static_cast<const uint8_t*>(palette),
                                 paletteCount, page->bPaletteKind);
  } else {
    status = OpenExternalRenderer(e.get(), reinterpret_cast<const char16_t*>(mode));
  }
  if (status != kREOk) {
    // Closing, rather than a plain delete, also gives back whatever the failed set-up had already
    // acquired.
    RECloseEngine(e.release());
    return status;
  }
  // The list takes precedence, and engineOut is then left unwritten. With neither given, the
  // engine is closed at once and the call still succeeds.
  if (list != nullptr) *RLEngineHolder(list) = e.release();
  else if (engineOut != nullptr) *engineOut = e.release();
  else RECloseEngine(e.release());
  return kREOk;
}

}  // namespace

// The renderer and decoder are released first because both calls still need the engine.
void RECloseEngine(RenderEngine* engine) {
  if (engine == nullptr) return;
  CloseExternalRenderer(engine);
  UnloadImageDecoder(engine);
  delete engine;
}

// No exception may cross the C interface, so they become status codes here.
extern "C" int32_t REOpenPage(RenderPrimitiveList* list, RenderEngine** engineOut, uintptr_t mode,
                              const void* palette, DeviceContext* dc, const PAGESTUFFtag* page, BYTE paletteCount) {
  try {
    return OpenEngine(list, engineOut, mode, palette, dc, page, paletteCount);
  } catch (const std::bad_alloc&) {
    return kREMemory;
  } catch (...) {
    return kREFault;
  }
}

// Clearing the holder makes a second close harmless.
extern "C" int32_t REClosePage(RenderEngine** holder) {
  if (holder != nullptr && *holder != nullptr) {
    RECloseEngine(*holder);
    *holder = nullptr;
  }
  return 0;
}

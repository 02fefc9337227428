#pragma once
// Adapters that hand an engine's primitives to an external renderer module (the 24-bit
// raster-operation renderer): every primitive is clipped to the band and its rows made
// relative to the band bitmap.
#include <vector>

#include "inc/rp_interface.h"
#include "render/engine/render_engine.h"

namespace qx::render {

inline constexpr uint32_t kModeExternal = 0x100;

struct External {
  HMODULE module = nullptr;
  RPCapabilities table{};
  std::vector<uint8_t> brushBlock;  // the one realised brush (the renderer's record)
  bool realised = false;
  RPBrush* Brush() { return reinterpret_cast<RPBrush*>(brushBlock.data()); }
};

// Loads the renderer named by a bare module name from the driver directory and fills the
// engine's slots: -1623 when it does not load (or the name holds a path), -1622 without
// "RPGetCapabilities" or a brush entry, -1612 without memory.
int32_t OpenExternalRenderer(RenderEngine* e, const char16_t* name);
// The same with a renderer table already at hand (a module handle of 0 is never unloaded).
int32_t BindExternalRenderer(RenderEngine* e, HMODULE module, const RPCapabilities& table);
void CloseExternalRenderer(RenderEngine* e);

int32_t RESelectBrushExt(RenderEngine* e);
int32_t REFillRectExt(RenderEngine* e, uint16_t width, uint16_t height);
int32_t REBltBitmapExt(RenderEngine* e);
int32_t REDrawGlyphsExt(RenderEngine* e, uint8_t op);
int32_t REDrawLineExt(RenderEngine* e);

}  // namespace qx::render

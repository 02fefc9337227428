#pragma once
// Opening and closing an engine for one render plane of a page.
#include "render/engine/render_engine.h"

namespace qx::render {

// Fills the routine slots and brush geometry for an internal band format; -1622 for a mode
// that is none of 0, 1, 4, 10 and 15.
int32_t SetUpInternalFormat(RenderEngine* e, uint32_t mode, const uint8_t* palette, uint8_t paletteCount,
                            uint8_t paletteKind);

}  // namespace qx::render

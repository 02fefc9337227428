#pragma once
// Unscaled blits of the selected bitmap at the current position, one routine per band format.
#include <cstdint>

#include "render/engine/render_engine.h"

namespace qx::render {

int32_t REBltBitmapMono(RenderEngine* e);
int32_t REBltBitmapPlanar(RenderEngine* e);
int32_t REBltBitmapIndex8(RenderEngine* e);
int32_t REBltBitmapRgb24(RenderEngine* e);

}  // namespace qx::render

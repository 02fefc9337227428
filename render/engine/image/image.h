#pragma once
// Image playback: the visible part of an image strip scaled to its destination size, 24-bit
// pixels split into three 8-bit planes, the private compression decoded by the outside decoder
// module, then blitted with the format's blit routine.
#include <cstdint>

#include "render/engine/render_engine.h"
#include "platform/win/types.h"

namespace qx::render {

// The outside image decoder's entry points, resolved by name from its module.
struct ImageDecoder {
  using OpenFn = int32_t (*)(const void* stream, uint32_t reserved, void** handle);
  using GetSubImageFn = int32_t (*)(void* handle, const int32_t* rect, const void* info, void* buffer,
                                    uint32_t bufferSize, uint32_t* written, uint32_t reserved);
  using CloseFn = int32_t (*)(void* handle);
  HMODULE module = nullptr;
  OpenFn open = nullptr;
  GetSubImageFn getSubImage = nullptr;
  CloseFn close = nullptr;
};

// Loads the decoder module from the driver directory on first use; false when it is absent
// or incomplete.
bool LoadImageDecoder(RenderEngine* e);
void UnloadImageDecoder(RenderEngine* e);

int32_t REDrawImage(RenderEngine* e);

// Doubles rows [firstRow, firstRow + rows) of a 1-bit bitmap into `destination` (twice as
// wide and high; at least 2 × the source's bytes per row), smoothing staircase edges unless
// `plain` is set.
void REScale2xSmooth(const BitmapView& source, const BitmapView& destination, bool plain, uint32_t firstRow,
                     uint32_t rows);

}  // namespace qx::render

#include <algorithm>

#include "render/engine/raster/fill_rect.h"

namespace qx::render {

RowRange BandRows(const RenderEngine& e) {
  if (e.target == nullptr) return {0, 0};
  const int32_t bottom = std::min<int32_t>(e.bandBottom, e.bandTop + static_cast<int32_t>(e.target->bmHeight));
  return {e.bandTop, std::max<int32_t>(bottom, e.bandTop)};
}

uint8_t* BandRow(const RenderEngine& e, int32_t y) {
  return e.target->bmBits + static_cast<size_t>(y - e.bandTop) * RowStride(*e.target);
}

// Rows are always cut to the band and columns to the bitmap, whatever the clip flag says:
// a record that strays outside must not reach memory outside the band bitmap.
ClippedRect ClipToBand(const RenderEngine& e, int32_t x, int32_t y, int32_t width, int32_t height) {
  const RowRange rows = BandRows(e);
  const int32_t right = e.target ? static_cast<int32_t>(e.target->bmWidth) : 0;
  return {std::max(x, 0), std::min(x + width, right), std::max(y, rows.top), std::min(y + height, rows.bottom)};
}

}  // namespace qx::render

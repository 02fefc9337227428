#pragma once
// Row transforms of the raster output.
#include <span>

#include "platform/win/types.h"

namespace qx::encap {

// Reverses the row at bit level: the first dot becomes the last.
void MirrorRasterRow(std::span<BYTE> row);
// Number of set bits.
int CountDots(std::span<const BYTE> bytes);

} // namespace qx::encap

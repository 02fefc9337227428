#pragma once
// The printer picture both models show: a 106 x 71, 4-bit bitmap resource (a DIB without
// file header: BITMAPINFOHEADER, 16-entry palette, bottom-up rows padded to 4 bytes).
#include "tools/capgen/byte_buffer.h"

namespace qx::capgen {

inline constexpr int kPictureWidth = 106;
inline constexpr int kPictureHeight = 71;

Bytes DrawPrinterPicture();

} // namespace qx::capgen

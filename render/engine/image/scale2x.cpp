#include <cstring>
#include <vector>

#include "render/engine/image/image.h"

namespace qx::render {
namespace {

// Doubles each bit of a row; a last partial byte of the width has its unused bits set first.
void DoubleRowPlain(const uint8_t* src, uint32_t bytes, uint32_t width, uint8_t* out0, uint8_t* out1) {
  for (uint32_t i = 0; i < bytes; ++i) {
    uint8_t b = src[i];
    if (i == width / 8 && width % 8 != 0) b |= static_cast<uint8_t>(0xFF >> (width % 8));
    uint16_t wide = 0;
    for (int bit = 7; bit >= 0; --bit) wide = static_cast<uint16_t>((wide << 2) | (((b >> bit) & 1) ? 3 : 0));
    out0[2 * i] = out1[2 * i] = static_cast<uint8_t>(wide >> 8);
    out0[2 * i + 1] = out1[2 * i + 1] = static_cast<uint8_t>(wide);
  }
}

// One value per bit; the row's padding past the width reads as set, as in a doubled row, so
// that whatever the padding holds never reaches a pixel of the image through its neighbours.
void Expand(const uint8_t* src, uint32_t bytes, uint32_t width, uint8_t* out) {
  for (uint32_t i = 0; i < bytes * 8; ++i) out[i] = i < width ? (src[i / 8] >> (7 - i % 8)) & 1 : 1;
}

void Pack(const uint8_t* values, uint32_t count, uint8_t* out) {
  std::memset(out, 0, (count + 7) / 8);
  for (uint32_t i = 0; i < count; ++i) {
    if (values[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
}

// Sub-pixels of pixel i of the current row C between P (above) and N (below).
void SmoothPixel(const uint8_t* P, const uint8_t* C, const uint8_t* N, uint32_t i, uint8_t* top, uint8_t* bottom) {
  const int e = C[i];
  const int gx = 2 * (C[i + 1] - C[i - 1]) + P[i + 1] - P[i - 1] + N[i + 1] - N[i - 1];
  const int gy = 2 * (N[i] - P[i]) + N[i - 1] + N[i + 1] - P[i - 1] - P[i + 1];
  uint8_t tl = static_cast<uint8_t>(e), tr = tl, bl = tl, br = tl;
  if (gx == 0 && gy == 0) {
  } else if ((gx == 0 && gy != 0) || (gx != 0 && gy != 0 && (gx > 0) == (gy > 0))) {
    if (P[i - 1] == P[i] && P[i] == C[i - 1]) tl = P[i - 1];
    if (N[i + 1] == N[i] && N[i] == C[i + 1]) br = N[i + 1];
  } else {
    if (P[i + 1] == P[i] && P[i] == C[i + 1]) tr = P[i + 1];
    if (N[i - 1] == N[i] && N[i] == C[i - 1]) bl = N[i - 1];
  }
  top[2 * i] = tl;
  top[2 * i + 1] = tr;
  bottom[2 * i] = bl;
  bottom[2 * i + 1] = br;
}

}  // namespace

void REScale2xSmooth(const BitmapView& source, const BitmapView& destination, bool plain, uint32_t firstRow,
                     uint32_t rows) {
  const uint32_t bytes = source.bytesPerRow;
  const uint32_t width = source.firstPixel + source.width;
  const uint32_t pixels = bytes * 8;
  std::vector<uint8_t> work;
  if (!plain && rows > 2) {
    try {
      work.resize(3 * static_cast<size_t>(pixels) + 4 * static_cast<size_t>(pixels));
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  auto* out = const_cast<uint8_t*>(destination.bits);
  for (uint32_t r = 0; r < rows; ++r) {
    const uint8_t* src = source.bits + static_cast<size_t>(firstRow + r) * source.RowStride();
    uint8_t* out0 = out + static_cast<size_t>(2 * r) * destination.RowStride();
    uint8_t* out1 = out0 + destination.RowStride();
    if (work.empty() || r == 0 || r + 1 == rows || pixels < 3) {
      DoubleRowPlain(src, bytes, width, out0, out1);
      continue;
    }
    uint8_t* P = work.data();
    uint8_t* C = P + pixels;
    uint8_t* N = C + pixels;
    uint8_t* top = N + pixels;
    uint8_t* bottom = top + 2 * static_cast<size_t>(pixels);
    Expand(src - source.RowStride(), bytes, width, P);
    Expand(src, bytes, width, C);
    Expand(src + source.RowStride(), bytes, width, N);
    top[0] = top[1] = bottom[0] = bottom[1] = C[0];
    top[2 * pixels - 2] = top[2 * pixels - 1] = bottom[2 * pixels - 2] = bottom[2 * pixels - 1] = C[pixels - 1];
    for (uint32_t i = 1; i + 1 < pixels; ++i) SmoothPixel(P, C, N, i, top, bottom);
    Pack(top, 2 * pixels, out0);
    Pack(bottom, 2 * pixels, out1);
  }
}

}  // namespace qx::render

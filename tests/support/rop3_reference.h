#pragma once
// The defining truth table of a ternary raster operation, bit by bit: the result bit is
// bit (4p + 2s + d) of the code. Every ROP implementation's tests compare against this.
#include <cstdint>

namespace qx::test {

constexpr uint8_t Rop3Reference(uint8_t code, uint8_t pattern, uint8_t source, uint8_t dest) {
  uint8_t result = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const int index = (((pattern >> bit) & 1) << 2) | (((source >> bit) & 1) << 1) | ((dest >> bit) & 1);
    result |= static_cast<uint8_t>(((code >> index) & 1) << bit);
  }
  return result;
}

static_assert(Rop3Reference(0xCC, 0x00, 0x5A, 0xFF) == 0x5A);  // SRCCOPY
static_assert(Rop3Reference(0xF0, 0x3C, 0x00, 0xFF) == 0x3C);  // PATCOPY
static_assert(Rop3Reference(0x66, 0x00, 0x0F, 0x33) == 0x3C);  // SRCINVERT
static_assert(Rop3Reference(0xB8, 0xF0, 0xCC, 0xAA) == 0xB8);  // the canonical operands spell the code

}  // namespace qx::test

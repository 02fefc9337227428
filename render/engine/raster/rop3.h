#pragma once
// Ternary raster operations: for each bit, the result is bit (4p + 2s + d) of the code.
// Two tables of 256 routines each, one per code, generated at compile time so that no
// inner loop decides on the code per byte.
#include <array>
#include <cstdint>

#include "inc/rop3_codes.h"

namespace qx::render {

constexpr bool Rop3UsesDest(uint8_t code) { return ((code ^ (code >> 1)) & 0x55) != 0; }

// Combines destination, source and pattern (low 8 bits of each count); returns the 8-bit result.
using Rop3ByteOp = uint32_t (*)(uint32_t d, uint32_t s, uint32_t p);

// Runs the operation over `count` destination bytes. The source (null when the code does not
// use it) advances with the destination; the pattern row of `period` bytes repeats, `left`
// bytes remaining from `pattern` to the row's end (0: the pointer stands just past the end).
using Rop3SpanOp = void (*)(uint8_t* d, const uint8_t* s, const uint8_t* pattern, uint16_t count,
                            uint16_t left, uint16_t period);

extern const std::array<Rop3ByteOp, 256> Rop3ByteOps;
extern const std::array<Rop3SpanOp, 256> Rop3SpanOps;

}  // namespace qx::render

#pragma once
// The raster operations in reverse-Polish form: one string per ROP3 code over the operands
// D (destination), S (source) and P (pattern), the constant 0 and the operators a, o, x and
// n. On bytes, a takes the smaller value, o the larger, x the exclusive or and n 255 - v;
// on 0 and 255 they agree with the bitwise operations the code's truth table defines.
#include <cstdint>
#include <string_view>

#include "inc/rop3_codes.h"

namespace qx::render24 {

// The deepest evaluation stack any form needs.
inline constexpr int kRopStackDepth = 5;

std::string_view RopForm(uint8_t code);

// One byte of the code's form evaluated on one stack: the reference the row kernels are
// measured against.
uint8_t RopEvaluateByte(uint8_t code, uint8_t pattern, uint8_t source, uint8_t dest);

} // namespace qx::render24

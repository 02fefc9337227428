#pragma once
// Raster operations over one plane's run of bytes: the hand-written forms of the common
// codes, and every code's form compiled into a list of whole-run steps. Both are plain
// loops the compiler turns into vector code.
#include <cstddef>
#include <cstdint>

namespace qx::render24 {

// The longest run one call takes; rows are cut into runs of at most this many pixels so
// that every operand of a run stays in the first-level cache.
inline constexpr size_t kRopRun = 512;

// d is read and written; s and p are read and may be null when the code does not use them.
using RopKernel = void (*)(uint8_t* d, const uint8_t* s, const uint8_t* p, size_t n);

// The hand-written form of 0x00, 0xFF, 0xAA, 0xCC, 0xF0, 0x5A, 0x66, 0x88, 0xEE, 0xB8 or
// 0xE2; null for every other code.
RopKernel RopFastKernel(uint8_t code);

// A code's form as a list of steps, each a loop over the whole run.
class RopProgram {
public:
    explicit RopProgram(uint8_t code);

    // n is at most kRopRun.
    void Run(uint8_t* d, const uint8_t* s, const uint8_t* p, size_t n) const;

private:
    static constexpr int kMaxSteps = 16;
    char steps_[kMaxSteps] = {};
    int count_ = 0;
};

} // namespace qx::render24

/*
 * Applies a raster operation to one plane's run of bytes, writing the result over the destination.
 * RopFastKernel offers a direct loop for a few codes, and RopProgram interprets the form of any
 * code one operator at a time, each over the whole run. Both take the same d, s, p and n, so a
 * caller can choose once per code and then treat them alike.
 */
#include "render24/rop_kernels.h"

#include <cstring>

#include "render24/rop_forms.h"

namespace qx::render24 {
namespace {

inline uint8_t Min(uint8_t a, uint8_t b)
{
    return a < b ? a : b;
}

inline uint8_t Max(uint8_t a, uint8_t b)
{
    return a > b ? a : b;
}

void Blackness(uint8_t* d, const uint8_t*, const uint8_t*, size_t n)
{
    std::memset(d, 0, n);
}

void Whiteness(uint8_t* d, const uint8_t*, const uint8_t*, size_t n)
{
    std::memset(d, 255, n);
}

// Being a real function, this tells "nothing to do" apart from the null that RopFastKernel returns
// for codes without a kernel.
void KeepDest(uint8_t*, const uint8_t*, const uint8_t*, size_t)
{
}

void CopySource(uint8_t* d, const uint8_t* s, const uint8_t*, size_t n)
{
    std::memcpy(d, s, n);
}

void CopyPattern(uint8_t* d, const uint8_t*, const uint8_t* p, size_t n)
{
    std::memcpy(d, p, n);
}

// DPx
void PatternXorDest(uint8_t* __restrict d, const uint8_t*, const uint8_t* __restrict p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        d[i] ^= p[i];
}

// DSx
void SourceXorDest(uint8_t* __restrict d, const uint8_t* __restrict s, const uint8_t*, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        d[i] ^= s[i];
}

// DSa
void SourceAndDest(uint8_t* __restrict d, const uint8_t* __restrict s, const uint8_t*, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        d[i] = Min(d[i], s[i]);
}

// DSo
void SourceOrDest(uint8_t* __restrict d, const uint8_t* __restrict s, const uint8_t*, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        d[i] = Max(d[i], s[i]);
}

// PSDPxax: P where S is 255, D where S is 0.
void SourceSelectsPattern(uint8_t* __restrict d, const uint8_t* __restrict s, const uint8_t* __restrict p,
                          size_t n)
{
    // S of 0 leaves P and S of 255 gives D. With P 0xC0, D 0x40 and S 0x20, the smaller of 0x80
    // and 0x20 is 0x20, and 0x20 ^ 0xC0 gives 0xE0.
    for (size_t i = 0; i < n; ++i)
        d[i] = static_cast<uint8_t>(Min(static_cast<uint8_t>(d[i] ^ p[i]), s[i]) ^ p[i]);
}

// DSPDxax: P where S is 255, D where S is 0, the other way round from 0xB8 between.
void SourceMasksPattern(uint8_t* __restrict d, const uint8_t* __restrict s, const uint8_t* __restrict p,
                        size_t n)
{
    // The last operand is D here, so the same bytes give 0x20 ^ 0x40 = 0x60.
    for (size_t i = 0; i < n; ++i)
        d[i] = static_cast<uint8_t>(Min(static_cast<uint8_t>(p[i] ^ d[i]), s[i]) ^ d[i]);
}

// Lets the constant 0 be an operand pointer like D, S and P; it must cover the longest run.
const uint8_t kZeros[kRopRun] = {};

} // namespace

RopKernel RopFastKernel(uint8_t code)
{
    switch (code) {
    case 0x00: return Blackness;
    case 0xFF: return Whiteness;
    case 0xAA: return KeepDest;
    case 0xCC: return CopySource;
    case 0xF0: return CopyPattern;
    case 0x5A: return PatternXorDest;
    case 0x66: return SourceXorDest;
    case 0x88: return SourceAndDest;
    case 0xEE: return SourceOrDest;
    case 0xB8: return SourceSelectsPattern;
    case 0xE2: return SourceMasksPattern;
    default: return nullptr;
    }
}

RopProgram::RopProgram(uint8_t code)
{
    // The longest form has 11 characters, which fits the 16 steps.
    for (const char c : RopForm(code))
        steps_[count_++] = c;
}

void RopProgram::Run(uint8_t* d, const uint8_t* s, const uint8_t* p, size_t n) const
{
    // Operands are pushed as pointers without copying; only operator results occupy slots. For
    // "SDPSoax" four pointers are pushed, then o writes slot 2, a slot 1 and x slot 0. A run
    // longer than kRopRun would overflow a slot.
    uint8_t slots[kRopStackDepth][kRopRun];
    const uint8_t* values[kRopStackDepth];
    int top = 0;
    for (int step = 0; step < count_; ++step) {
        const char c = steps_[step];
        switch (c) {
        case 'D': values[top++] = d; continue;
        case 'S': values[top++] = s; continue;
        case 'P': values[top++] = p; continue;
        case '0': values[top++] = kZeros; continue;
        default: break;
        }
        // A result takes the slot of its stack position; each byte is read before it is
        // written, so a slot may be both operand and result.
        if (c == 'n') {
            const uint8_t* in = values[top - 1];
            uint8_t* out = slots[top - 1];
            for (size_t i = 0; i < n; ++i)
                out[i] = static_cast<uint8_t>(~in[i]);
            values[top - 1] = out;
            continue;
        }
        const uint8_t* left = values[top - 2];
        const uint8_t* right = values[top - 1];
        uint8_t* out = slots[top - 2];
        if (c == 'a') {
            for (size_t i = 0; i < n; ++i)
                out[i] = Min(left[i], right[i]);
        } else if (c == 'o') {
            for (size_t i = 0; i < n; ++i)
                out[i] = Max(left[i], right[i]);
        } else {
            for (size_t i = 0; i < n; ++i)
                out[i] = static_cast<uint8_t>(left[i] ^ right[i]);
        }
        values[top - 2] = out;
        --top;
    }
    // d stays unwritten until here, so a form may read D several times and still see the original
    // bytes. Only the bare "D" of 0xAA ends with d itself, where copying would overlap.
    if (values[0] != d)
        std::memcpy(d, values[0], n);
}

} // namespace qx::render24

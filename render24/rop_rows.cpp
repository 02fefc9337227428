/*
 * Combines destination rows with source and pattern rows, in runs of at most kRopRun pixels. The
 * setters record where S and P come from; Run then brings each operand into three plane pointers
 * and hands every plane to the kernel or the program. Source and pattern buffers are members
 * reused by each run, so one object cannot serve two rows at once. The operands a code uses must
 * be set before Run.
 */
#include "render24/rop_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "render24/rop_forms.h"

namespace qx::render24 {

RopRows::RopRows(uint8_t code, bool forceProgram)
    : usesSource_(rop3::ReadsSource(code)),
      usesPattern_(rop3::ReadsPattern(code)),
      kernel_(forceProgram ? nullptr : RopFastKernel(code)),
      program_(code)
{
}

void RopRows::SetSolid(uint32_t colour)
{
    // A null pattern marks P as solid. Clearing the length forces a refill, because solid_ may
    // still hold the previous colour.
    pattern_ = nullptr;
    solidColour_ = colour;
    solidLength_ = 0;
}

void RopRows::SetPattern(const uint8_t* pattern, int width, int height, int xOffset)
{
    // Only the pointer is kept, so the pattern must outlive the rows that use it. The width must
    // not be 0, as PatternRun divides by it.
    pattern_ = pattern;
    patternWidth_ = width;
    patternHeight_ = height;
    patternX_ = xOffset;
}

void RopRows::SetSource24(size_t stride)
{
    source_ = Source::Planes24;
    sourceStride_ = stride;
}

void RopRows::SetSource1(uint32_t zeroColour, uint32_t oneColour, int firstBit)
{
    source_ = Source::Bits1;
    firstBit_ = firstBit;
    for (int k = 0; k < kPlanes; ++k) {
        zero_[k] = ColourPlane(zeroColour, k);
        one_[k] = ColourPlane(oneColour, k);
    }
}

void RopRows::SetSourceIndexed(int bitsPerPixel, const uint8_t (&lookup)[kPlanes][256])
{
    source_ = bitsPerPixel == 4 ? Source::Index4 : Source::Index8;
    // The tables are referenced, not copied, and must stay alive while rows run.
    lookup_ = lookup;
}

void RopRows::Run(uint8_t* dest, size_t destStride, const uint8_t* source, size_t sourcePixel, int patternRow,
                  size_t count)
{
    // Planes of an operand the code does not use stay null, which the kernels accept.
    const uint8_t* sourcePlanes[kPlanes] = {};
    const uint8_t* patternPlanes[kPlanes] = {};
    // 1101 pixels become runs of 512, 512 and 77. Passing first on to both operands keeps source
    // bits and pattern columns in step across the cuts.
    for (size_t first = 0; first < count; first += kRopRun) {
        const size_t n = std::min(kRopRun, count - first);
        if (usesSource_ && source != nullptr)
            SourceRun(source, sourcePixel + first, n, sourcePlanes);
        if (usesPattern_)
            PatternRun(patternRow, first, n, patternPlanes);
        for (int k = 0; k < kPlanes; ++k) {
            uint8_t* d = dest + k * destStride + first;
            if (kernel_ != nullptr)
                kernel_(d, sourcePlanes[k], patternPlanes[k], n);
            else
                program_.Run(d, sourcePlanes[k], patternPlanes[k], n);
        }
    }
}

void RopRows::SourceRun(const uint8_t* source, size_t first, size_t n, const uint8_t* (&planes)[kPlanes])
{
    switch (source_) {
    case Source::Planes24:
        // Planar sources are read in place; the other formats are expanded into sourceRun_.
        for (int k = 0; k < kPlanes; ++k)
            planes[k] = source + k * sourceStride_ + first;
        return;
    case Source::Bits1:
        ExpandBits(source, first, n);
        break;
    case Source::Index8:
    case Source::Index4:
        LookUp(source, first, n);
        break;
    case Source::None:
        return;
    }
    for (int k = 0; k < kPlanes; ++k)
        planes[k] = sourceRun_[k];
}

// Eight pixels' masks for each byte of bits, the most significant bit first.
constexpr std::array<uint64_t, 256> kByteMasks = [] {
    std::array<uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int pixel = 0; pixel < 8; ++pixel) {
            // The leftmost pixel goes to the lowest byte, which a little-endian memcpy stores
            // first: bits 0x80 set only the first mask byte.
            if ((bits >> (7 - pixel)) & 1)
                masks[bits] |= uint64_t{0xFF} << (8 * pixel);
        }
    }
    return masks;
}();

// Each pixel advances the bit position once, whatever the code does with S. Whole groups of
// eight pixels go through the byte table (four times the speed of a bit at a time); a group
// reads only the bytes that hold its bits.
void RopRows::ExpandBits(const uint8_t* source, size_t first, size_t n)
{
    const size_t bit0 = static_cast<size_t>(firstBit_) + first;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const size_t bit = bit0 + i;
        const uint8_t* at = source + (bit >> 3);
        const unsigned shift = bit & 7;
        // With shift 3, bytes 0x1F and 0xA0 give 0xF8 | 0x05 = 0xFD. An aligned group must not
        // touch at[1], which may lie past the row.
        const unsigned bits = shift == 0 ? at[0] : ((unsigned{at[0]} << shift) | (at[1] >> (8 - shift))) & 0xFF;
        std::memcpy(mask_ + i, &kByteMasks[bits], 8);
    }
    for (; i < n; ++i) {
        const size_t bit = bit0 + i;
        mask_[i] = static_cast<uint8_t>(-((source[bit >> 3] >> (7 - (bit & 7))) & 1));
    }
    for (int k = 0; k < kPlanes; ++k) {
        const uint8_t zero = zero_[k];
        const uint8_t flip = static_cast<uint8_t>(zero ^ one_[k]);
        uint8_t* out = sourceRun_[k];
        // A mask of 0 leaves zero and 0xFF turns it into one: 0xC3 and 0x3D give flip 0xFE, and
        // 0xC3 ^ 0xFE is 0x3D.
        for (size_t j = 0; j < n; ++j)
            out[j] = static_cast<uint8_t>(zero ^ (flip & mask_[j]));
    }
}

void RopRows::LookUp(const uint8_t* source, size_t first, size_t n)
{
    // mask_ holds the indices here. For 4-bit pixels, pixel 5 is the low half of byte 2.
    for (size_t i = 0; i < n; ++i) {
        const size_t pixel = first + i;
        mask_[i] = source_ == Source::Index8
                     ? source[pixel]
                     : static_cast<uint8_t>((source[pixel >> 1] >> ((pixel & 1) != 0 ? 0 : 4)) & 0x0F);
    }
    for (int k = 0; k < kPlanes; ++k) {
        const uint8_t* table = lookup_[k];
        uint8_t* out = sourceRun_[k];
        for (size_t i = 0; i < n; ++i)
            out[i] = table[mask_[i]];
    }
}

// The pattern row, turned so that the run starts at its first pixel's column and repeated
// to the run's length by doubling what is already laid out.
void RopRows::PatternRun(int patternRow, size_t first, size_t n, const uint8_t* (&planes)[kPlanes])
{
    if (pattern_ == nullptr) {
        // Laid out once, as far as the longest run has needed: a glyph needs 16 bytes, not 512.
        for (int k = 0; k < kPlanes; ++k) {
            if (n > solidLength_)
                std::memset(solid_[k], ColourPlane(solidColour_, k), n);
            planes[k] = solid_[k];
        }
        // Updated after the loop, since all three planes compare against the old length.
        solidLength_ = std::max(solidLength_, n);
        return;
    }
    const size_t width = static_cast<size_t>(patternWidth_);
    const size_t start = (static_cast<size_t>(patternX_) + first) % width;
    const uint8_t* row = pattern_ + static_cast<size_t>(patternRow) * width * kPlanes;
    for (int k = 0; k < kPlanes; ++k) {
        const uint8_t* plane = row + k * width;
        uint8_t* out = patternRun_[k];
        // With width 7, start 5 and n 20, the row's tail lays 2 bytes and its head 5 more.
        size_t laid = std::min(n, width - start);
        std::memcpy(out, plane + start, laid);
        if (laid < n) {
            const size_t head = std::min(n - laid, start);
            std::memcpy(out + laid, plane, head);
            laid += head;
        }
        // What is laid is now whole pattern widths, so copying from the front keeps the phase: 7
        // bytes grow to 14, then 20. Source and target never overlap, as more is at most laid.
        while (laid < n) {
            const size_t more = std::min(laid, n - laid);
            std::memcpy(out + laid, out, more);
            laid += more;
        }
        planes[k] = out;
    }
}

} // namespace qx::render24

#pragma once
// One raster operation over rows of the 24-bit band: the destination's three planes combined
// with a source row and a pattern row (or a solid colour), run by run. Everything a call
// needs is set up once; a row then costs no allocation and no decision per pixel.
#include <cstddef>
#include <cstdint>

#include "render24/rop_kernels.h"

namespace qx::render24 {

inline constexpr int kPlanes = 3;

// The plane bytes of a colour 0x00BBGGRR: red, green, blue.
inline uint8_t ColourPlane(uint32_t colour, int plane)
{
    return static_cast<uint8_t>(colour >> (8 * plane));
}

class RopRows {
public:
    // forceProgram runs the code's form even where a hand-written kernel exists.
    explicit RopRows(uint8_t code, bool forceProgram = false);

    // P: one colour, or a pattern of height rows, each three planes of width bytes; column
    // xOffset of a pattern row lies under the first pixel of every destination row.
    void SetSolid(uint32_t colour);
    void SetPattern(const uint8_t* pattern, int width, int height, int xOffset);

    // S: three 8-bit planes, stride bytes apart.
    void SetSource24(size_t stride);
    // S: one bit per pixel, most significant bit first, from bit firstBit of the row; a 0
    // bit takes zeroColour, a 1 bit oneColour.
    void SetSource1(uint32_t zeroColour, uint32_t oneColour, int firstBit);
    // S: 8-bit or 4-bit (high half first) indices, planes from the three lookup tables.
    void SetSourceIndexed(int bitsPerPixel, const uint8_t (&lookup)[kPlanes][256]);

    // Combines count pixels of the destination row (plane k at dest + k × destStride) with
    // the source row from pixel sourcePixel on and with pattern row patternRow. The source
    // may be null when the code does not use it.
    void Run(uint8_t* dest, size_t destStride, const uint8_t* source, size_t sourcePixel, int patternRow,
             size_t count);

private:
    enum class Source { None, Planes24, Bits1, Index8, Index4 };

    void SourceRun(const uint8_t* source, size_t first, size_t n, const uint8_t* (&planes)[kPlanes]);
    void ExpandBits(const uint8_t* source, size_t first, size_t n);
    void LookUp(const uint8_t* source, size_t first, size_t n);
    void PatternRun(int patternRow, size_t first, size_t n, const uint8_t* (&planes)[kPlanes]);

    bool usesSource_;
    bool usesPattern_;
    RopKernel kernel_;
    RopProgram program_;

    uint32_t solidColour_ = 0;
    size_t solidLength_ = 0;
    const uint8_t* pattern_ = nullptr;
    int patternWidth_ = 0;
    int patternHeight_ = 0;
    int patternX_ = 0;

    Source source_ = Source::None;
    size_t sourceStride_ = 0;
    int firstBit_ = 0;
    uint8_t zero_[kPlanes] = {};
    uint8_t one_[kPlanes] = {};
    const uint8_t (*lookup_)[256] = nullptr;

    alignas(64) uint8_t solid_[kPlanes][kRopRun];
    alignas(64) uint8_t patternRun_[kPlanes][kRopRun];
    alignas(64) uint8_t sourceRun_[kPlanes][kRopRun];
    alignas(64) uint8_t mask_[kRopRun];
};

} // namespace qx::render24

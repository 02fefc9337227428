// Ordered dither: each dot's ink value against a threshold of the method's matrix.
#include "halftone/ht_routines.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct DitherRow {
    const uint8_t* input;
    int32_t count;
    uint8_t* out;
    const uint8_t* thresholds;
    int32_t width;
    int32_t height;
    int32_t column;
};

DitherRow DitherRowOf(const ILPlaneState& p, bool halfColumns)
{
    const int32_t second = p.secondPass ? 1 : 0;
    const int32_t height = p.matrixHeightMinus1 + 1;
    const int32_t start = halfColumns ? p.firstDot / 2 : p.firstDot;
    return {p.input, p.dotCount, p.bitRows[second], p.matrixRows[second], p.matrixWidth, height,
            (p.matrixPhase + start) % height};
}

uint8_t SquareGroup(const uint8_t* values, const uint8_t* thresholds)
{
    uint8_t bits = 0;
    for (int k = 0; k < 8; ++k) {
        if (values[k] >= thresholds[k])
            bits |= static_cast<uint8_t>(0x80 >> k);
    }
    return bits;
}

// Groups of 8 dots from `row.column`; a group of eight zero values writes nothing.
void DitherSquareGroups(DitherRow& row, int32_t groups)
{
    for (int32_t g = 0; g < groups; ++g) {
        if (row.column + 8 > row.width)
            row.column = 0;
        const uint8_t* values = row.input + 8 * g;
        uint64_t any = 0;
        for (int k = 0; k < 8; ++k)
            any |= values[k];
        if (any != 0)
            row.out[g] |= SquareGroup(values, row.thresholds + row.column);
        row.column += 8;
    }
}

// Pixels twice as wide as high: one threshold serves two neighbouring dots.
void DitherWideGroups(DitherRow& row)
{
    for (int32_t g = 0; g < row.count / 8; ++g) {
        if (row.column + 4 > row.height)
            row.column = 0;
        const uint8_t* values = row.input + 8 * g;
        uint8_t bits = 0;
        for (int k = 0; k < 8; ++k) {
            if (values[k] + 1 >= row.thresholds[row.column + k / 2])
                bits |= static_cast<uint8_t>(0x80 >> k);
        }
        row.out[g] |= bits;
        row.column += 4;
    }
}

constexpr std::array<uint8_t, 256> kReversedBits = [] {
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            r |= ((v >> b) & 1) << (7 - b);
        table[v] = static_cast<uint8_t>(r);
    }
    return table;
}();

// 64 dots against 64 thresholds: 8 output bytes, the first dot in bit 7 of the first.
void Dither64(const uint8_t* values, const uint8_t* thresholds, uint8_t* out)
{
#if defined(__SSE2__)
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 16 * part));
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(thresholds + 16 * part));
        const __m128i reached = _mm_cmpeq_epi8(_mm_max_epu8(v, t), v);
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(reached));
        out[2 * part] |= kReversedBits[mask & 0xFF];
        out[2 * part + 1] |= kReversedBits[mask >> 8];
    }
#else
    for (int g = 0; g < 8; ++g)
        out[g] |= SquareGroup(values + 8 * g, thresholds + 8 * g);
#endif
}

} // namespace

void HTRowDither(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    const ILPlaneState& p = planes[index];
    DitherRow row = DitherRowOf(p, !p.square);
    if (p.square)
        DitherSquareGroups(row, row.count / 8);
    else
        DitherWideGroups(row);
}

// The square dither 64 dots at a time; the matrix rows repeat with the matrix height, so
// a block that would pass the row's end starts again at the same place of the first
// repeat.
void HTRowDitherMMX(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    const ILPlaneState& p = planes[index];
    DitherRow row = DitherRowOf(p, false);
    int32_t done = 0;
    for (; done + 64 <= row.count; done += 64) {
        if (row.column + 64 > row.width)
            row.column %= row.height;
        if (row.column + 64 > row.width)
            break; // a matrix narrower than a block: the groups below finish the row
        Dither64(row.input + done, row.thresholds + row.column, row.out + done / 8);
        row.column += 64;
    }
    row.input += done;
    row.out += done / 8;
    DitherSquareGroups(row, (row.count - done) / 8);
}

// Three or four levels on square dots: the level table gives each value a base level and
// the threshold that takes it one level up. Other planes get no dots.
void HTRowDitherMulti(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    const ILPlaneState& p = planes[index];
    if (!p.square || p.levels > 4 || p.levelTable == nullptr)
        return;
    DitherRow row = DitherRowOf(p, false);
    for (int32_t g = 0; g < row.count / 8; ++g) {
        if (row.column + 8 > row.width)
            row.column = 0;
        for (int k = 0; k < 8; ++k) {
            const uint8_t* entry = p.levelTable + 4 * row.input[8 * g + k];
            const int32_t level = entry[0] + (entry[1] >= row.thresholds[row.column + k] ? 1 : 0);
            const auto bit = static_cast<uint8_t>(0x80 >> k);
            if (level & 1)
                p.bitRows[0][g] |= bit;
            if (level & 2)
                p.bitRows[1][g] |= bit;
        }
        row.column += 8;
    }
}

void HTRowPartner(ILPlaneState*, uint16_t, const uint16_t*) {}

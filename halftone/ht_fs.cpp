// Floyd-Steinberg diffusion with dot spacing: 7/16 of the error to the right, 3/16 down
// left, 5/16 down, 1/16 down right, scanned left to right. The threshold adds a noise
// value and, for light values, a spacing term that holds dots apart; the distance to the
// nearest earlier dot (8 per pixel, at most 128) runs along a distance row.
#include "halftone/ht_common.h"
#include "halftone/ht_routines.h"

#include <algorithm>

namespace {

constexpr int16_t kFixedThreshold = 400;
constexpr uint8_t kBlankDistance = 72;
constexpr int32_t kFarAway = 128;

struct Kernel {
    int32_t behind;  // down left
    int32_t below;   // down
    int32_t ahead;   // right, with the carry
    int32_t belowAhead;
};

constexpr Kernel kFloydSteinberg{3, 5, 7, 1};
constexpr Kernel kCoupled{2, 4, 8, 2};

// The row state: cells are indexed per diffused pixel (every pixel, or every second one
// on non-square pixels).
struct FsRow {
    const uint8_t* input;
    int32_t cells;  // diffused pixels
    int32_t stride; // pixels per diffused pixel
    int16_t* errors;
    uint8_t* distances;
    const uint8_t* table;
    uint8_t* out;
    Kernel kernel;
    // coupling (method 4, cyan and magenta)
    const uint8_t* partnerInput;
    const uint8_t* partnerDistances;
    int16_t carry;
    int32_t running; // f: distance to the nearest earlier dot
};

void Spread(FsRow& row, int32_t cell, int16_t value)
{
    const Kernel& k = row.kernel;
    row.errors[cell - 1] = Wrap16(row.errors[cell - 1] + k.behind * value);
    row.errors[cell] = Wrap16(row.errors[cell] + k.below * value);
    row.carry = Wrap16(row.errors[cell + 1] + k.ahead * value);
    row.errors[cell + 1] = Wrap16(k.belowAhead * value);
}

// No dot at this cell: the distance grows, or comes from the row above when that is nearer.
void NoDot(FsRow& row, int32_t cell)
{
    if (row.running < kFarAway) {
        row.distances[cell] = static_cast<uint8_t>(row.running);
        row.running += 8;
    } else {
        row.distances[cell] = kFarAway;
    }
    if (row.distances[cell + 1] < row.running)
        row.running = row.distances[cell + 1] + 8;
}

void Dot(FsRow& row, int32_t cell)
{
    row.distances[cell] = 0;
    row.running = 8;
}

// A light cyan or magenta value also keeps its distance to the partner's dots.
void CoupleDistance(FsRow& row, int32_t cell, uint8_t v)
{
    if (row.partnerInput == nullptr || v < 3 || v > 128)
        return;
    const uint8_t u = row.partnerInput[cell * row.stride];
    if (u == 0 || v >= 48 || !(u < v || u <= PartnerLimit(row.table, v)))
        return;
    const int32_t p = row.partnerDistances[cell];
    if (p < row.running)
        row.running = std::min(p + 8, kFarAway);
}

int32_t Threshold(const FsRow& row, uint8_t v, int32_t noise)
{
    if (row.partnerInput != nullptr && v > 128)
        return (noise * v) >> 6;
    const SpacingPair pair = Spacing(row.table, v);
    return noise + (((pair.distance - row.running) * pair.strength) >> 3);
}

// One diffused pixel; true when it gets a dot.
bool DiffusePixel(FsRow& row, int32_t cell, int32_t noise)
{
    const uint8_t v = row.input[cell * row.stride];
    int16_t value;
    int32_t threshold;
    if (v <= 2) {
        value = static_cast<int16_t>(row.carry >> 4);
        threshold = kFixedThreshold;
    } else {
        CoupleDistance(row, cell, v);
        value = Wrap16(v + (row.carry >> 4));
        threshold = Threshold(row, v, noise);
    }
    const bool dot = value >= threshold;
    if (dot) {
        value = Wrap16(value - 255);
        Dot(row, cell);
    } else {
        NoDot(row, cell);
    }
    Spread(row, cell, value);
    return dot;
}

void BlankCells(FsRow& row, int32_t first, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        row.distances[first + i] = kBlankDistance;
        row.errors[first + i] = 0;
    }
    row.carry = 0;
    const int32_t after = first + count;
    const uint8_t* source = row.partnerInput != nullptr ? row.partnerDistances : row.distances;
    row.running = source[after] < kBlankDistance ? source[after] + 8 : kBlankDistance;
    if (row.partnerInput != nullptr && row.distances[after] < row.running)
        row.running = row.distances[after] + 8;
}

// After the row: each cell holds at most the distance to a dot on its right.
void LeftwardPass(uint8_t* distances, int32_t cells)
{
    for (int32_t x = cells - 1; x >= 1; --x) {
        if (distances[x] < distances[x - 1])
            distances[x - 1] = static_cast<uint8_t>(distances[x] + 8);
    }
}

FsRow FsRowOf(const ILPlaneState& p, bool square)
{
    const bool coupled = p.pairFlag && p.partnerInput != nullptr && p.partnerDistance != nullptr;
    FsRow row{p.input, square ? p.dotCount : p.dotCount / 2, square ? 1 : 2, p.errorRow, p.distanceRow,
              p.diffusionTable, p.bitRows[p.secondPass ? 1 : 0], coupled ? kCoupled : kFloydSteinberg,
              coupled ? p.partnerInput : nullptr, coupled ? p.partnerDistance : nullptr, 0, 0};
    row.carry = row.errors[0];
    row.errors[0] = 0;
    row.running = row.distances[0];
    return row;
}

void SquareRow(FsRow& row, uint16_t randomByte)
{
    int32_t n = randomByte;
    for (int32_t x0 = 0; x0 < row.cells; x0 += 8, n += 8) {
        if (n > 248)
            n = 0;
        if (row.cells - x0 > 16 && AllZero(row.input + x0, 16)) {
            BlankCells(row, x0, 8);
            continue;
        }
        uint8_t bits = 0;
        for (int32_t k = 0; k < 8; ++k) {
            if (DiffusePixel(row, x0 + k, NoiseThreshold(row.table, n + k)))
                bits |= static_cast<uint8_t>(0x80 >> k);
        }
        row.out[x0 / 8] |= bits;
    }
}

// Non-square pixels: even columns diffused (one cell per pair), odd columns dithered
// against the matrix.
void WideRow(FsRow& row, const ILPlaneState& p)
{
    const int32_t m = p.matrixHeightMinus1 + 1;
    const uint8_t* matrix = p.matrixRows[p.secondPass ? 1 : 0];
    int32_t column = (p.matrixPhase + p.firstDot) % m;
    int32_t n = p.randomByte;
    for (int32_t c0 = 0; c0 < row.cells; c0 += 4, n += 4) {
        if (n > 248)
            n = 0;
        if (column == m)
            column = 0;
        if (2 * (row.cells - c0) > 16 && AllZero(row.input + 2 * c0, 16)) {
            BlankCells(row, c0, 4);
            column += 4;
            continue;
        }
        uint8_t bits = 0;
        for (int32_t j = 0; j < 4; ++j, ++column) {
            if (DiffusePixel(row, c0 + j, NoiseThreshold(row.table, n + j)))
                bits |= static_cast<uint8_t>(0x80 >> (2 * j));
            if (matrix[column] <= row.input[2 * (c0 + j) + 1])
                bits |= static_cast<uint8_t>(0x40 >> (2 * j));
        }
        row.out[c0 / 4] |= bits;
    }
}

// The level bands of the multi-level routine.
struct Bands {
    int32_t step;
    int32_t noiseShift;
    int32_t spacingScale; // spacing pair index = scale x value in band 0
    int planes;
};

bool BandsFor(uint16_t levels, Bands& bands)
{
    switch (levels) {
    case 3:
        bands = {127, 0, 2, 2};
        return true;
    case 4:
        bands = {85, 0, 3, 2};
        return true;
    case 8:
        bands = {36, 2, 7, 3};
        return true;
    default:
        return false;
    }
}

struct Level {
    int32_t base;
    int32_t remainder;
};

Level LevelOf(uint16_t levels, uint8_t v)
{
    switch (levels) {
    case 3:
        return v < 128 ? Level{0, 0} : Level{1, v - 128};
    case 4:
        return v < 85 ? Level{0, 0} : v < 170 ? Level{1, v - 85} : Level{2, v - 170};
    default:
        return {v / 36, v - 36 * (v / 36)};
    }
}

// One pixel of the multi-level routine; returns its level.
int32_t MultiPixel(FsRow& row, int32_t x, uint16_t levels, const Bands& bands, int32_t noise)
{
    const uint8_t v = row.input[x];
    const Level level = LevelOf(levels, v);
    const int32_t threshold = noise >> bands.noiseShift;
    int16_t value;
    int32_t printed;
    if (level.base == 0) {
        int32_t limit = kFixedThreshold;
        value = static_cast<int16_t>(row.carry >> 4);
        if (v > 1) {
            value = Wrap16(v + (row.carry >> 4));
            const SpacingPair pair = Spacing(row.table, bands.spacingScale * v);
            limit = threshold + (((pair.distance - row.running) * pair.strength) >> 3);
        }
        printed = value >= limit ? 1 : 0;
        if (printed) {
            value = Wrap16(value - bands.step);
            row.running = row.distances[x] == 0 ? 6 : 8;
            if (row.distances[x + 1] == 0)
                row.running -= 4;
            row.distances[x] = 0;
        } else {
            NoDot(row, x);
        }
    } else {
        value = Wrap16(level.remainder + (row.carry >> 4));
        printed = level.base;
        if (value >= threshold) {
            ++printed;
            value = Wrap16(value - bands.step);
        }
        Dot(row, x);
    }
    Spread(row, x, value);
    return printed;
}

void MultiRow(FsRow& row, const ILPlaneState& p, const Bands& bands)
{
    uint8_t* rows[3] = {p.bitRows[0], p.bitRows[1], p.bitRows[2]};
    int32_t n = p.randomByte;
    for (int32_t x0 = 0; x0 < row.cells; x0 += 8, n += 8) {
        if (n > 248)
            n = 0;
        if (row.cells - x0 > 16 && AllZero(row.input + x0, 16)) {
            BlankCells(row, x0, 8);
            continue;
        }
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t level = std::min(MultiPixel(row, x0 + k, p.levels, bands, NoiseThreshold(row.table, n + k)), 7);
            SetLevelBits(rows, bands.planes, x0 / 8, static_cast<uint8_t>(0x80 >> k), level);
        }
    }
}

} // namespace

void HTRowDiffuseFS(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    const ILPlaneState& p = planes[index];
    if (p.dotCount <= 0)
        return;
    FsRow row = FsRowOf(p, p.square);
    if (p.square)
        SquareRow(row, p.randomByte);
    else
        WideRow(row, p);
    LeftwardPass(row.distances, row.cells);
}

void HTRowDiffuseFSMulti(ILPlaneState* planes, uint16_t index, const uint16_t*)
{
    const ILPlaneState& p = planes[index];
    if (!p.square || p.dotCount <= 0)
        return;
    FsRow row = FsRowOf(p, true);
    row.partnerInput = nullptr;
    row.partnerDistances = nullptr;
    row.kernel = kFloydSteinberg;
    Bands bands{};
    if (BandsFor(p.levels, bands)) {
        if (p.levels == 8)
            row.carry = 0;
        MultiRow(row, p, bands);
    }
    LeftwardPass(row.distances, row.cells);
}

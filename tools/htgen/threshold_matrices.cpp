/*
 * Builds threshold tables cell by cell. Matrix writes a five-byte header, then calls the function
 * it is given once for each cell, row by row, and appends the result. The public functions differ
 * only in id, header and cell function; where a tile is narrower than the row, that function folds
 * x itself.
 */
#include "tools/htgen/threshold_matrices.h"

#include <array>
#include <cmath>
#include <functional>

namespace qx::htgen {
namespace {

struct Header {
    uint8_t height;
    uint8_t width;
    uint8_t phaseK;
    uint8_t phaseColourA;
    uint8_t phaseColourB;
};

// The recursive Bayer index of (x, y) in a 2^order square:
// M(2n) = [[4M, 4M + 2], [4M + 3, 4M + 1]], so the lowest coordinate bits weigh most.
uint32_t BayerIndex(uint32_t x, uint32_t y, int order)
{
    uint32_t index = 0;
    // The lowest bit goes in first and is multiplied by 4 most often: at order 3, (1, 0) gives 2,
    // then 8, then 32.
    for (int bit = 0; bit < order; ++bit) {
        const uint32_t xb = (x >> bit) & 1;
        const uint32_t yb = (y >> bit) & 1;
        const uint32_t quadrant = (xb == 0 && yb == 0) ? 0 : (xb == 1 && yb == 0) ? 2 : (xb == 0) ? 3 : 1;
        index = index * 4 + quadrant;
    }
    return index;
}

Table Matrix(uint16_t id, Header header, const std::function<uint8_t(int x, int y)>& value)
{
    Table table{id, {static_cast<uint8_t>(header.height - 1), header.width, header.phaseK, header.phaseColourA, header.phaseColourB}};
    for (int y = 0; y < header.height; ++y) {
        for (int x = 0; x < header.width; ++x)
            table.bytes.push_back(value(x, y));
    }
    return table;
}

// Holds 1, 5, 9 and so on to 253, each once, indexed by row and then column.
constexpr std::array<std::array<uint8_t, 8>, 8> kCluster = {{
    {109, 93, 101, 125, 149, 165, 157, 133},
    {37, 29, 21, 77, 221, 229, 237, 181},
    {45, 5, 13, 85, 213, 253, 245, 173},
    {69, 53, 61, 117, 189, 205, 197, 141},
    {145, 161, 153, 129, 105, 89, 97, 121},
    {217, 225, 233, 177, 33, 25, 17, 73},
    {209, 249, 241, 169, 41, 1, 9, 81},
    {185, 201, 193, 137, 65, 49, 57, 113},
}};

// Interleaved gradient noise: a deterministic, evenly spread threshold field.
double GradientNoise(int x, int y)
{
    const double inner = 0.06711056 * x + 0.00583715 * y;
    const double outer = 52.9829189 * (inner - std::floor(inner));
    return outer - std::floor(outer);
}

} // namespace

Table DitherMatrix100()
{
    return Matrix(100, {8, 64, 0, 0, 0}, [](int x, int y) {
        return static_cast<uint8_t>(4 * BayerIndex(x % 8, y, 3) + 2);
    });
}

Table DiffusionMatrix102()
{
    return Matrix(102, {128, 128, 32, 0, 64}, [](int x, int y) {
        // The highest index, 16383, scales to 254, so adding 1 gives at most 255 and the byte
        // cannot wrap to 0.
        return static_cast<uint8_t>(1 + BayerIndex(x, y, 7) * 255 / 16384);
    });
}

Table DitherMatrix103()
{
    return Matrix(103, {40, 120, 16, 0, 24}, [](int x, int y) {
        // The noise stays below 1, so the floor is at most 254 and the threshold lies in 1 to 255.
        return static_cast<uint8_t>(1 + std::floor(254.999 * GradientNoise(x % 40, y)));
    });
}

Table ClusterMatrix105()
{
    return Matrix(105, {8, 64, 0, 0, 0}, [](int x, int y) { return kCluster[y][x % 8]; });
}

} // namespace qx::htgen

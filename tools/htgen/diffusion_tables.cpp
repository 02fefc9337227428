#include "tools/htgen/diffusion_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "tools/htgen/curve_rules.h"

namespace qx::htgen {
namespace {

// Noise thresholds: 256 values from 5 to 68 whose mean is 35, drawn from the quantiles
// 5 + 63 u^1.1, shuffled by a fixed generator; the table opens with these values.
constexpr std::array<int, 8> kNoiseOpening = {48, 41, 22, 55, 43, 18, 40, 66};
constexpr int kNoiseMin = 5;
constexpr int kNoiseMax = 68;
constexpr int kNoiseSum = 35 * 256;

std::vector<int> NoiseQuantiles()
{
    std::vector<int> values(256);
    for (int i = 0; i < 256; ++i)
        values[i] = static_cast<int>(std::floor(kNoiseMin + 63.0 * std::pow((i + 0.5) / 256.0, 1.1) + 0.5));
    // Settle the exact mean one step at a time from the middle outwards, keeping the order.
    int missing = kNoiseSum - std::accumulate(values.begin(), values.end(), 0);
    for (int i = 128; missing != 0; i = (i + 37) % 256) {
        const int step = missing > 0 ? 1 : -1;
        const int candidate = values[i] + step;
        const bool ordered = (i == 0 || values[i - 1] <= candidate) && (i == 255 || candidate <= values[i + 1]);
        if (ordered && candidate > kNoiseMin && candidate < kNoiseMax) {
            values[i] = candidate;
            missing -= step;
        }
    }
    return values;
}

// The C runtime's generator, so the shuffle is the same on every build host.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    uint32_t Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return (state_ >> 16) & 0x7FFF;
    }

private:
    uint32_t state_;
};

std::vector<int> NoiseThresholds()
{
    std::vector<int> values = NoiseQuantiles();
    Lcg random(121);
    for (size_t i = values.size() - 1; i > 0; --i)
        std::swap(values[i], values[random.Next() % (i + 1)]);
    for (size_t j = 0; j < kNoiseOpening.size(); ++j) {
        const auto found = std::find(values.begin() + j, values.end(), kNoiseOpening[j]);
        if (found == values.end())
            throw std::logic_error("noise quantiles lack an opening value");
        std::iter_swap(values.begin() + j, found);
    }
    return values;
}

// Partner limits: 16 up to value 3, rising by 3 per value to 160 at 51, then 160.
int PartnerLimit(int value)
{
    return std::clamp(16 + 3 * (value - 3), 16, 160);
}

// Spacing pair: a, the aimed distance between dots, is 8 sqrt(256 / v) (128 at most);
// b, the strength of the spacing term, fades out over the light values.
constexpr std::array<Anchor, 9> kSpacingStrength = {{
    {0, 28}, {11, 28}, {33, 16}, {40, 9}, {47, 2}, {51, 1}, {84, 1}, {85, 0}, {255, 0},
}};

uint16_t SpacingPair(int value)
{
    const int distance = value <= 1 ? 128 : std::min(128, static_cast<int>(std::floor(8.0 * std::sqrt(256.0 / value) + 0.5)));
    const int strength = static_cast<int>(std::floor(PiecewiseLinear(kSpacingStrength, value) + 0.5));
    return static_cast<uint16_t>(distance | (strength << 8));
}

// Error weights of method 9 by residual: ahead, below-ahead, below, below-behind. The
// shares move from mostly ahead at the ends towards a wider spread at mid residuals. Every
// row sums to 256 but the forced row 255, which keeps back five 256ths.
struct WeightAnchor {
    double residual;
    std::array<double, 3> below; // below-ahead, below, below-behind
    int sum;
};

constexpr std::array<WeightAnchor, 5> kWeights = {{
    {0, {6, 18, 50}, 256},
    {64, {40, 64, 24}, 256},
    {128, {48, 80, 16}, 256},
    {192, {40, 64, 24}, 256},
    {255, {6, 18, 50}, 251},
}};

std::array<int, 4> WeightRow(int residual)
{
    size_t i = 0;
    while (i + 2 < kWeights.size() && residual >= kWeights[i + 1].residual)
        ++i;
    const WeightAnchor& a = kWeights[i];
    const WeightAnchor& b = kWeights[i + 1];
    const double t = (residual - a.residual) / (b.residual - a.residual);
    std::array<int, 4> row{};
    for (size_t k = 0; k < 3; ++k)
        row[k + 1] = static_cast<int>(std::floor(a.below[k] + t * (b.below[k] - a.below[k]) + 0.5));
    const int sum = residual == 255 ? kWeights.back().sum : 256;
    row[0] = sum - row[1] - row[2] - row[3];
    return row;
}

// Thresholds of method 9 by residual: plain (t1) and masked (t2), t1 >= t2.
constexpr std::array<Anchor, 5> kPlainThreshold = {{{0, 128}, {64, 126}, {128, 132}, {200, 168}, {255, 200}}};
constexpr std::array<Anchor, 5> kMaskedThreshold = {{{0, 30}, {64, 74}, {128, 112}, {200, 154}, {255, 190}}};

// A fixed integer hash: the mask is an irregular field of zeros and ones.
uint32_t Hash(uint32_t value)
{
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    value *= 0x846CA68Bu;
    value ^= value >> 16;
    return value;
}

} // namespace

Table DiffusionTable121()
{
    Table table{121, {}};
    for (const int threshold : NoiseThresholds())
        AppendLittleEndian(table.bytes, static_cast<int16_t>(threshold));
    for (int value = 0; value < 256; ++value)
        AppendLittleEndian(table.bytes, static_cast<int16_t>(PartnerLimit(value)));
    for (int value = 0; value < 256; ++value)
        AppendLittleEndian(table.bytes, SpacingPair(value));
    AppendTrailer(table.bytes, 121);
    return table;
}

Table ModulationWeights124()
{
    Table table{124, {}};
    for (int residual = 0; residual < 256; ++residual) {
        for (const int weight : WeightRow(residual))
            table.bytes.push_back(static_cast<uint8_t>(weight));
    }
    return table;
}

Table ModulationThresholds125()
{
    Table table{125, {}};
    for (int residual = 0; residual < 256; ++residual) {
        table.bytes.push_back(ToByte(PiecewiseLinear(kPlainThreshold, residual)));
        table.bytes.push_back(ToByte(PiecewiseLinear(kMaskedThreshold, residual)));
    }
    return table;
}

Table ModulationMask126()
{
    Table table{126, {}};
    for (uint32_t place = 0; place < 128 * 128; ++place)
        table.bytes.push_back(static_cast<uint8_t>(Hash(place + 0x126) & 1));
    return table;
}

} // namespace qx::htgen

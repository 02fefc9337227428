// Pure black leaving a 300-dpi Letter band of three 8-bit channels (2400 pixels, 64 rows)
// for the black mask, as the renderer separates every colour band: a white band, a band of
// black text on white, and a photo band with no pure black.
#include "engine/render/black_separation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 2400;
constexpr int kRows = 64;

// Channel-major: the red rows, then the green, then the blue.
using Band = std::vector<BYTE>;

BYTE* Channel(Band& band, int channel, int row)
{
    return band.data() + (static_cast<size_t>(channel) * kRows + row) * kWidth;
}

Band WhiteBand()
{
    return Band(3 * kRows * kWidth, 255);
}

// Strokes of 10-point text, pure black, with a coloured heading across the top rows.
Band TextBand()
{
    std::mt19937 random(5);
    Band band = WhiteBand();
    for (int y = 8; y < 56; ++y) {
        for (int x = 150; x < kWidth - 150; ++x) {
            if (!((x % 29 < 3 || (y + x / 29) % 13 == 0) && random() % 5 != 0))
                continue;
            const bool heading = y < 16;
            for (int c = 0; c < 3; ++c)
                Channel(band, c, y)[x] = heading && c == 0 ? 200 : 0;
        }
    }
    return band;
}

Band PhotoBand()
{
    Band band(3 * kRows * kWidth);
    for (int y = 0; y < kRows; ++y)
        for (int c = 0; c < 3; ++c)
            for (int x = 0; x < kWidth; ++x)
                Channel(band, c, y)[x] = static_cast<BYTE>(128 + 120 * std::sin(x / (200.0 + 50 * c) + y / 30.0));
    return band;
}

void SeparateBand(benchmark::State& state)
{
    const Band source = state.range(0) == 0 ? WhiteBand() : state.range(0) == 1 ? TextBand() : PhotoBand();
    Band band = source;
    int marked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        band = source;
        state.ResumeTiming();
        for (int y = 0; y < kRows; ++y) {
            const SeparatedRow seen = SeparateBlackRow(Channel(band, 0, y), Channel(band, 1, y), Channel(band, 2, y),
                                                       kWidth, 1, [&](int) { ++marked; });
            benchmark::DoNotOptimize(seen);
        }
    }
    benchmark::DoNotOptimize(marked);
    state.SetItemsProcessed(state.iterations() * kRows * kWidth);
}
BENCHMARK(SeparateBand)->ArgName("white_text_photo")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace

// Row encoders on a 600-dpi A4 plane row (4960 pixels, 620 bytes), each row sent against
// the one before it as its seed, as the encapsulator does. bytes_out is the encoded size
// of an average row, bytes_per_page what a whole A4 plane of such rows costs.
#include "engine/raster/raster_compress.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr size_t kRowBytes = 620;
constexpr int kRows = 96;
constexpr double kA4RowsAt600 = 7016;
using Page = std::vector<std::vector<BYTE>>;

// Lines of 10-point text: 48 rows of glyphs (two stems and a few bars each, 3 bytes wide,
// with word gaps) between blank leading, most rows equal or close to the one above.
Page TextPage()
{
    std::mt19937 random(1);
    std::array<std::array<BYTE, 3>, 26> stems{};
    for (auto& glyph : stems)
        for (BYTE& b : glyph)
            b = static_cast<BYTE>(random() % 4 == 0 ? 0xF0 >> (random() % 5) : 0);
    Page page(kRows, std::vector<BYTE>(kRowBytes, 0));
    std::vector<int> letters(kRowBytes / 3);
    for (int& letter : letters)
        letter = random() % 6 == 0 ? -1 : static_cast<int>(random() % 26);
    for (int y = 0; y < kRows; ++y) {
        const int lineRow = y % 64;
        if (lineRow < 8 || lineRow >= 56)
            continue;
        for (size_t cell = 20; cell < letters.size() - 20; ++cell) {
            if (letters[cell] < 0)
                continue;
            const bool bar = (lineRow + letters[cell]) % 17 == 0;
            for (size_t i = 0; i < 3; ++i)
                page[y][cell * 3 + i] = bar ? 0xFF : stems[letters[cell]][i];
        }
    }
    return page;
}

// A halftoned photograph: dots set with a density that varies smoothly over the page, so
// neighbouring rows share little.
Page PhotoPage()
{
    std::mt19937 random(2);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Page page(kRows, std::vector<BYTE>(kRowBytes, 0));
    for (int y = 0; y < kRows; ++y) {
        for (size_t x = 0; x < kRowBytes * 8; ++x) {
            const double density = 0.45 + 0.4 * std::sin(x / 180.0) * std::cos(y / 40.0);
            if (unit(random) < density)
                page[y][x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return page;
}

int32_t Encode(int method, const std::vector<BYTE>& row, const std::vector<BYTE>& seed, std::span<BYTE> out)
{
    switch (method) {
    case 2: return CompressMode2(row, out);
    case 3: return CompressMode3(row, seed, out);
    default: return CompressMode9(row, seed, out);
    }
}

void BM_CompressRow(benchmark::State& state, const Page& page)
{
    const int method = static_cast<int>(state.range(0));
    std::vector<BYTE> out(2 * kRowBytes);
    int64_t bytesOut = 0;
    int row = 0;
    for (auto _ : state) {
        const int seed = row == 0 ? kRows - 1 : row - 1;
        bytesOut += Encode(method, page[row], page[seed], out);
        benchmark::DoNotOptimize(out.data());
        row = (row + 1) % kRows;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kRowBytes));
    state.counters["bytes_out"] = benchmark::Counter(static_cast<double>(bytesOut), benchmark::Counter::kAvgIterations);
    const double perRow = state.iterations() > 0 ? static_cast<double>(bytesOut) / state.iterations() : 0.0;
    state.counters["bytes_per_page"] = perRow * kA4RowsAt600;
}

const Page kText = TextPage();
const Page kPhoto = PhotoPage();
const Page kBlank(kRows, std::vector<BYTE>(kRowBytes, 0));

} // namespace

BENCHMARK_CAPTURE(BM_CompressRow, text, kText)->ArgName("method")->Arg(2)->Arg(3)->Arg(9);
BENCHMARK_CAPTURE(BM_CompressRow, photo, kPhoto)->ArgName("method")->Arg(2)->Arg(3)->Arg(9);
BENCHMARK_CAPTURE(BM_CompressRow, blank, kBlank)->ArgName("method")->Arg(2)->Arg(3)->Arg(9);

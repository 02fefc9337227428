// A preview picture of a 600-dpi Letter page (5100 × 6600, 24-bit colour and a 1-bit black
// plane) reduced into a 576-row picture in 128-row bands, with the colour settings left alone
// and with tone, saturation and white point adjusted: the per-page cost of the preview's page
// loop.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "ddi/preview/preview_image.h"
#include "ddi/preview/preview_test_bands.h"

namespace {

using qx::preview::PlaneSource;
using qx::preview::PreviewImage;
using qx::preview::test::TestBand;

constexpr WORD kWidth = 5100, kHeight = 6600, kBandRows = 128;

// Photo-like content: colour changes every few pixels, with white margins.
void Paint(TestBand& band, WORD firstRow)
{
    for (WORD r = 0; r < kBandRows; ++r) {
        const WORD y = static_cast<WORD>(firstRow + r);
        for (WORD x = 0; x < kWidth; ++x) {
            const bool margin = x < 300 || x >= kWidth - 300;
            const BYTE v = static_cast<BYTE>((x / 6 + y / 6) * 7);
            band.SetRgb(r, x, margin ? 255 : v, margin ? 255 : static_cast<BYTE>(255 - v), margin ? 255 : static_cast<BYTE>(v / 2 + 60));
        }
    }
}

// The argument is the job's colour-adjustment word.
void BM_LetterPageAt600Dpi(benchmark::State& state)
{
    const auto adjustWord = static_cast<DWORD>(state.range(0));
    TestBand colour(kWidth, kBandRows, 24, 255);
    TestBand black(kWidth, kBandRows, 1, 0xFF);
    const WORD bands = (kHeight + kBandRows - 1) / kBandRows;
    for (auto _ : state) {
        PreviewImage image;
        image.Init(nullptr, nullptr, 1);
        qx::preview::PreviewGeometry geometry;
        geometry.imageWidth = 445;
        geometry.imageHeight = 576;
        image.SetGeometry(geometry);
        image.SetColour({adjustWord, 0, nullptr});
        image.Create(bands, PlaneSource{true, 24, kWidth, kHeight}, PlaneSource{true, 1, kWidth, kHeight});
        for (WORD top = 0; top < kHeight; top += kBandRows) {
            state.PauseTiming();
            Paint(colour, top);
            state.ResumeTiming();
            const KVRECT rect{0, 0, static_cast<SHORT>(kWidth), static_cast<SHORT>(std::min<int>(kBandRows, kHeight - top))};
            image.AddBand(colour.get(), &rect, black.get(), &rect);
        }
        benchmark::DoNotOptimize(image.Bits());
    }
    state.counters["source_bytes_per_page"] = double{kWidth} * kHeight * 3 + double{kWidth} / 8 * kHeight;
}
BENCHMARK(BM_LetterPageAt600Dpi)
    ->ArgName("adjust")
    ->Arg(0x4440)  // every level neutral
    ->Arg(0x5660)  // tone 6, saturation 6, white 5
    ->Unit(benchmark::kMillisecond);

} // namespace

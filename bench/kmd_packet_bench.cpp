// The KM packet writer under the driver's drawing hooks, against a back end that takes every
// write whole and copies it once, as it gathers them: a large 24-bit image in bulk pieces
// (bytes per second), and many small fills under a clip of 50 rectangles (calls per second,
// bytes per call).
#include <benchmark/benchmark.h>

#include <vector>

#include "kmd/default_record.h"
#include "kmd/kmd_harness.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/clip.h"

namespace {

using kmdtest::BackEnd;
using kmdtest::Device;
using kmdtest::Driver;

// A device with a page open on a back end that only counts what it takes.
struct OpenPage {
    OpenPage() : record(kmdtest::LetterRecord())
    {
        kmt::Answers answers;
        answers.keepWrites = false;
        backEnd.Reset(answers);
        device = std::make_unique<Device>(driver, &record);
        POINTL origin{};
        device->StartDoc();
        device->StartPage();
        device->StartBanding(origin);
    }

    PRIVDEVMODE record;
    Driver driver;
    BackEnd backEnd;
    std::unique_ptr<Device> device;
};

void ReportBytesPerCall(benchmark::State& state, const BackEnd& backEnd, uint64_t before)
{
    const auto calls = static_cast<double>(state.iterations());
    state.counters["bytes_per_call"] = static_cast<double>(backEnd.Log().bytesTaken - before) / calls;
}

void BM_LargeImageBitBlt(benchmark::State& state)
{
    OpenPage page;
    const LONG width = static_cast<LONG>(state.range(0));
    const LONG height = width * 3 / 4;
    const LONG stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> bits(static_cast<size_t>(stride) * height, 0x80);
    auto source = qx::gdi::Surface::Create({{width, height}, stride, BMF_24BPP, true}, bits.data());
    RECTL target{0, 0, width, height};
    POINTL sourceOrigin{0, 0};
    auto* bitBlt = page.driver.Get<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
    const uint64_t before = page.backEnd.Log().bytesTaken;
    for (auto _ : state) {
        const BOOL drawn = bitBlt(page.device->Surface(), source.get(), nullptr, nullptr, nullptr, &target,
                                  &sourceOrigin, nullptr, nullptr, nullptr, ROP4_SRCCOPY);
        benchmark::DoNotOptimize(drawn);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bits.size()));
    ReportBytesPerCall(state, page.backEnd, before);
}
BENCHMARK(BM_LargeImageBitBlt)->Arg(1000)->Arg(4000);

void BM_SmallFillsUnderComplexClip(benchmark::State& state)
{
    OpenPage page;
    std::vector<RECTL> rects;
    for (LONG i = 0; i < 50; ++i)
        rects.push_back({0, 10 * i, 2400, 10 * i + 5});
    auto clip = qx::gdi::Clip::Region(rects);
    auto brush = qx::gdi::Brush::Solid(0x00336699, 0x00996633);
    auto* bitBlt = page.driver.Get<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
    POINTL brushOrigin{0, 0};
    const uint64_t before = page.backEnd.Log().bytesTaken;
    LONG x = 0;
    for (auto _ : state) {
        RECTL fill{x, 0, x + 8, 500};
        x = (x + 8) % 2392;
        const BOOL drawn = bitBlt(page.device->Surface(), nullptr, nullptr, clip.get(), nullptr, &fill, nullptr,
                                  nullptr, brush.get(), &brushOrigin, ROP4_PATCOPY);
        benchmark::DoNotOptimize(drawn);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    ReportBytesPerCall(state, page.backEnd, before);
}
BENCHMARK(BM_SmallFillsUnderComplexClip);

} // namespace

// The render buffer's hot paths: recording spans into band ops, a page larger than the
// record memory (packed into the shared block and swapped out), RLMakeRoom sweeping lists of
// two sizes, and a photograph reduced into a page. Bytes recorded and bytes swapped stand
// beside the times.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_root.h"
#include "bench/letter_photo.h"
#include "platform/win/dib.h"
#include "render/memory/rb_services.h"
#include "render/rb_exports.h"
#include "render/test/rb_test_support.h"

namespace {

using namespace qx::render;
using namespace qx::render::test;

// Where the print host fits a Letter photograph at 300 dpi into Letter's printable area.
constexpr SHORT kPhotoLeft = 0, kPhotoTop = 5;
constexpr WORD kPhotoWidth = 2400, kPhotoHeight = 3105;

constexpr WORD kBands = 16;
constexpr WORD kBandRows = 200;

PAGESTUFFtag BenchPage()
{
    return qx::render::test::Page(kBands, kBandRows, kBandRows, 4800);
}

DWORD RecordedBytes(RenderPrimitiveList& list)
{
    DWORD bytes = 0;
    for (WORD band = 0; band < list.bandCount; ++band)
        bytes += list.bands[band].length;
    RLForEachObject(&list, [&](const RPLEntry& entry) { bytes += entry.length; });
    return bytes;
}

// 100,000 one-row spans of a scan-line batch, spread over the page.
void RecordSpans(benchmark::State& state)
{
    qx::bench::BenchRoot root;
    DRAWMODE mode{};
    mode.Rop2 = 13;
    mode.bkMode = 2;
    RBPhysBrush brush{{{}, {kBrushSolid, 0x123456, 0, {}}}, 0, 0, nullptr};
    DWORD bytes = 0;
    for (auto _ : state) {
        RenderJob job;
        RecordedPage page(job, BenchPage());
        RBOutput(&page.handle, &job.dc, 80, 0, nullptr, nullptr, nullptr, &mode, nullptr, nullptr, nullptr, nullptr);
        for (int i = 0; i < 100000; ++i) {
            const auto row = static_cast<SHORT>(i % (kBands * kBandRows));
            const KVPOINT span[2] = {{0, row}, {static_cast<SHORT>(i % 1000), static_cast<SHORT>(i % 1000 + 700)}};
            RBOutput(&page.handle, &job.dc, 4, 2, span, nullptr, &brush, &mode, nullptr, nullptr, nullptr, nullptr);
        }
        page.Close();
        bytes = RecordedBytes(page.list);
    }
    state.counters["page_bytes"] = bytes;
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(RecordSpans)->Unit(benchmark::kMillisecond);

// About 5 MB of 3 × 8-bit blit strips recorded under the 1,000,000-byte record ceiling.
void LargePageUnderTheCeiling(benchmark::State& state)
{
    qx::bench::BenchRoot root;
    DRAWMODE mode{};
    mode.Rop2 = 13;
    std::vector<BYTE> bits(3 * 400 * 200, 0x77);
    DWORD swapped = 0;
    for (auto _ : state) {
        RenderJob job;
        BITMAP_DESC source{0, 400, 200, 400, 3, 8, bits.data(), 400 * 200, &job.dc};
        RecordedPage page(job, BenchPage());
        for (int i = 0; i < 22; ++i)
            RBBitBlt(&page.handle, &job.dc, static_cast<SHORT>((i % 10) * 400), static_cast<SHORT>((i % 16) * 200),
                     &source, 0, 0, 400, 200, 0x00CC0020, nullptr, &mode, 1);
        page.Close();
        swapped = job.dc.dwSwapSize;
        if (job.dc.lLastError != 0)
            state.SkipWithError("the page failed");
    }
    state.counters["swap_bytes"] = swapped;
}
BENCHMARK(LargePageUnderTheCeiling)->Unit(benchmark::kMillisecond);

// A Letter photograph at 300 dpi (24 bits, bottom-up) drawn slightly reduced into the
// printable area, as the print host fits it: each page pixel the mean of its source block.
void StretchLetterPhoto(benchmark::State& state)
{
    qx::bench::BenchRoot root;
    const qx::print::RgbImage photo = qx::bench::LetterPhoto();
    const LONG stride = (3 * static_cast<LONG>(photo.width) + 3) & ~3;
    std::vector<BYTE> bits(static_cast<size_t>(stride) * photo.height);
    for (uint32_t y = 0; y < photo.height; ++y) {
        BYTE* row = bits.data() + static_cast<size_t>(photo.height - 1 - y) * stride;
        for (uint32_t x = 0; x < photo.width; ++x) {
            const uint8_t* rgb = photo.Pixel(x, y);
            row[3 * x] = rgb[2], row[3 * x + 1] = rgb[1], row[3 * x + 2] = rgb[0];
        }
    }
    BITMAPINFO info{};
    info.bmiHeader = {40, static_cast<LONG>(photo.width), static_cast<LONG>(photo.height), 1, 24, BI_RGB,
                      static_cast<DWORD>(bits.size()), 0, 0, 0, 0};
    DRAWMODE mode{};
    mode.Rop2 = 13;
    mode.bkMode = 2;
    constexpr SHORT kLeft = kPhotoLeft, kTop = kPhotoTop;
    constexpr WORD kWidth = kPhotoWidth, kHeight = kPhotoHeight;
    for (auto _ : state) {
        state.PauseTiming();
        auto job = std::make_unique<RenderJob>(0x7FFFFFFF);
        auto page = std::make_unique<RecordedPage>(*job, qx::render::test::Page(52, 64, 36, 2550));
        state.ResumeTiming();
        const WORD rows = RBStretchDIBits(&page->handle, &job->dc, 0, kLeft, kTop, kWidth, kHeight, 0, 0,
                                          static_cast<WORD>(photo.width), static_cast<WORD>(photo.height),
                                          bits.data(), &info, nullptr, 0x00CC0020, nullptr, &mode, nullptr, 0,
                                          nullptr, 0);
        state.PauseTiming();
        if (rows != photo.height)
            state.SkipWithError("the photograph was not drawn whole");
        page.reset();
        job.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(StretchLetterPhoto)->Unit(benchmark::kMillisecond);

// One sweep that swaps out every record of a list of `records` 1000-byte objects.
void MakeRoom(benchmark::State& state)
{
    qx::bench::BenchRoot root;
    const auto records = static_cast<DWORD>(state.range(0));
    std::vector<BYTE> record(1000);
    for (auto _ : state) {
        state.PauseTiming();
        RenderJob job(0x7FFFFFFF);
        PAGESTUFFtag page = BenchPage();
        RenderPrimitiveList list{};
        RLOpenPage(&list, &page, 0, nullptr, &job.dc);
        for (DWORD id = 1; id <= records; ++id) {
            const RPLRecordHeader header{id, kRPLBrush, 1, 1000};
            std::memcpy(record.data(), &header, sizeof header);
            RLWriteBlock(&list, record.data(), 1000, 0x40000);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(RLMakeRoom(&list, records * 1000));
        state.PauseTiming();
        RLClosePage(&list, &job.dc);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(MakeRoom)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

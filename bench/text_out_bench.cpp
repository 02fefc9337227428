// Text through the operating system: 5000 text packets of a 600-dpi page recorded by the
// render buffer (each drawn on the page's surface and recorded as its ink rectangle), then
// the page played into one-bit bands. The bytes recorded stand beside the time.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_root.h"
#include "render/list/rpl_store.h"
#include "render/rb_exports.h"
#include "render/text/text_test_support.h"

namespace {

using namespace qx::render;

constexpr int kPackets = 5000;
constexpr Res_2d kRes{600, 600};

PAGESTUFFtag BenchPage()
{
    return test::Page(16, 250, 250, 2800); // 4000 rows
}

// Words of five letters in lines 50 rows apart, 10 words a line.
std::vector<std::vector<BYTE>> Packets()
{
    std::vector<std::vector<BYTE>> packets;
    const std::u16string words[] = {u"Hello", u"print", u"QX7ab", u"bands", u"glyph"};
    for (int i = 0; i < kPackets; ++i) {
        const LONG x = 40 + (i % 10) * 270, y = 60 + (i / 10) % 78 * 50;
        packets.push_back(test::TextPacket(u"Arial", words[i % 5], 40, x, y, 45, RECTL{x - 4, y - 40, x + 240, y + 12}));
    }
    return packets;
}

void RecordTextPackets(benchmark::State& state)
{
    qx::bench::BenchRoot root;
    const auto packets = Packets();
    for (auto _ : state) {
        test::RenderJob job;
        test::RecordedPage page(job, BenchPage());
        for (const auto& packet : packets)
            RBNTTextOut(&page.handle, &job.dc, nullptr, packet.data(), kRes, nullptr, nullptr);
        page.Close();
        DWORD bytes = 0;
        for (WORD band = 0; band < page.list.bandCount; ++band)
            bytes += page.list.bands[band].length;
        RLForEachObject(&page.list, [&](const RPLEntry& entry) { bytes += entry.length; });
        state.counters["list bytes"] = bytes;
    }
    state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(RecordTextPackets)->Unit(benchmark::kMillisecond);

void PlayTextPage(benchmark::State& state)
{
    qx::bench::BenchRoot root;
    const auto packets = Packets();
    test::RenderJob job;
    PAGESTUFFtag description = BenchPage();
    description.bListFlags = kRPLFlagKeepObjects;
    test::RecordedPage page(job, description);
    for (const auto& packet : packets)
        RBNTTextOut(&page.handle, &job.dc, nullptr, packet.data(), kRes, nullptr, nullptr);
    page.Close();
    for (auto _ : state)
        benchmark::DoNotOptimize(test::PlayMono(page).Count());
}
BENCHMARK(PlayTextPage)->Unit(benchmark::kMillisecond);

} // namespace

// QELTAR24's bit-block transfers through the loaded module, as the render engine calls them:
// a whole band of 4800 × 64 pixels (8 inches at 600 dpi) per call for the common codes, and
// runs of 16 × 16 glyphs. Items are pixels, so items/s reads as pixels per second.
#include <benchmark/benchmark.h>

#include "render24/render24_fixture.h"

namespace {

using qx::render24::fixture::Renderer;
using qx::render24::fixture::TestBand;
using qx::render24::fixture::TestBitmap;

constexpr int kBandWidth = 4800;
constexpr int kBandHeight = 64;
constexpr int kGlyphs = 100000;

const Renderer& Module()
{
    static const Renderer renderer(QX_BENCH_DRIVER_DIR);
    return renderer;
}

// An 8 × 8 diagonal hatch, the kind of pattern a chart fill uses.
RPBrush HatchBrush(TestBand& band)
{
    const RPLogBrush logical{kRPBrushHatched, 0x0030A0F0, 2, nullptr};
    RPBrush brush{};
    Module().table().pfnRealizeBrush(band.dc(), const_cast<RPLogBrush*>(&logical), &brush, 0, 1, 1, 0, 0x00FFFFFF);
    return brush;
}

void BandBlit(benchmark::State& state, uint8_t code, bool oneBitSource, bool patterned)
{
    TestBand band(kBandWidth, kBandHeight);
    band.Randomize(1);
    TestBitmap source(kBandWidth, kBandHeight, oneBitSource ? 1 : 3, oneBitSource ? 1 : 8);
    source.Randomize(2);
    RPBrush brush =
        patterned ? HatchBrush(band) : RPBrush{kRPBrushSolid, 0x00406080, 0, 0, 0, 0, 0, 0, nullptr, nullptr};
    const RPColours colours{1, 0x00000000, 0x00FFFFFF};
    const auto& rp = Module().table();
    for (auto _ : state) {
        rp.pfnBitBlt(band.dc(), band.desc(), 0, 0, kBandWidth, kBandHeight, source.desc(), code, &brush, &colours, 0,
                     nullptr, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBandWidth * kBandHeight);
    state.SetBytesProcessed(state.iterations() * kBandWidth * kBandHeight * 3);
    rp.pfnRealizeBrush(band.dc(), &brush, nullptr, 0, 0, 0, 0, 0);
}

void BM_BitBltSourceCopy(benchmark::State& state) { BandBlit(state, 0xCC, false, false); }
void BM_BitBltSourceAnd(benchmark::State& state) { BandBlit(state, 0x88, false, false); }
void BM_BitBltSourceOr(benchmark::State& state) { BandBlit(state, 0xEE, false, false); }
void BM_BitBltSourceXor(benchmark::State& state) { BandBlit(state, 0x66, false, false); }
void BM_BitBltPatternCopy(benchmark::State& state) { BandBlit(state, 0xF0, false, true); }
void BM_BitBltOneBitSelectsPattern(benchmark::State& state) { BandBlit(state, 0xB8, true, true); }
void BM_BitBltOneBitMasksPattern(benchmark::State& state) { BandBlit(state, 0xE2, true, true); }
// A code without a hand-written form, for the generic path.
void BM_BitBltGenericForm(benchmark::State& state) { BandBlit(state, 0x64, false, true); }
BENCHMARK(BM_BitBltSourceCopy);
BENCHMARK(BM_BitBltSourceAnd);
BENCHMARK(BM_BitBltSourceOr);
BENCHMARK(BM_BitBltSourceXor);
BENCHMARK(BM_BitBltPatternCopy);
BENCHMARK(BM_BitBltOneBitSelectsPattern);
BENCHMARK(BM_BitBltOneBitMasksPattern);
BENCHMARK(BM_BitBltGenericForm);

// Text: 16 × 16 glyphs drawn with 0xE2 and a solid brush along the band's rows.
void BM_GlyphBlits(benchmark::State& state)
{
    TestBand band(kBandWidth, kBandHeight);
    TestBitmap glyph(16, 16, 1, 1);
    glyph.Randomize(3);
    const RPBrush brush{kRPBrushSolid, 0x00102030, 0, 0, 0, 0, 0, 0, nullptr, nullptr};
    const RPColours colours{1, 0x00000000, 0x00FFFFFF};
    const auto& rp = Module().table();
    constexpr int kPerRow = kBandWidth / 16;
    for (auto _ : state) {
        for (int i = 0; i < kGlyphs; ++i) {
            const int x = (i % kPerRow) * 16;
            const int y = (i / kPerRow) % (kBandHeight / 16) * 16;
            rp.pfnBitBlt(band.dc(), band.desc(), x, y, 16, 16, glyph.desc(), 0xE2, &brush, &colours, 0, nullptr, 0);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs * 16 * 16);
    state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kGlyphs,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlyphBlits)->Unit(benchmark::kMillisecond);

} // namespace

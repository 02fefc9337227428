// The engine's text rendering into a 1-bit band: a line of 10-point text at 600 dpi.
#include "platform/gdi/brush.h"
#include "platform/gdi/clip.h"
#include "platform/gdi/string_object.h"
#include "platform/gdi/surface.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Font, string, band, brush and clip are built once; a timed pass refills the band and draws the
// line. Argument 0 draws with a trivial clip, 1 with a region.
void EngTextOutLine(benchmark::State& state)
{
    qx::gdi::FontRequest request;
    request.family = u"Times New Roman";
    // 10 points at 600 dpi are 10 * 600 / 72 = 83.3 pixels, rounded down.
    request.emHeight = 83;
    auto font = qx::gdi::Font::Create(request);
    const std::u16string text = u"The quick brown fox jumps over the lazy dog, then naps in the warm sun.";
    auto string = qx::gdi::StringObject::Create(*font, text, {100, 120});
    auto band = qx::gdi::Surface::Create({{4800, 160}, 600, BMF_1BPP, false}, nullptr);
    auto black = qx::gdi::Brush::Solid(0, 0);
    const bool clipped = state.range(0) != 0;
    // The region leaves gaps at x = 1000 to 1200 and 2400 to 2600.
    auto clip = clipped ? qx::gdi::Clip::Region({{0, 0, 1000, 160}, {1200, 0, 2400, 160}, {2600, 0, 4800, 160}})
                        : qx::gdi::Clip::Trivial(band->Bounds());
    for (auto _ : state) {
        // Restores the background before each draw, so every pass starts from the same band; the
        // fill is part of the measured time.
        std::fill_n(static_cast<BYTE*>(band->pvBits), band->cjBits, 0xFF);
        benchmark::DoNotOptimize(EngTextOut(band.get(), string.get(), font.get(), clip.get(), nullptr, nullptr,
                                            black.get(), nullptr, nullptr, R2_COPYPEN));
    }
    // Counts one glyph per UTF-16 unit, which fits this plain ASCII text.
    state.counters["glyphs/s"] =
        benchmark::Counter(static_cast<double>(text.size() * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["band bytes"] = band->cjBits;
}
BENCHMARK(EngTextOutLine)->Arg(0)->Arg(1);

} // namespace

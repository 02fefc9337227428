// The drawing calls of the graphics back end, from KM packets to the render planes' recording
// calls: many small rectangles under a clip, a long path, a large 16-bit blit, the turn of a
// top-down photograph's rows, and a photo page with the image accumulator, enhancement and the
// Kestro filter.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "ddi/draw/draw_job.h"
#include "ddi/draw/drawing_calls.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/image_accumulator.h"
#include "ddi/draw/mapping.h"
#include "ddi/draw/surfaces.h"
#include "ddi/draw/test_job.h"
#include "ddi/draw/unpackers.h"
#include "ddi/draw/win16.h"
#include "ddi/ime_module.h"
#include "inc/km_packets.h"
#include "bench/bench_root.h"

namespace {

using ddi::draw::testing::TestJob;

// Appends the raw bytes of value in host byte order and with no padding, so the template argument
// written at the call fixes the field width: Put<DWORD> adds four bytes, Put<BYTE> one. The packet
// builders below count on this, because some fields land on odd offsets.
template <class T>
void Put(std::vector<BYTE>& out, T value)
{
    const auto* p = reinterpret_cast<const BYTE*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// Builds one drawing group as a single byte run: an 88-byte blit packet followed directly by its
// clip packet. With the five clip rectangles used below, the clip takes 17 + 16 * 5 = 97 bytes and
// the group 185.
std::vector<BYTE> BlitGroup(LONG x, LONG y, const std::vector<std::array<LONG, 4>>& clip)
{
    std::vector<BYTE> g;
    Put<DWORD>(g, KM_BITBLT);
    Put<DWORD>(g, 0);
    Put<DWORD>(g, 0);
    Put<DWORD>(g, 1);
    Put<DWORD>(g, 1);
    for (LONG v : {x, y, x + 8, y + 8})
        Put<LONG>(g, v);
    // Five DWORDs and four LONGs make 36 bytes so far; the zero fill moves the brush to offset 60.
    // The second resize likewise puts the next field at offset 80. Adding a field before either
    // one must not push the size past that offset, or resize would cut data off.
    g.resize(60, 0);
    Put<DWORD>(g, kKMBrushSolid);
    Put<DWORD>(g, 0x0000FF);
    g.resize(80, 0);
    Put<DWORD>(g, 0xF0F0);
    Put<DWORD>(g, 0);
    Put<DWORD>(g, KM_CLIP);
    Put<DWORD>(g, 1);
    Put<BYTE>(g, 0);
    // The packet's own size: 17 bytes of type, flag word, one byte, size and count, then 16 bytes
    // for each rectangle.
    Put<DWORD>(g, static_cast<DWORD>(17 + 16 * clip.size()));
    Put<DWORD>(g, static_cast<DWORD>(clip.size()));
    for (const auto& r : clip)
        for (LONG v : r)
            Put<LONG>(g, v);
    return g;
}

// The 8 x 8 squares start at x = 0 to 1953 and y = 0 to 385, so they fall in the clip's two upper
// rectangles and the wide right one. Some straddle an edge: the square at x = 497 ends at 505,
// across the boundary at 500.
void BM_SmallRectanglesUnderAFiveRectangleClip(benchmark::State& state)
{
    TestJob test;
    const std::vector<std::array<LONG, 4>> clip = {
        {0, 0, 500, 500}, {500, 0, 1000, 500}, {0, 500, 500, 1000}, {500, 500, 1000, 1000}, {1000, 0, 2000, 2000}};
    // All groups are encoded before the timed loop, so the cost of building packets stays out of
    // the result.
    std::vector<std::vector<std::vector<BYTE>>> groups;
    for (int i = 0; i < 10000; ++i)
        groups.push_back({BlitGroup(7 * (i % 280), 11 * (i / 280), clip)});
    for (auto _ : state) {
        for (const auto& group : groups) {
            // The group has to be handed to the test job first, since KMUnpack is given only the
            // device context and the packet type.
            test.Group(group);
            benchmark::DoNotOptimize(ddi::draw::KMUnpack(&test.dc, KM_BITBLT));
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    // The test job lives through all the passes, so its output count is divided by the iterations
    // to give a figure per pass.
    state.counters["records"] = static_cast<double>(test.planes.outputs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SmallRectanglesUnderAFiveRectangleClip)->Unit(benchmark::kMillisecond);

// Times MapFillPath alone; the path record is encoded once and reused by every pass.
void BM_PathOfAHundredThousandSegments(benchmark::State& state)
{
    TestJob test;
    constexpr DWORD kSegments = 100000;
    std::vector<BYTE> path;
    Put<DWORD>(path, KM_PATHDATA);
    Put<DWORD>(path, kSegments);
    // A 12-byte header and 24 bytes per segment, four LONGs and two zero DWORDs, give 2,400,012
    // bytes. A change to the segment layout must change this sum too.
    Put<DWORD>(path, 12 + 24 * kSegments);
    for (DWORD i = 0; i < kSegments; ++i) {
        // Each segment ends where the next begins, because b is a computed for i + 1. Segment 1999
        // runs from (31984, 624) back to (0, 640), so the path sweeps the full width once every
        // 2000 segments.
        const LONG a[2] = {static_cast<LONG>(16 * (i % 2000)), static_cast<LONG>(16 * (i / 50))};
        const LONG b[2] = {static_cast<LONG>(16 * ((i + 1) % 2000)), static_cast<LONG>(16 * ((i + 1) / 50))};
        for (LONG v : {a[0], a[1], b[0], b[1]})
            Put<LONG>(path, v);
        Put<DWORD>(path, 0);
        Put<DWORD>(path, 0);
    }
    // The record is given the address of the bytes in path, so path must be complete by now and
    // must not grow while the record is in use.
    const ddi::draw::PathRecord record{kSegments, {path.data()}};
    const ddi::draw::KMBrush black{0, kKMBrushSolid, 0, 0, 0, nullptr, nullptr};
    for (auto _ : state) {
        // Set again before each call, so every pass starts with the flag on, whatever the previous
        // call did to the flags.
        test.dc.dwFlags |= kDCPathFill;
        benchmark::DoNotOptimize(ddi::draw::MapFillPath(&test.dc, record, nullptr, &black, 0x0D0D, 0));
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_PathOfAHundredThousandSegments)->Unit(benchmark::kMillisecond);

void BM_SixteenBitBlit(benchmark::State& state)
{
    TestJob test;
    constexpr LONG kWidth = 4000, kHeight = 3000;
    std::vector<BYTE> bits(static_cast<size_t>(kWidth) * 2 * kHeight);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<BYTE>(i * 13);
    for (auto _ : state) {
        // The descriptor is made anew for each pass, so a change to it cannot carry over; the
        // 24,000,000 bytes of pixels are shared by all passes.
        ddi::draw::KMSurface s{kWidth, kHeight, static_cast<DWORD>(bits.size()), bits.data(), kWidth * 2, 0, 4, 3,
                               0, 0, 0, nullptr};
        benchmark::DoNotOptimize(ddi::draw::MapBitBlt(&test.dc, &s, nullptr, ddi::draw::Rect32{0, 0, 400, 300},
                                                      ddi::draw::Point32{0, 0}, nullptr, 0xCCCC, 0));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bits.size()));
}
BENCHMARK(BM_SixteenBitBlit)->Unit(benchmark::kMillisecond);

// A Letter photograph at 300 dpi sent top-down, its rows turned bottom-up in place before the
// 16-bit interface reads it.
void BM_FlipPhotoRows(benchmark::State& state)
{
    // 2550 pixels take 7650 bytes, and two more bring the stride to 7652, a multiple of four as
    // DIB rows need.
    constexpr LONG kWidth = 2550, kHeight = 3300, kStride = kWidth * 3 + 2;
    std::vector<BYTE> bits(static_cast<size_t>(kStride) * kHeight);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<BYTE>(i * 7);
    ddi::draw::KMSurface s{kWidth, kHeight, static_cast<DWORD>(bits.size()), bits.data(), kStride, 0, 5, 0,
                           0, 0, 0, nullptr};
    for (auto _ : state) {
        // The descriptor is kept across passes, so the top-down flag is restored before each flip.
        // The pixels are not restored: each pass turns the rows as the previous one left them.
        s.flags = ddi::draw::kSurfaceTopDown;
        ddi::draw::DDIFlipSurfaceRows(s);
        benchmark::DoNotOptimize(bits.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bits.size()));
}
BENCHMARK(BM_FlipPhotoRows)->Unit(benchmark::kMillisecond);

// A photo of 4000 × 3000 sent in 50 bands onto a 600-dot page, accumulated, enhanced when the
// enhancement module is there, and filtered.
void BM_PhotoPageInFiftyBands(benchmark::State& state)
{
    // Declared first, so that QX_ROOT is set before the job and the module exist, and the
    // directory is removed only after the locals below are destroyed.
    qx::bench::BenchRoot root;
    TestJob test(600, 600);
    SetDevmodeField<WORD>(test.dc, ddi::kOptionFlagsAt, 0x40);
    test.dc.dwOptions |= 0x400000;
    ImeModule ime;
    const std::string path = std::string(QX_BENCH_DRIVER_DIR) + "/libqeltaime.so";
    const std::u16string wide(path.begin(), path.end());
    ime.module = LoadLibraryW(wide.c_str());
    // A library that does not load leaves the factory null and the benchmark carries on; the
    // "enhanced" counter then reads 0, so results of the two kinds can be told apart.
    ime.factory = ime.module != nullptr ? GetProcAddress(ime.module, "VDApiCreate") : nullptr;
    test.job.ime = &ime;
    constexpr LONG kWidth = 4000, kHeight = 3000, kBands = 50, kRows = kHeight / kBands;
    const DWORD stride = kWidth * 3;
    std::vector<BYTE> band(static_cast<size_t>(stride) * kRows);
    // Values stay between 90 and 169, and the i / stride term shifts the pattern by one level per
    // row, so neighbouring rows differ.
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = static_cast<BYTE>(90 + (i * 7 + i / stride) % 80);
    BITMAPINFO info{};
    // The header describes one band of 60 rows, not the whole photo; the positive height marks the
    // rows as bottom-up.
    info.bmiHeader = {40, kWidth, kRows, 1, 24, BI_RGB, static_cast<DWORD>(band.size()), 0, 0, 0, 0};
    for (auto _ : state) {
        ddi::draw::DrawJobOf(&test.dc);
        // Band i goes to y = i * 60, so the last one starts at 2940, which still fits a SHORT. The
        // same pixels are sent for every band.
        for (LONG i = 0; i < kBands; ++i) {
            DRAWMODE mode = ddi::draw::MakeDrawMode(13, 2, 0xFFFFFF, 0);
            ddi::draw::StretchDIBitsWin16(&test.dc, 0, 0, static_cast<SHORT>(i * kRows), kWidth, kRows, 0, 0, kWidth,
                                          kRows, band.data(), &info, nullptr, 0x00CC0020, nullptr, &mode, nullptr, 0);
        }
        // Flushed inside the timed loop, so that work left over after the last band counts towards
        // the page.
        ddi::draw::FlushImages(&test.dc);
    }
    // The job only borrows ime, which is destroyed before test because it was declared later;
    // clearing the pointer keeps the job from holding a dangling address.
    test.job.ime = nullptr;
    state.counters["enhanced"] = ime.factory != nullptr ? 1 : 0;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(band.size()) * kBands);
}
BENCHMARK(BM_PhotoPageInFiftyBands)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

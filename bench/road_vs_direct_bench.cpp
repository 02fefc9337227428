// The same RGB page, the size of the printable area, printed on the whole road and on the
// direct path with the same job record: the time of each and the bytes each job costs, side
// by side (road_bytes / direct_bytes), for a photograph, a page of text, colour patches, a
// blank page and one black rectangle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <filesystem>

#include "bench/bench_root.h"
#include "tests/support/road_and_direct.h"

namespace {

using qx::road::Model;
using qx::road::PageSize;
using qx::road::RgbImage;
using Clock = std::chrono::steady_clock;

using MakePage = RgbImage (*)(PageSize);

double Seconds(Clock::duration elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

// Each iteration prints the page both ways; the reported time is the two together, the
// counters give each path's time per page and bytes.
void Compare(benchmark::State& state, MakePage make)
{
    static qx::bench::BenchRoot root;
    try {
        const RgbImage page = make(qx::road::DirectPageSize(Model::Qx7));
        double road = 0;
        double direct = 0;
        std::uintmax_t roadBytes = 0;
        std::uintmax_t directBytes = 0;
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            const std::filesystem::path onRoad = qx::road::PrintOnRoad(page, Model::Qx7);
            const Clock::time_point between = Clock::now();
            const std::filesystem::path straight = qx::road::PrintDirect(page, Model::Qx7);
            direct += Seconds(Clock::now() - between);
            road += Seconds(between - start);
            roadBytes = qx::bench::RemoveJobFile(onRoad);
            directBytes = qx::bench::RemoveJobFile(straight);
        }
        const auto pages = static_cast<double>(state.iterations());
        state.counters["road_s"] = road / pages;
        state.counters["direct_s"] = direct / pages;
        state.counters["road_bytes"] = static_cast<double>(roadBytes);
        state.counters["direct_bytes"] = static_cast<double>(directBytes);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void BM_Photo(benchmark::State& state)
{
    Compare(state, qx::road::PhotoImage);
}

void BM_Text(benchmark::State& state)
{
    Compare(state, qx::road::TextImage);
}

void BM_Patches(benchmark::State& state)
{
    Compare(state, qx::road::PatchesImage);
}

void BM_Blank(benchmark::State& state)
{
    Compare(state, qx::road::WhiteImage);
}

void BM_Rectangle(benchmark::State& state)
{
    Compare(state, qx::road::RectangleImage);
}

BENCHMARK(BM_Blank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rectangle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Patches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Photo)->Unit(benchmark::kMillisecond);

} // namespace

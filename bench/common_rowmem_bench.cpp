// Per-row memory routines of the render pipeline: blank tests, inversion and OR merges of
// one plane row. Rows of 638 bytes (8.5 inches at 600 dpi) and 1275 bytes (at 1200 dpi).
#include "common/csmemfunc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void SetRowBytes(benchmark::State& state, int64_t bytesPerRow)
{
    state.SetBytesProcessed(state.iterations() * bytesPerRow);
    state.counters["row_bytes"] = static_cast<double>(bytesPerRow);
}

// A blank row is the longest scan: every byte is looked at.
void BM_IsAllZerosBlankRow(benchmark::State& state)
{
    const auto length = static_cast<DWORD>(state.range(0));
    std::vector<BYTE> row(length, 0x00);
    for (auto _ : state)
        benchmark::DoNotOptimize(CSIsAllZeros(row.data(), length));
    SetRowBytes(state, length);
}
BENCHMARK(BM_IsAllZerosBlankRow)->Arg(638)->Arg(1275);

void BM_FlipRow(benchmark::State& state)
{
    const auto length = static_cast<DWORD>(state.range(0));
    std::vector<BYTE> row(length, 0x5A);
    for (auto _ : state) {
        CSFlipMemory(row.data(), row.data(), length);
        benchmark::ClobberMemory();
    }
    SetRowBytes(state, length);
}
BENCHMARK(BM_FlipRow)->Arg(638)->Arg(1275);

void BM_MergeOrRows(benchmark::State& state)
{
    const auto length = static_cast<DWORD>(state.range(0));
    std::vector<BYTE> target(length, 0x00);
    std::vector<BYTE> first(length, 0x11);
    std::vector<BYTE> second(length, 0x22);
    for (auto _ : state) {
        CSMergeOrMemory(target.data(), first.data(), second.data(), length);
        benchmark::ClobberMemory();
    }
    SetRowBytes(state, length);
}
BENCHMARK(BM_MergeOrRows)->Arg(638)->Arg(1275);

} // namespace

// The print host's last look at a job: the sheets of a Letter photo job counted as the printer
// reads them, every row decoded. The count reads the file through a small window and keeps no
// row; beside it the whole job decoded page by page with its rows kept, what the count costs
// when it holds what it reads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench_root.h"
#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/job_sheets.h"
#include "tools/qxprint/page_printer.h"
#include "tools/qxprint/rgb_image.h"

namespace {

// Letter at 300 dpi: gradients with a little grain, as a camera hands a photograph over.
qx::print::RgbImage Photo()
{
    constexpr uint32_t kWidth = 2550;
    constexpr uint32_t kHeight = 3300;
    qx::print::RgbImage image{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 3)};
    uint32_t noise = 0x2545F491u;
    uint8_t* pixel = image.rgb.data();
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x, pixel += 3) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 29) - 4;
            const int values[] = {static_cast<int>(x * 255 / kWidth), static_cast<int>((x + y) % 510 / 2),
                                  static_cast<int>(y * 255 / kHeight)};
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<uint8_t>(std::clamp(values[c] + grain, 0, 255));
        }
    return image;
}

// The photo job, printed once; an empty path when it could not be.
const std::filesystem::path& PhotoJob()
{
    static qx::bench::BenchRoot root;
    static const std::filesystem::path job = [] {
        const qx::print::PrintResult result = qx::print::PrintImage(Photo(), qx::print::Model::Qx7);
        return result.status >= 0 ? result.jobFile : std::filesystem::path();
    }();
    return job;
}

PRIVDEVMODE Record()
{
    PRIVDEVMODE record{};
    record.pdmXRes = 600;
    return record;
}

void SetBytes(benchmark::State& state, const std::filesystem::path& job)
{
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(job));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["job_bytes"] = static_cast<double>(bytes);
}

void BM_CountSheets(benchmark::State& state)
{
    const std::filesystem::path& job = PhotoJob();
    if (job.empty()) {
        state.SkipWithError("the photo did not print");
        return;
    }
    const PRIVDEVMODE record = Record();
    for (auto _ : state)
        benchmark::DoNotOptimize(qx::print::SheetsInJob(job, record));
    SetBytes(state, job);
}
BENCHMARK(BM_CountSheets)->Unit(benchmark::kMillisecond);

void BM_DecodePagesKept(benchmark::State& state)
{
    const std::filesystem::path& job = PhotoJob();
    if (job.empty()) {
        state.SkipWithError("the photo did not print");
        return;
    }
    const PRIVDEVMODE record = Record();
    for (auto _ : state) {
        std::ifstream in(job, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        size_t pages = 0;
        qx::test::DecodeEachPage(
            bytes,
            [&](std::span<const uint8_t> configuration) {
                return qx::test::PlaneRowBytes(qx::test::ComponentsOf(configuration), 17 * record.pdmXRes,
                                               record.pdmXRes);
            },
            [&](qx::test::DecodedPage&&, std::span<const size_t>) { ++pages; });
        benchmark::DoNotOptimize(pages);
    }
    SetBytes(state, job);
}
BENCHMARK(BM_DecodePagesKept)->Unit(benchmark::kMillisecond);

} // namespace

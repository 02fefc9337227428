// The print host's last look at a job: the sheets of a Letter photo job counted as the printer
// reads them, every row decoded. The count reads the file through a small window and keeps no
// row; beside it the whole job decoded page by page with its rows kept, what the count costs
// when it holds what it reads.
#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench_root.h"
#include "bench/letter_photo.h"
#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/job/job_sheets.h"
#include "tools/qxprint/job/page_printer.h"

namespace {

// The photo job, printed once; null, and the benchmark skipped, when it could not be.
const std::filesystem::path* PhotoJob(benchmark::State& state)
{
    static qx::bench::BenchRoot root;
    static const std::filesystem::path job = [] {
        const qx::print::PrintResult result = qx::print::PrintImage(qx::bench::LetterPhoto(), qx::print::Model::Qx7);
        return result.status >= 0 ? result.jobFile : std::filesystem::path();
    }();
    if (job.empty()) {
        state.SkipWithError("the photo did not print");
        return nullptr;
    }
    return &job;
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
    const std::filesystem::path* job = PhotoJob(state);
    if (job == nullptr)
        return;
    const PRIVDEVMODE record = Record();
    const qx::spool::WrittenFile written(qx::OwnedDescriptor(::open(job->c_str(), O_RDONLY | O_CLOEXEC)),
                                         qx::OwnedDescriptor(), job->string(), *job);
    for (auto _ : state)
        benchmark::DoNotOptimize(qx::print::SheetsInJob(written, record));
    SetBytes(state, *job);
}
BENCHMARK(BM_CountSheets)->Unit(benchmark::kMillisecond);

void BM_DecodePagesKept(benchmark::State& state)
{
    const std::filesystem::path* job = PhotoJob(state);
    if (job == nullptr)
        return;
    const PRIVDEVMODE record = Record();
    for (auto _ : state) {
        std::ifstream in(*job, std::ios::binary);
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
    SetBytes(state, *job);
}
BENCHMARK(BM_DecodePagesKept)->Unit(benchmark::kMillisecond);

} // namespace

// The whole print road as an application drives it: a page through the installed driver set,
// from drawing calls to the job file. Per page kind the time and the bytes the page costs;
// for a job of N mixed pages the time per page and the process's peak memory, which must stay
// flat as N grows.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "bench/bench_root.h"
#include "kmd/default_record.h"
#include "tests/support/whole_road.h"

namespace {

constexpr char16_t kPrinter[] = u"QX7 whole road";

// The machine root, the printer and the loaded driver, for the whole run.
struct Road {
    qx::bench::BenchRoot root;
    bool installed = qx::road::InstallPrinter(kPrinter, u"KV QX7 Series Printer", QX_BENCH_DRIVER_DIR);
    qx::host::Driver driver{std::filesystem::path(QX_BENCH_DRIVER_DIR) / "libqeltakmd.so"};
};

Road& TheRoad()
{
    static Road road;
    return road;
}

// A US Letter photograph at 300 dpi, as a scanner or camera hands it over.
const std::shared_ptr<const qx::host::Image>& Photo()
{
    static const std::shared_ptr<const qx::host::Image> photo = qx::road::SyntheticPhoto(2550, 3300);
    return photo;
}

long PeakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void Run(benchmark::State& state, int pages, const qx::road::PageDrawer& draw)
{
    Road& road = TheRoad();
    if (!road.installed) {
        state.SkipWithError("no printer");
        return;
    }
    const PRIVDEVMODE letter = kmdtest::LetterRecord();
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        const qx::road::RoadOutcome outcome = qx::road::PrintJob(road.driver, kPrinter, &letter, pages, draw);
        if (!outcome.completed || !outcome.jobFile) {
            state.SkipWithError("the job failed");
            break;
        }
        bytes = qx::bench::RemoveJobFile(*outcome.jobFile);
    }
    state.SetItemsProcessed(state.iterations() * pages);
    state.counters["page_time_s"] = benchmark::Counter(static_cast<double>(state.iterations() * pages),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["job_bytes"] = static_cast<double>(bytes);
    state.counters["peak_rss_kb"] = static_cast<double>(PeakResidentKb());
}

void BM_PhotoPage(benchmark::State& state)
{
    const std::shared_ptr<const qx::host::Image>& photo = Photo();
    Run(state, 1, [&photo](qx::host::Job& job, int) { qx::road::DrawPhotoPage(job, photo); });
}

void BM_TextPage(benchmark::State& state)
{
    Run(state, 1, [](qx::host::Job& job, int) { qx::road::DrawTextPage(job); });
}

void BM_VectorPage(benchmark::State& state)
{
    Run(state, 1, [](qx::host::Job& job, int) { qx::road::DrawVectorPage(job); });
}

void BM_BlankPage(benchmark::State& state)
{
    Run(state, 1, [](qx::host::Job& job, int) { qx::road::DrawBlankPage(job); });
}

// Photograph, text, vector drawing and a blank page in turn.
void BM_MixedJob(benchmark::State& state)
{
    const std::shared_ptr<const qx::host::Image>& photo = Photo();
    Run(state, static_cast<int>(state.range(0)), [&photo](qx::host::Job& job, int page) {
        switch (page % 4) {
        case 1: qx::road::DrawPhotoPage(job, photo); break;
        case 2: qx::road::DrawTextPage(job); break;
        case 3: qx::road::DrawVectorPage(job); break;
        default: qx::road::DrawBlankPage(job); break;
        }
    });
}

BENCHMARK(BM_BlankPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedJob)->Arg(8)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

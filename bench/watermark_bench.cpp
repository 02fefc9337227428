// A watermark across a 3 x 3 poster of an A6 card at draft, printed by the print host: every
// sheet draws the page's whole watermark in its own frame, each character in a cell at the
// poster's scale, so the job draws the same characters again and again.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_root.h"
#include "tools/qxprint/print_host.h"

namespace {

void BM_WatermarkedPosterOfNineSheets(benchmark::State& state)
{
    static qx::bench::BenchRoot root;
    const std::filesystem::path folder = std::filesystem::path(std::getenv("QX_ROOT")) / "watermark-bench";
    std::filesystem::create_directories(folder);
    const std::string page = (folder / "blank.txt").string();
    std::ofstream(page) << " \n";
    const std::string port = (folder / "job.prn").string();
    const std::vector<std::string_view> arguments = {"--paper", "A6 Card", "--quality", "draft", "--watermark",
                                                     "CONFIDENTIAL", "--poster", "3", page, "--port", port};
    for (auto _ : state) {
        std::ostringstream out, err;
        if (qx::print::RunPrintHost(arguments, out, err, nullptr) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
    }
}
BENCHMARK(BM_WatermarkedPosterOfNineSheets)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The print host as a person runs it: each run a whole cold process of qxprint (loading the
// driver modules, the fonts and the capability data, setting up the printer), printing one
// page to a file. Per kind of page the median wall time, the median user + system CPU time and
// the peak resident memory of the runs, beside the wall time the page must not exceed.
// Then jobs of many photographs, whose peak memory must not grow with their number, and the
// time a page picture (--png-pages) adds to each page of a text job.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_root.h"
#include "bench/letter_photo.h"
#include "tools/qxprint/document/images/rgb_image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Pages of the text job whose page pictures are timed.
constexpr int kTextPages = 20;

// Runs of each kind: three, or as many as QX_PROCESS_RUNS asks (./dev bench, which runs every
// benchmark briefly, asks for one).
int Runs()
{
    const char* runs = std::getenv("QX_PROCESS_RUNS");
    return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 3;
}

// The qxprint of this build, or the one QX_PROCESS_QXPRINT names (another build to compare).
std::string Qxprint()
{
    const char* other = std::getenv("QX_PROCESS_QXPRINT");
    return other != nullptr && *other != '\0' ? other : QX_BENCH_QXPRINT;
}

// A page of prose: 60 lines of a text file.
std::string Text()
{
    std::string text;
    for (int line = 1; line <= 60; ++line)
        text += "Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog, 0123456789.\n";
    return text;
}

struct ProcessRun {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakKb = 0;
};

// The inputs, written once into the run's machine root.
struct Inputs {
    qx::bench::BenchRoot root;
    fs::path dir = fs::path(std::getenv("QX_ROOT"));
    fs::path photoPpm = dir / "photo.ppm";
    fs::path photoPng = dir / "photo.png";
    fs::path text = dir / "text.txt";
    fs::path blank = dir / "blank.txt";
    fs::path pages = dir / "pages.txt";
    fs::path pictures = dir / "pictures";
    fs::path output = dir / "out.prn";

    // Written by a child process: a process's peak memory carries over into the programs it
    // starts, so the photograph must never have been in this one.
    Inputs()
    {
        const pid_t writer = fork();
        if (writer == 0) {
            const qx::print::RgbImage photo = qx::bench::LetterPhoto();
            qx::print::WritePpm(photoPpm, photo);
            qx::print::WritePng(photoPng, photo.width, photo.height, 3, photo.rgb);
            std::ofstream(text) << Text();
            std::ofstream(blank) << " ";
            std::string pagesText;
            for (int page = 0; page < kTextPages; ++page)
                pagesText += Text() + "\f";
            std::ofstream(pages) << pagesText;
            _exit(0);
        }
        int status = 0;
        if (writer < 0 || waitpid(writer, &status, 0) != writer || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::filesystem::remove(blank);
    }
};

ProcessRun RunQxprint(std::vector<std::string> arguments);

ProcessRun RunQxprint(const fs::path& input, const fs::path& output)
{
    return RunQxprint({input.string(), "--port", output.string()});
}

// The first run in a fresh machine root also installs the printer; the runs measured find it
// installed, as every run after a person's first does.
Inputs& TheInputs()
{
    static Inputs inputs;
    static const bool installed = RunQxprint(inputs.blank, inputs.output).ok;
    (void)installed;
    return inputs;
}

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// One qxprint process with these arguments, timed from spawn to exit.
ProcessRun RunQxprint(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), Qxprint());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.peakKb = usage.ru_maxrss;
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintProcess(benchmark::State& state, const fs::path Inputs::*input, double targetSeconds)
{
    const Inputs& inputs = TheInputs();
    std::vector<double> wall;
    std::vector<double> cpu;
    long peakKb = 0;
    for (auto _ : state) {
        const ProcessRun run = RunQxprint(inputs.*input, inputs.output);
        if (!run.ok) {
            state.SkipWithError("qxprint failed");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        wall.push_back(run.wallSeconds);
        cpu.push_back(run.cpuSeconds);
        peakKb = std::max(peakKb, run.peakKb);
    }
    state.counters["wall_median_ms"] = Median(wall) * 1e3;
    state.counters["cpu_median_ms"] = Median(cpu) * 1e3;
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024;
    state.counters["target_ms"] = targetSeconds * 1e3;
    state.counters["job_bytes"] = static_cast<double>(fs::file_size(inputs.output));
    state.SetLabel(Median(wall) <= targetSeconds ? "within target" : "OVER TARGET");
}

void Register(const char* name, const fs::path Inputs::*input, double targetSeconds)
{
    benchmark::RegisterBenchmark(name, [=](benchmark::State& state) { PrintProcess(state, input, targetSeconds); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(Runs());
}

// A job of `state.range(0)` photographs, each a page of its own: the host reads each when
// its page is drawn and lets it go after, so the peak stays where one photograph puts it.
void ManyPhotos(benchmark::State& state)
{
    const Inputs& inputs = TheInputs();
    std::vector<std::string> arguments = {"--paper", "A6 Card", "--quality", "draft", "--port", inputs.output.string()};
    for (int64_t photo = 0; photo < state.range(0); ++photo)
        arguments.push_back(inputs.photoPng.string());
    long peakKb = 0;
    for (auto _ : state) {
        const ProcessRun run = RunQxprint(arguments);
        if (!run.ok) {
            state.SkipWithError("qxprint failed");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        peakKb = std::max(peakKb, run.peakKb);
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024;
}

// The text job with and without page pictures: the difference a page is what a picture costs.
void PagePictures(benchmark::State& state)
{
    const Inputs& inputs = TheInputs();
    const std::vector<std::string> plain = {inputs.pages.string(), "--port", inputs.output.string()};
    std::vector<std::string> pictured = plain;
    pictured.insert(pictured.end(), {"--png-pages", inputs.pictures.string()});
    std::vector<double> perPage;
    std::vector<double> cpuPerPage;
    for (auto _ : state) {
        const ProcessRun without = RunQxprint(plain);
        const ProcessRun with = RunQxprint(pictured);
        if (!without.ok || !with.ok) {
            state.SkipWithError("qxprint failed");
            return;
        }
        perPage.push_back((with.wallSeconds - without.wallSeconds) / kTextPages);
        cpuPerPage.push_back((with.cpuSeconds - without.cpuSeconds) / kTextPages);
        state.SetIterationTime(with.wallSeconds);
    }
    // The pictures are made on several threads: on a busy machine their processor time says
    // more than the wall time.
    state.counters["picture_per_page_ms"] = Median(perPage) * 1e3;
    state.counters["picture_cpu_per_page_ms"] = Median(cpuPerPage) * 1e3;
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("qxprint/many_photos", ManyPhotos)
        ->Arg(1)->Arg(8)->Arg(32)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("qxprint/png_pages_20_text_pages", PagePictures)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(Runs());
    Register("qxprint/blank_page", &Inputs::blank, 0.05);
    Register("qxprint/text_page", &Inputs::text, 0.1);
    Register("qxprint/photo_ppm", &Inputs::photoPpm, 0.25);
    Register("qxprint/photo_png", &Inputs::photoPng, 0.25);
    return true;
}();

} // namespace

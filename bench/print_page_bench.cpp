// A full Letter page at the default quality through the device context, the virtual printer,
// the render pipeline and the encapsulator into a spool job file, from a photo, a text page
// and a blank page: the time of a page, its peak memory and the bytes it costs on the wire.
//
// Peak memory is the growth of the process's peak resident set (VmHWM) over its resident set
// at the start of the page; the peak is reset before each page through /proc/self/clear_refs,
// so every page is measured on its own and malloc, operator new and the halftoning library's
// own blocks all count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/qxprint/page_printer.h"
#include "tools/qxprint/rgb_image.h"

namespace {

using qx::print::RgbImage;

// Letter at 150 dpi; the print host scales it to the printable area.
constexpr uint32_t kWidth = 1275;
constexpr uint32_t kHeight = 1650;

class BenchRoot {
public:
    BenchRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
        setenv("QX_ROOT", path_.c_str(), 1);
    }
    ~BenchRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        unsetenv("QX_ROOT");
    }

private:
    std::filesystem::path path_;
};

RgbImage WhitePage()
{
    RgbImage image{kWidth, kHeight, {}};
    image.rgb.assign(size_t{kWidth} * kHeight * 3, 0xFF);
    return image;
}

// The bundled sample photo stretched over the whole page.
RgbImage PhotoPage()
{
    const RgbImage photo = qx::print::ReadImage(QX_BENCH_SAMPLES_DIR "/sample.png");
    RgbImage image = WhitePage();
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint8_t* source = photo.Pixel(x * photo.width / kWidth, y * photo.height / kHeight);
            std::copy_n(source, 3, image.rgb.data() + (size_t{y} * kWidth + x) * 3);
        }
    return image;
}

// Lines of black words on white, like a page of 12-point text.
RgbImage TextPage()
{
    RgbImage image = WhitePage();
    uint32_t seed = 12345;
    for (uint32_t line = 90; line + 18 < kHeight - 90; line += 25)
        for (uint32_t x = 90; x < kWidth - 90;) {
            seed = seed * 1103515245 + 12345;
            const uint32_t word = 20 + (seed >> 16) % 80;
            for (uint32_t y = line; y < line + 18; ++y)
                for (uint32_t dx = x; dx < x + word && dx < kWidth - 90; ++dx)
                    std::fill_n(image.rgb.data() + (size_t{y} * kWidth + dx) * 3, 3, uint8_t{0});
            x += word + 12;
        }
    return image;
}

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return 0;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void PrintPage(benchmark::State& state, const RgbImage& image)
{
    static BenchRoot root;
    long peakKb = 0;
    uintmax_t bytes = 0;
    for (auto _ : state) {
        ResetPeak();
        const long startKb = StatusKb("VmRSS");
        const qx::print::PrintResult result = qx::print::PrintImage(image, qx::print::Model::Qx7);
        peakKb = std::max(peakKb, StatusKb("VmHWM") - startKb);
        if (result.status < 0) {
            state.SkipWithError("the page did not print");
            return;
        }
        std::error_code ignored;
        bytes = std::filesystem::file_size(result.jobFile, ignored);
        std::filesystem::remove(result.jobFile, ignored);
    }
    state.counters["peak_kb"] = static_cast<double>(peakKb);
    state.counters["bytes_out"] = static_cast<double>(bytes);
}

void BM_LetterPhoto(benchmark::State& state)
{
    PrintPage(state, PhotoPage());
}
BENCHMARK(BM_LetterPhoto)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LetterText(benchmark::State& state)
{
    PrintPage(state, TextPage());
}
BENCHMARK(BM_LetterText)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LetterBlank(benchmark::State& state)
{
    PrintPage(state, WhitePage());
}
BENCHMARK(BM_LetterBlank)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// A full Letter page at the default quality through the device context, the virtual printer,
// the render pipeline and the encapsulator into a spool job file, from a photo, a text page
// and a blank page: the time of a page, its peak memory and the bytes it costs on the wire.
//
// Peak memory is counted by this binary's own malloc family, which every module of the
// process (the driver modules, the halftoning library, operator new) allocates through: the
// highest number of live heap bytes during the page above those live at its start.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_root.h"
#include "tools/qxprint/document/images/rgb_image.h"
#include "tools/qxprint/job/page_printer.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> peakBytes{0};

void* Counted(void* block)
{
    if (block != nullptr) {
        const int64_t live = liveBytes += static_cast<int64_t>(malloc_usable_size(block));
        int64_t peak = peakBytes.load();
        while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
        }
    }
    return block;
}

void Uncounted(void* block)
{
    if (block != nullptr)
        liveBytes -= static_cast<int64_t>(malloc_usable_size(block));
}

} // namespace

extern "C" {
void* malloc(size_t size)
{
    return Counted(__libc_malloc(size));
}

void* calloc(size_t count, size_t size)
{
    return Counted(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size)
{
    const size_t old = block != nullptr ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved != nullptr || size == 0) {
        liveBytes -= static_cast<int64_t>(old);
        Counted(moved);
    }
    return moved;
}

void* memalign(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* block = Counted(__libc_memalign(alignment, size));
    if (block == nullptr)
        return ENOMEM;
    *out = block;
    return 0;
}

void free(void* block)
{
    Uncounted(block);
    __libc_free(block);
}
}

namespace {

using qx::print::RgbImage;

// Letter at 150 dpi; the print host scales it to the printable area.
constexpr uint32_t kWidth = 1275;
constexpr uint32_t kHeight = 1650;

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

// The first job installs the printer and loads the modules; it is kept out of the measures.
bool WarmUp()
{
    const RgbImage small{8, 8, std::vector<uint8_t>(8 * 8 * 3, 0xFF)};
    return qx::print::PrintImage(small, qx::print::Model::Qx7).status >= 0;
}

void PrintPage(benchmark::State& state, const RgbImage& image)
{
    static qx::bench::BenchRoot root;
    static const bool warm = WarmUp();
    if (!warm) {
        state.SkipWithError("the printer could not be set up");
        return;
    }
    int64_t peak = 0;
    uintmax_t bytes = 0;
    for (auto _ : state) {
        const int64_t start = liveBytes.load();
        peakBytes = start;
        const qx::print::PrintResult result = qx::print::PrintImage(image, qx::print::Model::Qx7);
        peak = std::max(peak, peakBytes.load() - start);
        if (result.status < 0) {
            state.SkipWithError("the page did not print");
            return;
        }
        bytes = qx::bench::RemoveJobFile(result.jobFile);
    }
    state.counters["peak_heap"] = benchmark::Counter(static_cast<double>(peak), benchmark::Counter::kDefaults,
                                                     benchmark::Counter::kIs1024);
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

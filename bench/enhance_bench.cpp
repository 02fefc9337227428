// The enhancement module through its export: each path over a 512 x 512 photo-like scene, a
// flat image and noise (a 4x-replicated scene for the de-replication path), and the
// interpolation path with SSE hidden, which runs the plain variants. Items are source
// pixels, so items_per_second reads as source pixels per second.
#include "inc/vd_api.h"
#include "platform/module/module.h"
#include "platform/win/cpu_features.h"
#include "tools/enhtrain/scenes.h"

#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Side of the square source in pixels. Its 1536-byte rows of three-byte pixels are already a
// multiple of four, so the images need no row padding.
constexpr int32_t kSide = 512;

// Loads the module on the first call and keeps the entry point for all later ones. If loading
// throws, the static stays uninitialised and the next call tries again.
PFN_VDApiCreate Create()
{
    static const PFN_VDApiCreate create = [] {
        const std::string path = std::string(QX_BENCH_DRIVER_DIR) + "/libqeltaime.so";
        const std::u16string wide(path.begin(), path.end());
        const HMODULE module = LoadLibraryW(wide.c_str());
        if (module == nullptr)
            throw std::runtime_error("cannot load libqeltaime.so");
        return reinterpret_cast<PFN_VDApiCreate>(GetProcAddress(module, "VDApiCreate"));
    }();
    return create;
}

// Pixels together with the descriptor that is passed beside them to Open; the sizes in desc must
// match the length of bytes.
struct Image {
    VDImageDesc desc;
    std::vector<uint8_t> bytes;
};

enum class Content { kPhoto, kFlat, kNoise, kReplicatedPhoto };

// Starts from a zeroed 24-bit image of 1536 * 512 = 786,432 bytes and fills it by content. Scenes
// and noise use fixed seeds, so every run sees the same pixels.
Image MakeImage(Content content)
{
    const int32_t stride = kSide * 3;
    Image image{{24, kSide, kSide, 24, stride * kSide, 0}, std::vector<uint8_t>(static_cast<size_t>(stride) * kSide)};
    switch (content) {
    case Content::kPhoto:
        // Replaces the buffer outright, so the scene has to come in the same tightly packed layout
        // that desc states.
        image.bytes = qx::enhtrain::MakeScene(4242, kSide, kSide).bgr;
        break;
    case Content::kReplicatedPhoto: {
        // A 128 x 128 scene blown up by repeating each pixel in a 4 x 4 block: columns 4 to 7 all
        // read source column 1.
        const qx::enhtrain::BgrImage small = qx::enhtrain::MakeScene(4242, kSide / 4, kSide / 4);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                for (int c = 0; c < 3; ++c)
                    image.bytes[static_cast<size_t>(y) * stride + x * 3 + c] = small.Pixel(x / 4, y / 4)[c];
        break;
    }
    case Content::kFlat:
        // The remainder i % 3 picks the channel, so every pixel is 90, 130, 170. This works
        // because rows have no padding to shift the pattern.
        for (size_t i = 0; i < image.bytes.size(); ++i)
            image.bytes[i] = static_cast<uint8_t>(90 + 40 * (i % 3));
        break;
    case Content::kNoise: {
        std::mt19937 random(1);
        for (uint8_t& b : image.bytes)
            b = static_cast<uint8_t>(random());
        break;
    }
    }
    return image;
}

// (path, quality, flags, printed size relative to the source)
struct PathSetup {
    int32_t quality;
    int32_t flags;
    // Multiplies both sides of the requested destination: 4 asks for 2048 x 2048 from the 512 x
    // 512 source.
    int32_t scale;
};

// Each pass covers the full life of an API object: create, open, ask for the output size, process,
// release. The source image is made beforehand and is not timed.
void RunPath(benchmark::State& state, Content content, PathSetup setup, bool hideSse)
{
    const Image image = MakeImage(content);
    // Forced before the first object is created, and undone after the loop so that later
    // benchmarks run with the processor's real features.
    if (hideSse)
        qx::ForceCpuFeaturesForTests(qx::CpuFeatures{true, false, false});
    const RECT rect{0, 0, kSide, kSide};
    const VDImageDesc destination{24, kSide * setup.scale, kSide * setup.scale, 24, 0, 0};
    const VDSettings settings{{16, setup.quality, setup.flags, 0}};
    std::vector<uint8_t> output;
    for (auto _ : state) {
        VDApi* api = Create()();
        api->Open(image.bytes.data(), &image.desc, &settings);
        VDImageDesc info{};
        int32_t work = 0;
        api->GetOutputInfo(&rect, &destination, &work, &info);
        // The size is known only after GetOutputInfo, so the buffer is sized here, before Process
        // writes to it. While the size stays the same, later passes reuse the allocation.
        output.resize(static_cast<size_t>(info.imageSize));
        benchmark::DoNotOptimize(api->Process(&rect, &destination, output.data(), &info));
        api->Release();
    }
    if (hideSse)
        qx::ForceCpuFeaturesForTests(std::nullopt);
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
    // Bytes are those of the output, while items are the 262,144 source pixels, so the two rates
    // do not scale alike between paths.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(output.size()));
}

// Values are quality, flags and scale. Copy and double differ only in the scale, 1 against 4, so
// the requested print size alone separates them; tone_double differs from double only in its
// flags.
constexpr PathSetup kCopy{1, 2, 1};
constexpr PathSetup kDouble{1, 2, 4};
constexpr PathSetup kFilter{1, 8, 2};
constexpr PathSetup kDereplicate{1, 6, 1};
constexpr PathSetup kToneDouble{1, 3, 4};

// Registers 15 benchmarks: four paths over three contents, and three single cases for
// de-replication and hidden SSE.
void Register()
{
    const struct {
        const char* name;
        Content content;
    } contents[] = {{"photo", Content::kPhoto}, {"flat", Content::kFlat}, {"noise", Content::kNoise}};
    const struct {
        const char* name;
        PathSetup setup;
    } paths[] = {{"copy", kCopy}, {"double", kDouble}, {"filter", kFilter}, {"tone_double", kToneDouble}};
    // Names are put together from both tables, as in Enhance/copy/flat. The lambda captures by
    // value because the tables and loop variables are gone by the time the benchmark runs.
    for (const auto& path : paths)
        for (const auto& content : contents)
            benchmark::RegisterBenchmark((std::string("Enhance/") + path.name + "/" + content.name).c_str(),
                                         [=](benchmark::State& s) { RunPath(s, content.content, path.setup, false); })
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Enhance/dereplicate_double/replicated_photo",
                                 [](benchmark::State& s) { RunPath(s, Content::kReplicatedPhoto, kDereplicate, false); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Enhance/double_without_sse/photo",
                                 [](benchmark::State& s) { RunPath(s, Content::kPhoto, kDouble, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Enhance/filter_without_sse/photo",
                                 [](benchmark::State& s) { RunPath(s, Content::kPhoto, kFilter, true); })
        ->Unit(benchmark::kMillisecond);
}

// The comma expression runs Register during static initialisation, so the benchmarks are known
// before main starts them. The setups it reads are constexpr and therefore ready by then.
const int kRegistered = (Register(), 0);

} // namespace

// The colour conversion of photo rows as the interpolating converter does it for a Letter
// page at normal quality (black at twice the colour resolution), with the scalar ink lookup
// and with the fastest this processor runs; and the bare lookups over the same pixels.
#include "bench/letter_photo.h"
#include "engine/imaging/plat_system.h"
#include "halftone/il_converter.h"
#include "halftone/il_lookup_avx2.h"
#include "halftone/plane_fixture.h"
#include "platform/win/cpu_features.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRows = 64;
constexpr int kRowStride = 50; // rows taken from all down the page

// Red, green and blue channel rows of the photo: every 50th row of the page.
struct PhotoRows {
    uint16_t width = 0;
    std::vector<std::vector<uint8_t>> channels[3];

    PhotoRows()
    {
        const qx::print::RgbImage photo = qx::bench::LetterPhoto();
        width = static_cast<uint16_t>(photo.width);
        for (auto& rows : channels)
            rows.assign(kRows, std::vector<uint8_t>(width));
        for (int row = 0; row < kRows; ++row) {
            const uint8_t* pixel = photo.rgb.data() + size_t{photo.width} * 3 * row * kRowStride;
            for (uint16_t x = 0; x < width; ++x, pixel += 3) {
                for (int c = 0; c < 3; ++c)
                    channels[c][row][x] = pixel[c];
            }
        }
    }
};

const PhotoRows& Photo()
{
    static const PhotoRows rows;
    return rows;
}

// The first shipped ink table.
const uint8_t* InkTable()
{
    for (size_t i = 0; i < kHalftoneResources.entryCount; ++i) {
        const QxResourceEntry& e = kHalftoneResources.entries[i];
        if (e.type.id == kILResourceType && e.size == 17 * 17 * 17 * 4)
            return e.data;
    }
    return nullptr;
}

const uint8_t* NodeSelection()
{
    return qx::halftone::test::ShippedTable(kResNodeSelection).data();
}

// K, C, M, Y rows of chunky input: K at two dots per pixel, the colours at one.
class ConversionWorld {
public:
    explicit ConversionWorld(uint16_t width) : world_(std::make_unique<ILWorld>())
    {
        ILWorld& w = *world_;
        w.config.inputFormat = kInputChunkyRow;
        w.config.planeCount = 4;
        w.config.rowWidth = width;
        w.geometry.planeSet = kPlaneSetKCMY;
        w.geometry.kTotalXFactor = 2;
        w.geometry.cTotalXFactor = 1;
        w.mode.method = kMethodPaired;
        w.band.locked[kBlockInkTable] = const_cast<uint8_t*>(InkTable());
        w.band.locked[kBlockNodeSelection] = const_cast<uint8_t*>(NodeSelection());
        for (int i = 0; i < 4; ++i) {
            rows_[i].assign(size_t{width} * (i == 0 ? 2 : 1) + 16, 0);
            w.inkRows[i].row = rows_[i].data();
            w.inkRows[i].width = static_cast<uint32_t>(rows_[i].size());
        }
    }
    void Convert(ILColorConverter& converter, const PhotoRows& photo, int row)
    {
        ILWorld& w = *world_;
        for (int c = 0; c < 3; ++c)
            w.band.input[c] = {const_cast<uint8_t*>(photo.channels[c][row].data()), photo.width, 0, photo.width, 1};
        w.band.extent = {0, photo.width, 0, 0};
        converter.Convert(w);
    }

private:
    std::unique_ptr<ILWorld> world_;
    std::vector<uint8_t> rows_[4];
};

void ConvertPhotoRows(benchmark::State& state)
{
    const bool fastest = state.range(0) == 1;
    const PhotoRows& photo = Photo();
    ConversionWorld world(photo.width);
    // The converter picks its lookup when made: AVX2 hidden for the scalar one.
    if (!fastest)
        qx::ForceCpuFeaturesForTests(qx::CpuFeatures{.mmx = true, .sse = true, .sse2 = true, .avx2 = false});
    const auto converter = ILMakeConverter(kInputChunkyRow, kProcessorClassMMX, 1);
    qx::ForceCpuFeaturesForTests(std::nullopt);
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row)
            world.Convert(*converter, photo, row);
    }
    state.SetLabel(fastest ? "fastest" : "scalar");
    state.SetItemsProcessed(state.iterations() * kRows * photo.width);
}

BENCHMARK(ConvertPhotoRows)->ArgName("fastest")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

using Lookup = uint32_t (*)(const uint8_t*, const uint8_t*, uint8_t, uint8_t, uint8_t);

template <Lookup lookup>
uint32_t SumOfInks(const PhotoRows& photo, const uint8_t* table, const uint8_t* nodes)
{
    uint32_t sum = 0;
    for (int row = 0; row < kRows; ++row) {
        for (uint16_t x = 0; x < photo.width; ++x)
            sum += lookup(table, nodes, photo.channels[0][row][x], photo.channels[1][row][x],
                          photo.channels[2][row][x]);
    }
    return sum;
}

uint32_t SumOfInksScalar(const PhotoRows& photo, const uint8_t* table, const uint8_t* nodes)
{
    return SumOfInks<ILLookupInk>(photo, table, nodes);
}

#if defined(QX_HALFTONE_AVX2)
// Compiled for AVX2 with the loop's callees inlined, as the converter's pixel loop is.
[[gnu::target("avx2"), gnu::flatten]] uint32_t SumOfInksAvx2(const PhotoRows& photo, const uint8_t* table,
                                                               const uint8_t* nodes)
{
    return SumOfInks<ILLookupInkAvx2>(photo, table, nodes);
}
#endif

void LookupPhotoPixels(benchmark::State& state)
{
    const bool avx2 = state.range(0) == 1;
    auto sumOfInks = SumOfInksScalar;
#if defined(QX_HALFTONE_AVX2)
    if (avx2 && IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE))
        sumOfInks = SumOfInksAvx2;
#endif
    if (avx2 && sumOfInks == SumOfInksScalar) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const PhotoRows& photo = Photo();
    for (auto _ : state)
        benchmark::DoNotOptimize(sumOfInks(photo, InkTable(), NodeSelection()));
    state.SetLabel(avx2 ? "avx2" : "scalar");
    state.SetItemsProcessed(state.iterations() * kRows * photo.width);
}

BENCHMARK(LookupPhotoPixels)->ArgName("avx2")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

// The halftoning library through its real exports: one 600-dpi A4 band (4960 pixels, 64
// rows) of photo-like, text-like and white data per halftone method, a whole Letter page,
// the converter against its scalar twin, and a configuration change. bytes_out is the
// used extent of the output rows of the band (the bytes the encapsulator is handed).
#include "inc/halftone_contract.h"
#include "platform/module/module.h"
#include "platform/win/cpu_features.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kWidth = 4960;
constexpr int kRows = 64;
constexpr uint16_t kDpi = 600;

struct Exports {
    PFN_ILInitWorld init;
    PFN_ILDeinitWorld deinit;
    PFN_ILSetHTCB setHtcb;
    PFN_ILStartJob startJob;
    PFN_ILStartPage startPage;
    PFN_ILSetConfiguration configure;
    PFN_ILHalfToneBand band;
};

template <class F>
F Bind(HMODULE module, const char* name)
{
    auto entry = reinterpret_cast<F>(GetProcAddress(module, name));
    if (entry == nullptr)
        throw std::runtime_error(name);
    return entry;
}

const Exports& Library()
{
    static const Exports exports = [] {
        const std::string path = std::string(QX_BENCH_DRIVER_DIR) + "/libqeltaimg.so";
        const std::u16string wide(path.begin(), path.end());
        const HMODULE module = LoadLibraryW(wide.c_str());
        if (module == nullptr)
            throw std::runtime_error("cannot load libqeltaimg.so");
        return Exports{Bind<PFN_ILInitWorld>(module, "ILInitWorld"),   Bind<PFN_ILDeinitWorld>(module, "ILDeinitWorld"),
                       Bind<PFN_ILSetHTCB>(module, "ILSetHTCB"),       Bind<PFN_ILStartJob>(module, "ILStartJob"),
                       Bind<PFN_ILStartPage>(module, "ILStartPage"),   Bind<PFN_ILSetConfiguration>(module, "ILSetConfiguration"),
                       Bind<PFN_ILHalfToneBand>(module, "ILHalfToneBand")};
    }();
    return exports;
}

// Four channel rows per band row: red, green, blue (format 0) or K, C, M, Y inks (format 5).
using Band = std::vector<std::vector<uint8_t>>;

Band PhotoBand()
{
    std::mt19937 random(3);
    Band band(kRows, std::vector<uint8_t>(4 * kWidth));
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < 4; ++c) {
                const double wave = 127.5 + 120 * std::sin(x / (300.0 + 70 * c) + y / (40.0 + 9 * c));
                band[y][c * kWidth + x] = static_cast<uint8_t>(std::clamp(wave + static_cast<int>(random() % 9) - 4, 0.0, 255.0));
            }
        }
    }
    return band;
}

// Black strokes of 10-point text on white: for RGB rows 0 is ink, for ink rows 255.
Band TextBand(bool inks)
{
    std::mt19937 random(5);
    const uint8_t paper = inks ? 0 : 255;
    const uint8_t ink = inks ? 255 : 0;
    Band band(kRows, std::vector<uint8_t>(4 * kWidth, paper));
    for (int y = 8; y < 56; ++y) {
        for (int x = 200; x < kWidth - 200; ++x) {
            const bool stroke = (x % 29 < 3 || (y + x / 29) % 13 == 0) && random() % 5 != 0;
            if (!stroke)
                continue;
            for (int c = 0; c < (inks ? 1 : 3); ++c)
                band[y][c * kWidth + x] = ink;
        }
    }
    return band;
}

// A page of nothing: the white-run search alone.
Band WhiteBand(bool inks)
{
    return Band(kRows, std::vector<uint8_t>(4 * kWidth, inks ? 0 : 255));
}

// Input pixels and dpi, the black plane's dpi and the colour planes' dpi.
struct Geometry {
    uint16_t width;
    uint16_t inputDpi;
    uint16_t blackDpi;
    uint16_t colourDpi;
};

constexpr Geometry kA4Band{kWidth, kDpi, kDpi, kDpi};
// Letter at 300 dpi in colour, black at 600 as both printers print it.
constexpr Geometry kLetter{2550, 300, 600, 300};
constexpr int kLetterRows = 3300;

// Colour planes print four levels unless a method is given fewer; the shipped colour
// records print up to level 3.
constexpr uint16_t kColourLevels = 4;

class BenchHost {
public:
    BenchHost(const Band& band, uint32_t format, Geometry geometry = kA4Band, uint16_t colourLevels = kColourLevels,
              uint16_t blackLevels = 2)
        : band_(band), format_(format), geometry_(geometry)
    {
        if (Library().init(&handle_, &world_) != 0)
            throw std::runtime_error("ILInitWorld");
        HTCB htcb{};
        htcb.SendRasterMayYield = [](void*) { return 0; };
        htcb.GetInputRasterChunkyRow = &BenchHost::Input;
        htcb.GetInputRasterPlanes = &BenchHost::Input;
        htcb.GetKVRaster = &BenchHost::Raster;
        htcb.SendKVRaster = &BenchHost::Send;
        Library().setHtcb(world_, &htcb);
        Library().startJob(world_);
        Library().startPage(world_);
        planes_[0] = {kInkBlack, blackLevels, geometry.blackDpi, geometry.blackDpi, -1};
        const uint32_t colours[] = {kInkCyan, kInkMagenta, kInkYellow};
        for (int i = 1; i < 4; ++i)
            planes_[i] = {colours[i - 1], colourLevels, geometry.colourDpi, geometry.colourDpi, -1};
        // Black finer than the rows gets a second output row, multi-level colour two bit rows.
        const int count = (geometry.blackDpi > geometry.colourDpi ? 2 : 1) * (blackLevels > 2 ? 2 : 1) +
                          3 * (colourLevels > 2 ? 2 : 1);
        const size_t bytes = static_cast<size_t>(geometry.width) * geometry.blackDpi / geometry.inputDpi / 8 + 2;
        for (int i = 0; i < count; ++i) {
            rows_[i].assign(bytes, 0);
            descs_[i] = {rows_[i].data(), static_cast<uint16_t>(bytes), 0, 0, 0};
        }
        raster_ = {planes_, descs_, static_cast<uint16_t>(count), 4, geometry.colourDpi, geometry.colourDpi};
    }
    ~BenchHost() { Library().deinit(&handle_); }

    int32_t Configure(ILConfiguration c)
    {
        c.planes = planes_;
        c.planeCount = 4;
        c.inputFormat = format_;
        c.inputXResolution = c.inputYResolution = geometry_.inputDpi;
        c.rowWidth = geometry_.width;
        return Library().configure(world_, &c);
    }
    // The band's rows over and over until `rows` rows are done.
    int32_t Run(int rows = kRows)
    {
        next_ = 0;
        bytes_ = 0;
        return Library().band(world_, static_cast<uint32_t>(rows), this);
    }
    size_t bytes() const { return bytes_; }

private:
    static int32_t Input(ILInputRow* rows, void* user)
    {
        auto& host = *static_cast<BenchHost*>(user);
        uint8_t* row = const_cast<uint8_t*>(host.band_[host.next_++ % host.band_.size()].data());
        const uint16_t width = host.geometry_.width;
        for (int c = 0; c < 4; ++c)
            rows[c] = {row + c * kWidth, width, 0, width, 1};
        return 0;
    }
    static int32_t Raster(KVRaster** raster, void* user)
    {
        auto& host = *static_cast<BenchHost*>(user);
        for (auto& row : host.rows_)
            std::memset(row.data(), 0, row.size());
        for (ILOutputRowDesc& d : host.descs_)
            d.firstByte = d.byteCount = 0;
        *raster = &host.raster_;
        return 0;
    }
    static int32_t Send(KVRaster*, void* user)
    {
        auto& host = *static_cast<BenchHost*>(user);
        for (const ILOutputRowDesc& d : host.descs_)
            host.bytes_ += d.byteCount;
        return 0;
    }

    const Band& band_;
    uint32_t format_;
    Geometry geometry_;
    HGLOBAL handle_ = nullptr;
    ILWorld* world_ = nullptr;
    ILPlaneDesc planes_[4]{};
    std::vector<uint8_t> rows_[10];
    ILOutputRowDesc descs_[10]{};
    KVRaster raster_{};
    size_t next_ = 0;
    size_t bytes_ = 0;
};

struct Method {
    const char* name;
    uint32_t printMode;
    uint32_t quality;
    uint32_t format;
    uint16_t method8Flag;
    uint16_t colourLevels;
};

// Each halftone method with a configuration that selects it: shipped ink tables for RGB
// bands, separated inks for the methods whose print modes ship none.
// Print mode 10 takes one-bit planes only.
constexpr Method kMethods[] = {
    {"dither (0)", 21, 2, kInputChunkyRow, 0, kColourLevels},
    {"noise diffusion (1)", 6, 0, kInputPlanes, 0, kColourLevels},
    {"floyd-steinberg (4)", 10, 0, kInputPlanes, 0, 2},
    {"paired (5)", 21, 1, kInputChunkyRow, 0, kColourLevels},
    {"paired fs (6)", 22, 0, kInputChunkyRow, 0, kColourLevels},
    {"dither 7", 18, 0, kInputPlanes, 0, kColourLevels},
    {"cluster (8)", 21, 1, kInputChunkyRow, 1, kColourLevels},
    {"modulated (9)", 21, 0, kInputChunkyRow, 0, kColourLevels},
};

// Configures the host for a method's print mode, quality and method-8 flag; a refusal skips
// the benchmark.
bool ConfigureFor(BenchHost& host, const Method& method, benchmark::State& state)
{
    ILConfiguration c{};
    c.printMode = method.printMode;
    c.quality = method.quality;
    c.method8Flag = method.method8Flag;
    if (host.Configure(c) == 0)
        return true;
    state.SkipWithError("configuration refused");
    return false;
}

void HalftoneBand(benchmark::State& state)
{
    const Method& method = kMethods[state.range(0)];
    const int content = static_cast<int>(state.range(1));
    const bool inks = method.format == kInputPlanes;
    static const Band photoBand = PhotoBand();
    static const Band textRgb = TextBand(false);
    static const Band textInks = TextBand(true);
    static const Band whiteRgb = WhiteBand(false);
    static const Band whiteInks = WhiteBand(true);
    const Band& band = content == 0 ? photoBand : content == 1 ? (inks ? textInks : textRgb) : (inks ? whiteInks : whiteRgb);
    BenchHost host(band, method.format, kA4Band, method.colourLevels);
    if (!ConfigureFor(host, method, state))
        return;
    for (auto _ : state) {
        if (host.Run() != 0) {
            state.SkipWithError("band failed");
            return;
        }
    }
    static const char* const kContent[] = {", photo", ", text", ", white"};
    state.SetLabel(std::string(method.name) + kContent[content]);
    state.counters["bytes_out"] = static_cast<double>(host.bytes());
    state.SetItemsProcessed(state.iterations() * kRows * kWidth);
}

BENCHMARK(HalftoneBand)->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {0, 1, 2}})->Unit(benchmark::kMillisecond);

// A whole Letter page of photo rows through the methods the shipped tables run.
void LetterPage(benchmark::State& state)
{
    const Method& method = kMethods[state.range(0)];
    static const Band photoBand = PhotoBand();
    BenchHost host(photoBand, method.format, kLetter, method.colourLevels);
    if (!ConfigureFor(host, method, state))
        return;
    for (auto _ : state) {
        if (host.Run(kLetterRows) != 0) {
            state.SkipWithError("page failed");
            return;
        }
    }
    state.SetLabel(method.name);
    state.SetItemsProcessed(state.iterations() * kLetterRows * kLetter.width);
}

// Methods 0, 5, 6, 8 and 9.
BENCHMARK(LetterPage)->Arg(0)->Arg(3)->Arg(4)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(2);

// A whole Letter page of photo rows as both printers print it at normal quality: print
// mode 20, black at 600 dpi with four levels, colour at 300 dpi with four levels; on one
// thread, and run ahead on one worker for every plane group, on two, and on three.
void PrinterPage(benchmark::State& state)
{
    static const Band photoBand = PhotoBand();
    setenv("QX_HALFTONE_THREADS", std::to_string(state.range(0)).c_str(), 1);
    BenchHost host(photoBand, kInputChunkyRow, kLetter, kColourLevels, 4);
    ILConfiguration c{};
    c.printMode = 20;
    c.quality = 1;
    const int32_t configured = host.Configure(c);
    int32_t status = 0;
    for (auto _ : state) {
        if (configured == 0 && status == 0)
            status = host.Run(kLetterRows);
    }
    unsetenv("QX_HALFTONE_THREADS");
    if (configured != 0 || status != 0) {
        state.SkipWithError("page failed");
        return;
    }
    state.counters["bytes_out"] = static_cast<double>(host.bytes());
    state.SetItemsProcessed(state.iterations() * kLetterRows * kLetter.width);
}

BENCHMARK(PrinterPage)->ArgName("threads")->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

// The colour conversion with the processor's multimedia extensions against its scalar
// twin (their bytes are compared by the band tests), on the dither method, where the
// conversion is most of the work (quality 2); and the plain converter of a toggling quality
// (0, the modulated method), with its cache on a processor without AVX2 against the AVX2
// lookup shared with a partner thread where it runs ahead.
void ConverterTwins(benchmark::State& state)
{
    const bool scalar = state.range(0) == 1;
    const auto quality = static_cast<uint32_t>(state.range(1));
    if (scalar)
        qx::ForceCpuFeaturesForTests(qx::CpuFeatures{});
    static const Band photoBand = PhotoBand();
    BenchHost host(photoBand, kInputChunkyRow);
    ILConfiguration c{};
    c.printMode = 21;
    c.quality = quality;
    const int32_t configured = host.Configure(c);
    qx::ForceCpuFeaturesForTests(std::nullopt);
    if (configured != 0) {
        state.SkipWithError("configuration refused");
        return;
    }
    for (auto _ : state) {
        if (host.Run() != 0) {
            state.SkipWithError("band failed");
            return;
        }
    }
    state.SetLabel(std::string(scalar ? "scalar" : "multimedia") + (quality == 0 ? ", toggling" : ""));
    state.SetItemsProcessed(state.iterations() * kRows * kWidth);
}

BENCHMARK(ConverterTwins)->ArgsProduct({{0, 1}, {2, 0}})->Unit(benchmark::kMillisecond);

// A configuration change between pages: two configurations that differ only in tint, so
// every call rebuilds the ink table.
void ConfigurationChange(benchmark::State& state)
{
    static const Band photoBand = PhotoBand();
    BenchHost host(photoBand, kInputChunkyRow);
    ILConfiguration c{};
    c.printMode = 21;
    c.quality = 1;
    for (auto _ : state) {
        c.tint = c.tint == 0 ? 1 : 0;
        if (host.Configure(c) != 0) {
            state.SkipWithError("configuration refused");
            return;
        }
    }
}

BENCHMARK(ConfigurationChange)->Unit(benchmark::kMillisecond);

} // namespace

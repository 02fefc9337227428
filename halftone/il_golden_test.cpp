// The halftoned bytes of every configuration the library accepts, pinned: photo-like rows
// (smooth colour, white margins and gaps, near-white and dark patches, blank rows) through
// every plane layout, input format, print mode, media, quality and override, with and
// without multimedia extensions. Speed work on the row routines and the converters must
// leave every bit alone, and so must halftoning on several threads; a changed hash names the
// layout whose bytes moved.
#include "halftone/test_host.h"

#include "platform/win/cpu_features.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <tuple>
#include <algorithm>

namespace qx::halftone::test {
namespace {

constexpr uint16_t kWidth = 157; // not whole bytes of dots
constexpr int kRowsPerBand = 6;

struct Layout {
    const char* name;
    uint16_t input;
    std::vector<ILPlaneDesc> planes;
    uint64_t hash;
};

std::vector<ILPlaneDesc> Kcmy(uint16_t kx, uint16_t ky, uint16_t cx, uint16_t cy, uint16_t kLevels, uint16_t levels)
{
    return {Plane(kInkBlack, kLevels, kx, ky), Plane(kInkCyan, levels, cx, cy), Plane(kInkMagenta, levels, cx, cy),
            Plane(kInkYellow, levels, cx, cy)};
}

std::vector<Layout> Layouts()
{
    return {
        {"black", 600, {Plane(kInkBlack, 2, 600, 600)}, 0xd68c7d8638710679},
        {"four-level black", 300, {Plane(kInkBlack, 4, 600, 600)}, 0x1cdc083ef23d54b9},
        {"cmy", 600, {Plane(kInkCyan, 2, 600, 600), Plane(kInkMagenta, 2, 600, 600), Plane(kInkYellow, 2, 600, 600)},
         0x7d39d8cd3297cfbd},
        {"kcmy 600", 600, Kcmy(600, 600, 600, 600, 2, 2), 0x3218686893a6acd1},
        {"printers", 300, Kcmy(600, 600, 300, 300, 4, 4), 0xa599514562058f75},
        {"printers two-level black", 300, Kcmy(600, 600, 300, 300, 2, 4), 0x408f16a26c5587a9},
        {"kcmy 1200", 600, Kcmy(1200, 1200, 1200, 1200, 2, 2), 0xe8932fb74d4e78e5},
        {"eight levels", 300, Kcmy(300, 300, 300, 300, 8, 8), 0x2fe22851d592bb3d},
        {"wide dots", 300, Kcmy(600, 300, 600, 300, 2, 2), 0x21fa9fa0a643c1d9},
        {"wide 1200", 600, Kcmy(1200, 600, 1200, 600, 2, 2), 0xb105ec64a12db209},
    };
}

using Rgb = std::array<uint8_t, 3>;

// A photograph in miniature: slow colour waves, a white margin and a white gap wide enough
// for whole blank groups, a near-white patch, a dark patch, every fifth row white.
Rgb PhotoPixel(int x, int r)
{
    if (r % 5 == 4 || x < 11 || (x >= 70 && x < 100))
        return {255, 255, 255};
    if (x >= 40 && x < 52)
        return {static_cast<uint8_t>(250 + (x + r) % 6), 254, static_cast<uint8_t>(249 + x % 7)};
    if (x >= 120 && x < 134)
        return {static_cast<uint8_t>(r * 3 % 20), static_cast<uint8_t>(x % 9), 12};
    // Triangle waves in integers, so the pinned bytes depend on no maths library.
    const auto wave = [&](int phase) {
        const int t = (x * 9 + r * 31 + phase) % 510;
        return static_cast<uint8_t>(t < 255 ? t : 509 - t);
    };
    return {wave(0), wave(170), wave(340)};
}

// The palette of indexed rows: a colour cube of 6 x 7 x 6 steps, white at 255.
uint32_t PaletteColour(uint16_t index)
{
    if (index >= 252)
        return 0xFFFFFF00u;
    const uint32_t r = index % 6 * 51u, g = index / 6 % 7 * 42u, b = index / 42 * 51u;
    return (r << 8) | (g << 16) | (b << 24);
}

uint8_t PaletteIndex(const Rgb& c)
{
    if (c == Rgb{255, 255, 255})
        return 255;
    return static_cast<uint8_t>(c[0] / 51 % 6 + 6 * (c[1] / 42 % 7) + 42 * (c[2] / 51 % 6));
}

InputRow PhotoRow(uint32_t format, int r, uint16_t width, uint16_t blacwidth)
{
    InputRow row;
    std::vector<uint8_t>& bytes = row.bytes;
    switch (format) {
    case kInputChunkyRow:
        bytes.resize(3u * width);
        for (int x = 0; x < width; ++x) {
            const Rgb c = PhotoPixel(x % kWidth, r);
            for (int ch = 0; ch < 3; ++ch)
                bytes[ch * width + x] = c[ch];
        }
        break;
    case kInputIndex8:
        for (int x = 0; x < width; ++x)
            bytes.push_back(PaletteIndex(PhotoPixel(x % kWidth, r)));
        break;
    case kInputPlanes: // K at its own width, then C, M, Y: ink values, 0 for none
        bytes.resize(blacwidth + 3u * width);
        for (int x = 0; x < blacwidth; ++x) {
            const Rgb c = PhotoPixel(x * width / blacwidth, r);
            bytes[x] = static_cast<uint8_t>(255 - std::max({c[0], c[1], c[2]}));
        }
        for (int x = 0; x < width; ++x) {
            const Rgb c = PhotoPixel(x % kWidth, r);
            for (int ch = 0; ch < 3; ++ch)
                bytes[blacwidth + ch * width + x] = static_cast<uint8_t>(255 - c[ch]);
        }
        break;
    default:
        for (int x = 0; x < width; ++x) {
            const Rgb c = PhotoPixel(x % kWidth, r);
            if (format == kInputRgb32)
                bytes.push_back(0);
            bytes.insert(bytes.end(), c.begin(), c.end());
        }
        break;
    }
    return row;
}

struct Hash {
    uint64_t value = 0xcbf29ce484222325u;
    void Add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 0x100000001b3u;
    }
    template <class T>
    void AddValue(T v) { Add(&v, sizeof v); }
};

void AddOutputs(Hash& hash, const std::vector<OutputRow>& outputs)
{
    for (const OutputRow& row : outputs) {
        for (size_t b = 0; b < row.bits.size(); ++b) {
            hash.Add(row.bits[b].data(), row.bits[b].size());
            hash.AddValue(row.firstByte[b]);
            hash.AddValue(row.byteCount[b]);
        }
    }
}

using PageRows = std::array<std::vector<InputRow>, 2>;

PageRows PhotoPage(const Layout& layout, uint32_t format)
{
    const uint16_t blackWidth = static_cast<uint16_t>(kWidth * layout.planes.front().xResolution / layout.input);
    PageRows page;
    for (int band = 0; band < 2; ++band) {
        for (int r = 0; r < kRowsPerBand; ++r)
            page[band].push_back(PhotoRow(format, band * 7 + r, kWidth, blackWidth));
    }
    return page;
}

// Two bands of a page with white space skipped between them, and the codes of every call.
void HalftonePage(Host& host, const PageRows& page, Hash& hash)
{
    for (const std::vector<InputRow>& rows : page) {
        hash.AddValue(host.Band(rows));
        hash.AddValue(host.SkipWhiteSpace(3));
    }
    AddOutputs(hash, host.outputs());
}

uint64_t LayoutHash(const Library& library, const Layout& layout)
{
    Hash hash;
    int accepted = 0;
    for (const bool multimedia : {true, false}) {
        if (!multimedia)
            ForceCpuFeaturesForTests(CpuFeatures{});
        for (const uint32_t format : {kInputChunkyRow, kInputRgb32, kInputIndex8, kInputRgb24, kInputPlanes}) {
            const PageRows page = PhotoPage(layout, format);
            for (uint32_t mode = 6; mode <= 22; ++mode) {
                for (const uint32_t media : {0u, 3u, 11u}) {
                    for (uint32_t quality = 0; quality <= 3; ++quality) {
                        for (const uint16_t flags : {0, 1, 2}) {
                            // The method-8 flag acts on plain paper only, the dither override
                            // alike everywhere: each is tried where it tells.
                            if ((flags == 1 && media != 0) || (flags == 2 && (media != 3 || quality != 1)))
                                continue;
                            Host host(library);
                            if (host.StartJob() != kILOk || host.StartPage() != kILOk)
                                return 0;
                            for (uint16_t i = 0; i < 256; ++i)
                                host.palette[i] = PaletteColour(i);
                            ILConfiguration c = RgbConfiguration(mode, media, quality, layout.input, kWidth);
                            c.inputFormat = format;
                            c.method8Flag = flags == 1;
                            c.ditherOverride = flags == 2 ? 2 : 0;
                            c.toneCurveCode = quality == 1 ? 2 : 0;
                            const int32_t configured = host.Configure(c, layout.planes);
                            hash.AddValue(configured);
                            accepted += configured == kILOk;
                            if (configured == kILOk)
                                HalftonePage(host, page, hash);
                        }
                    }
                }
            }
        }
        ForceCpuFeaturesForTests(std::nullopt);
    }
    EXPECT_GT(accepted, 0) << layout.name;
    return hash.value;
}

// The job's threads come from QX_HALFTONE_THREADS at its first wide row: 1 is the loop on
// the caller's thread, 3 puts black, cyan with magenta, and yellow on threads of their own.
class ThreadCount {
public:
    explicit ThreadCount(const char* threads)
    {
        if (const char* old = std::getenv(kName))
            old_ = old;
        setenv(kName, threads, 1);
    }
    ~ThreadCount()
    {
        if (old_.empty())
            unsetenv(kName);
        else
            setenv(kName, old_.c_str(), 1);
    }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

private:
    static constexpr const char* kName = "QX_HALFTONE_THREADS";
    std::string old_;
};

class Golden : public ::testing::TestWithParam<size_t> {};

TEST_P(Golden, EveryConfigurationKeepsItsBytes)
{
    static const Library library;
    const Layout layout = Layouts()[GetParam()];
    const uint64_t hash = LayoutHash(library, layout);
    EXPECT_EQ(hash, layout.hash) << layout.name << ": 0x" << std::hex << hash;
}

INSTANTIATE_TEST_SUITE_P(Layouts, Golden, ::testing::Range(size_t{0}, Layouts().size()));

// A photograph's worth of width, repeated: rows wide enough to be shared out between threads.
constexpr uint16_t kWideWidth = 1413;

std::vector<OutputRow> WidePage(const Library& library, const char* threads, const Layout& layout, uint32_t format,
                                ILConfiguration c)
{
    const ThreadCount count(threads);
    Host host(library);
    if (host.StartJob() != kILOk || host.StartPage() != kILOk)
        return {};
    for (uint16_t i = 0; i < 256; ++i)
        host.palette[i] = PaletteColour(i);
    c.inputFormat = format;
    if (host.Configure(c, layout.planes) != kILOk)
        return {};
    const uint16_t blackWidth = static_cast<uint16_t>(kWideWidth * layout.planes.front().xResolution / layout.input);
    for (int band = 0; band < 2; ++band) {
        std::vector<InputRow> rows;
        for (int r = 0; r < kRowsPerBand; ++r)
            rows.push_back(PhotoRow(format, band * 7 + r, kWideWidth, blackWidth));
        EXPECT_EQ(host.Band(rows), kILOk);
        EXPECT_EQ(host.SkipWhiteSpace(3), kILOk);
    }
    return host.outputs();
}

// Black, cyan with magenta, and yellow halftoned on threads of their own give the bytes of
// the single-threaded loop, for every method the print modes select on wide rows.
TEST(Threads, SharingOutThePlanesChangesNoBit)
{
    static const Library library;
    int compared = 0;
    for (const size_t index : {size_t{4}, size_t{6}, size_t{8}}) { // printers, kcmy 1200, wide dots
        const Layout layout = Layouts()[index];
        for (const uint32_t format : {kInputChunkyRow, kInputPlanes}) {
            // Colour through the shipped ink tables; separated inks for the print modes
            // whose tables are not shipped (methods 1, 4 and 6).
            const std::array<uint32_t, 3> modes = format == kInputChunkyRow ? std::array<uint32_t, 3>{20, 21, 22}
                                                                            : std::array<uint32_t, 3>{6, 10, 12};
            for (const uint32_t mode : modes) {
                for (uint32_t quality = 0; quality <= 2; ++quality) {
                    const ILConfiguration c = RgbConfiguration(mode, 3, quality, layout.input, kWideWidth);
                    const std::vector<OutputRow> one = WidePage(library, "1", layout, format, c);
                    if (one.empty())
                        continue;
                    // Two threads share the three groups out: black and yellow on one.
                    const char* threads = index == 4 ? "2" : "3";
                    const std::vector<OutputRow> shared = WidePage(library, threads, layout, format, c);
                    ASSERT_EQ(one.size(), shared.size());
                    for (size_t r = 0; r < one.size(); ++r) {
                        ASSERT_EQ(one[r].bits, shared[r].bits) << layout.name << " on " << threads << " threads, mode "
                                                               << mode << " quality " << quality << " row " << r;
                        ASSERT_EQ(one[r].firstByte, shared[r].firstByte);
                        ASSERT_EQ(one[r].byteCount, shared[r].byteCount);
                    }
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 10);
}

} // namespace
} // namespace qx::halftone::test

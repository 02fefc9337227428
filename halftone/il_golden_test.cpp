// The halftoned bytes of every configuration the library accepts, pinned: photo-like rows
// (smooth colour, white margins and gaps, near-white and dark patches, blank rows) through
// every plane layout, input format, print mode, media, quality and override, with and
// without multimedia extensions. Speed work on the row routines and the converters must
// leave every bit alone, and so must halftoning on several threads; a changed hash names the
// layout whose bytes moved.
#include "halftone/photo_rows.h"
#include "halftone/test_host.h"

#include "platform/win/cpu_features.h"

#include <gtest/gtest.h>

#include <array>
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

std::vector<ILPlaneDesc> KcmyPlanes(uint16_t kx, uint16_t ky, uint16_t cx, uint16_t cy, uint16_t kLevels, uint16_t levels)
{
    return {Plane(kInkBlack, kLevels, kx, ky), Plane(kInkCyan, levels, cx, cy), Plane(kInkMagenta, levels, cx, cy),
            Plane(kInkYellow, levels, cx, cy)};
}

std::vector<Layout> GoldenLayouts()
{
    return {
        {"black", 600, {Plane(kInkBlack, 2, 600, 600)}, 0x3cbb5630d1a18b35},
        {"four-level black", 300, {Plane(kInkBlack, 4, 600, 600)}, 0xe95a10dcb57c98b9},
        {"cmy", 600, {Plane(kInkCyan, 2, 600, 600), Plane(kInkMagenta, 2, 600, 600), Plane(kInkYellow, 2, 600, 600)},
         0x239f4563eabee0c1},
        {"kcmy 600", 600, KcmyPlanes(600, 600, 600, 600, 2, 2), 0xec0b268cb1a50965},
        {"printers", 300, KcmyPlanes(600, 600, 300, 300, 4, 4), 0xfaa1621a108282a5},
        {"printers two-level black", 300, KcmyPlanes(600, 600, 300, 300, 2, 4), 0xcac31b1dd942a7e5},
        {"kcmy 1200", 600, KcmyPlanes(1200, 1200, 1200, 1200, 2, 2), 0x4c93cde96b8e0789},
        {"eight levels", 300, KcmyPlanes(300, 300, 300, 300, 8, 8), 0xf2804914cbe63589},
        {"wide dots", 300, KcmyPlanes(600, 300, 600, 300, 2, 2), 0xbca97fedd103a11d},
        {"wide 1200", 600, KcmyPlanes(1200, 600, 1200, 600, 2, 2), 0xa39ca1a907f40845},
    };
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

class Golden : public ::testing::TestWithParam<size_t> {};

TEST_P(Golden, EveryConfigurationKeepsItsBytes)
{
    static const Library library;
    const Layout layout = GoldenLayouts()[GetParam()];
    const uint64_t hash = LayoutHash(library, layout);
    EXPECT_EQ(hash, layout.hash) << layout.name << ": 0x" << std::hex << hash;
}

INSTANTIATE_TEST_SUITE_P(Layouts, Golden, ::testing::Range(size_t{0}, GoldenLayouts().size()));

} // namespace
} // namespace qx::halftone::test

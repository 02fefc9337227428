// Uniform 256 x 256 patches of separated inks through the real exports, for every
// diffusion method: nothing on white, the mean level the method's record or value bands
// give, monotone in the ink, repeatable, full where the record forces it, and paired cyan
// and magenta apart in light mixtures.
#include "halftone/il_world.h"
#include "halftone/plane_fixture.h"
#include "halftone/test_host.h"

#include <algorithm>
#include <bit>
#include <span>

#include <gtest/gtest.h>

namespace qx::halftone::test {
namespace {

constexpr uint16_t kPatch = 256;

// A configuration that selects a diffusion method, with the colour levels its routines and
// records print.
struct MethodCase {
    const char* name;
    uint32_t mode, media, quality, method;
    uint16_t colourLevels;
    uint16_t colourResolution = 600;
};

const MethodCase kMethods[] = {
    {"method 1", 11, 0, 0, kMethodDiffuse, 4},
    {"method 4", 17, 0, 1, kMethodFloydSteinberg, 4},
    {"method 4, one-bit", 10, 0, 0, kMethodFloydSteinberg, 2},
    {"method 5", 21, 0, 1, kMethodPaired, 4},
    {"method 6", 22, 0, 0, kMethodPairedFS, 4},
    {"method 9", 21, 0, 0, kMethodModulated, 4},
};

// Black one-bit; colour at the case's levels; every plane at the input resolution.
std::vector<ILPlaneDesc> PlanesOf(const MethodCase& m)
{
    const uint16_t r = m.colourResolution;
    return {Plane(kInkBlack, 2, r, r), Plane(kInkCyan, m.colourLevels, r, r), Plane(kInkMagenta, m.colourLevels, r, r),
            Plane(kInkYellow, m.colourLevels, r, r)};
}

int BitRowsOf(uint16_t levels)
{
    return levels > 2 ? 2 : 1;
}

// The printed levels of a plane over a patch: its first bit row counts 1, its second 2.
size_t LevelsOf(const std::vector<OutputRow>& rows, const MethodCase& m, size_t plane)
{
    if (plane == 0)
        return DotsOf(rows, 0);
    const int bitRows = BitRowsOf(m.colourLevels);
    const size_t first = 1 + bitRows * (plane - 1);
    return DotsOf(rows, first) + (bitRows == 2 ? 2 * DotsOf(rows, first + 1) : 0);
}

// A patch of one ink value on every plane, handed over as separated inks.
class Patch {
public:
    Patch(const Library& library, const MethodCase& m, uint8_t value) : host_(library)
    {
        EXPECT_EQ(host_.StartJob(), kILOk);
        EXPECT_EQ(host_.StartPage(), kILOk);
        ILConfiguration c = RgbConfiguration(m.mode, m.media, m.quality, m.colourResolution, kPatch);
        c.inputFormat = kInputPlanes;
        EXPECT_EQ(host_.Configure(c, PlanesOf(m)), kILOk) << m.name;
        EXPECT_EQ(host_.world()->mode.method, m.method) << m.name;
        EXPECT_EQ(host_.Band(std::vector<InputRow>(kPatch, InputRow{std::vector<uint8_t>(4 * kPatch, value)})), kILOk);
    }
    const std::vector<OutputRow>& rows() const { return host_.outputs(); }
    const ILWorld& world() const { return *host_.world(); }

private:
    Host host_;
};

// The mean level a colour plane prints at `value`: base + remainder / step from the record
// (method 9 reads the remainder as a residual against one step of 255), or the value over
// the step of the value bands (method 4).
double ExpectedColourLevel(const ILWorld& world, const MethodCase& m, uint8_t value)
{
    if (m.method == kMethodFloydSteinberg) {
        const double step = m.colourLevels == 2 ? 255.0 : 85.0;
        return value <= (m.colourLevels == 2 ? 2 : 1) ? 0.0 : value / step;
    }
    const std::span<const uint8_t> record = ShippedTable(world.mode.colourRecordId);
    if (record.size() < 4 * 256u)
        return -1.0;
    const uint8_t* entry = record.data() + 4 * value;
    if (m.method == kMethodModulated)
        return entry[0] + entry[1] / 255.0;
    return entry[0] + (entry[1] + entry[3]) / 2.0 / entry[2];
}

class Patches : public ::testing::Test {
protected:
    Library library;
};

TEST_F(Patches, DiffusionIsBlankOnWhiteTrueToTheMeanLevelMonotoneAndRepeatable)
{
    for (const MethodCase& m : kMethods) {
        size_t previous[4] = {0, 0, 0, 0};
        for (int v = 0; v <= 256; v += 32) {
            const uint8_t value = static_cast<uint8_t>(std::min(v, 255));
            const Patch patch(library, m, value);
            ASSERT_EQ(patch.rows().size(), kPatch) << m.name;
            const double expected = ExpectedColourLevel(patch.world(), m, value);
            ASSERT_GE(expected, 0.0) << m.name;
            const double top = m.colourLevels - 1.0;
            const double printed = double(LevelsOf(patch.rows(), m, 1)) / (kPatch * kPatch);
            EXPECT_NEAR(printed / top, expected / top, 0.01) << m.name << ", value " << v;
            for (size_t plane = 0; plane < 4; ++plane) {
                const size_t levels = LevelsOf(patch.rows(), m, plane);
                if (value == 0) {
                    EXPECT_EQ(levels, 0u) << m.name << ", plane " << plane;
                }
                EXPECT_GE(levels, previous[plane]) << m.name << ", plane " << plane << ", value " << v;
                previous[plane] = levels;
            }
            if (value == 128) {
                const Patch again(library, m, value);
                for (size_t r = 0; r < kPatch; ++r)
                    ASSERT_EQ(patch.rows()[r].bits, again.rows()[r].bits) << m.name << ", row " << r;
            }
        }
    }
}

// Where the record (or the value band) leaves no choice, every dot of the plane prints its
// top level: a remainder equal to the step, a method-9 residual of 1023, or full ink under
// Floyd-Steinberg.
TEST_F(Patches, FullCoverageWhereTheRecordForcesTheTopLevel)
{
    struct Forced {
        MethodCase method;
        std::vector<size_t> planes;
    };
    const Forced cases[] = {
        {{"method 1, record 703", 11, 0, 0, kMethodDiffuse, 4}, {1, 2, 3}},
        {{"method 4, four levels", 17, 0, 1, kMethodFloydSteinberg, 4}, {0, 1, 2, 3}},
        // Coupled cyan and magenta raise their threshold above full ink.
        {{"method 4, one-bit", 10, 0, 0, kMethodFloydSteinberg, 2}, {0, 3}},
        {{"method 5, record 703", 21, 0, 1, kMethodPaired, 4}, {1, 2, 3}},
        {{"method 6, black by Floyd-Steinberg", 22, 0, 0, kMethodPairedFS, 4}, {0}},
        {{"method 9, long record 714", 22, 11, 2, kMethodModulated, 4, 1200}, {1, 2, 3}},
    };
    for (const Forced& f : cases) {
        const MethodCase& m = f.method;
        const Patch patch(library, m, 255);
        const size_t dots = size_t{kPatch} * patch.rows().size();
        for (const size_t plane : f.planes) {
            const int bitRows = plane == 0 ? 1 : BitRowsOf(m.colourLevels);
            const size_t first = plane == 0 ? 0 : 1 + bitRows * (plane - 1);
            for (int b = 0; b < bitRows; ++b)
                EXPECT_EQ(DotsOf(patch.rows(), first + b), dots) << m.name << ", plane " << plane << ", bit " << b;
        }
    }
}

// In light mixtures the paired methods give a pixel cyan or magenta, never both.
TEST_F(Patches, LightCyanAndMagentaNeverShareAPixel)
{
    for (const MethodCase& m : {kMethods[3], kMethods[4]}) {
        Host h(library);
        ASSERT_EQ(h.StartJob(), kILOk);
        ASSERT_EQ(h.StartPage(), kILOk);
        ILConfiguration c = RgbConfiguration(m.mode, m.media, m.quality, 600, kPatch);
        c.inputFormat = kInputPlanes;
        ASSERT_EQ(h.Configure(c, PlanesOf(m)), kILOk);
        InputRow row{std::vector<uint8_t>(4 * kPatch, 0)};
        std::fill(row.bytes.begin() + kPatch, row.bytes.begin() + 3 * kPatch, uint8_t{16});
        ASSERT_EQ(h.Band(std::vector<InputRow>(kPatch, row)), kILOk);
        size_t cyan = 0, shared = 0;
        for (const OutputRow& out : h.outputs()) {
            for (size_t b = 0; b < out.bits[1].size(); ++b) {
                const uint8_t c0 = out.bits[1][b] | out.bits[2][b];
                const uint8_t m0 = out.bits[3][b] | out.bits[4][b];
                cyan += std::popcount(c0);
                shared += std::popcount(static_cast<uint8_t>(c0 & m0));
            }
        }
        EXPECT_GT(cyan, 0u) << m.name;
        EXPECT_EQ(shared, 0u) << m.name;
    }
}

} // namespace
} // namespace qx::halftone::test

/*
 * Checks the geometry conversions with small hand-worked inputs: rounding and clamping, segments
 * across the 16-bit border, path flattening, pen styles and mixes. The path and style tests build
 * their records byte by byte, so they also pin down the layouts that the converters read and
 * write. Each test stands alone and shares no state.
 */
#include "ddi/draw/geometry.h"

#include <gtest/gtest.h>

#include "ddi/draw/drawmode.h"

namespace ddi::draw {
namespace {

TEST(Geometry, FixedPointRoundsHalvesAwayFromZero)
{
    // 24 and -24 are one and a half in sixteenths, the exact halves; 23 and -23 lie just short of
    // them.
    const struct {
        LONG fix;
        LONG value;
    } cases[] = {{24, 2}, {-24, -2}, {23, 1}, {-23, -1}, {16, 1}, {7, 0}, {-8, -1}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DDIFixToInt(c.fix), c.value) << c.fix;
    EXPECT_EQ(DDIClamp16(100000), 32767);
    EXPECT_EQ(DDIClamp16(-100000), -32768);
}

TEST(Geometry, SegmentsArePressedIntoTheSixteenBitBox)
{
    const auto clip = [](Point32 p, Point32 q) {
        KVPOINT out[4];
        const int n = DDIClipSegment16(p, q, out);
        return std::vector<std::pair<int, int>>(
            [&] {
                std::vector<std::pair<int, int>> v;
                for (int i = 0; i < n; ++i)
                    v.emplace_back(out[i].x, out[i].y);
                return v;
            }());
    };
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(clip({10, 20}, {30, 40}), (P{{10, 20}, {30, 40}}));
    // Both ends are outside, so each pressed end is followed or preceded by the crossing at the
    // same place. The repeated points are expected output.
    EXPECT_EQ(clip({-100000, 10}, {100000, 10}), (P{{-32768, 10}, {-32768, 10}, {32767, 10}, {32767, 10}}));
    EXPECT_EQ(clip({0, 0}, {0, 100000}), (P{{0, 0}, {0, 32767}, {0, 32767}}));
    EXPECT_EQ(clip({0, 100000}, {0, 0}), (P{{0, 32767}, {0, 32767}, {0, 0}}));
    // Out and back in across the left border: one run, the outside part on the border.
    EXPECT_EQ(clip({-40000, 0}, {-40000, 100}), (P{{-32768, 0}, {-32768, 100}}));
    // Ends a whole coordinate range apart: the crossing nearer the start still comes first.
    EXPECT_EQ(clip({2147483647, 2147483647}, {-2147483647, -2147483647}),
              (P{{32767, 32767}, {32767, 32767}, {-32768, -32768}, {-32768, -32768}}));
}

TEST(Geometry, FilledPathRunsStayOneRunAcrossTheBorder)
{
    // Records 28.4: (0,0)→(-40000,0)→(-40000,100)→(0,100): connected, so one run.
    std::vector<BYTE> sub(12 + 3 * 24, 0);
    const LONG pts[4][2] = {{0, 0}, {-40000 * 16, 0}, {-40000 * 16, 100 * 16}, {0, 100 * 16}};
    const DWORD header[3] = {0x20, 3, static_cast<DWORD>(sub.size())};
    std::memcpy(sub.data(), header, 12);
    // Each record ends where the next begins, which makes the path connected. Bytes 16 to 23 stay
    // zero, so the count at offset 20 is 0 and each record takes 24 bytes.
    for (int i = 0; i < 3; ++i) {
        std::memcpy(sub.data() + 12 + 24 * i, pts[i], 8);
        std::memcpy(sub.data() + 12 + 24 * i + 8, pts[i + 1], 8);
    }
    PathRecord path{3, {sub.data()}};
    const PointRuns runs = DDIFlattenPath(path, true);
    ASSERT_EQ(runs.lengths.size(), 1u);
    EXPECT_EQ(runs.points.front().x, 0);
    // The first segment gives (0,0), its crossing at (-32768,0) and its pressed end at the same
    // point, so index 1 is the crossing.
    EXPECT_EQ(runs.points[1].x, -32768);
    EXPECT_EQ(runs.points.back().y, 100);
}

TEST(Geometry, PenStylesDoubleOddPatternsAndLeadWithAGap)
{
    const DWORD values[3] = {4, 2, 6};
    LineAttrs attrs{0, 3, reinterpret_cast<const BYTE*>(values)};
    std::vector<BYTE> style = DDIBuildPenStyle(&attrs);
    ASSERT_EQ(style.size(), 4u + 4 * 6);
    const auto* entries = reinterpret_cast<const DWORD*>(style.data() + 4);
    EXPECT_EQ(std::vector<DWORD>(entries, entries + 6), (std::vector<DWORD>{20, 10, 30, 20, 10, 30}));
    // The total is the low word of the head: 2 × (20 + 10 + 30) = 120. The entry count follows in
    // the next word, checked by its low byte.
    EXPECT_EQ(style[0] | (style[1] << 8), 120);
    EXPECT_EQ(style[2], 6);

    // Only the first two of the three values are used. The even pattern is not doubled, so two
    // entries plus the two zero gaps make four.
    attrs = {kLineStartsWithGap, 2, reinterpret_cast<const BYTE*>(values)};
    style = DDIBuildPenStyle(&attrs);
    ASSERT_EQ(style.size(), 4u + 4 * 4);
    entries = reinterpret_cast<const DWORD*>(style.data() + 4);
    EXPECT_EQ(std::vector<DWORD>(entries, entries + 4), (std::vector<DWORD>{0, 20, 10, 0}));
    EXPECT_TRUE(DDIBuildPenStyle(nullptr).empty());
}

TEST(Geometry, MixGivesRop2AndBackgroundMode)
{
    DRAWMODE mode{};
    DDIMixToDrawMode(0x0B0D, mode);
    EXPECT_EQ(mode.Rop2, 13);
    EXPECT_EQ(mode.bkMode, kTransparent);
    // The same draw mode is reused, so both fields must be overwritten and not merely set once.
    DDIMixToDrawMode(0x0D07, mode);
    EXPECT_EQ(mode.Rop2, 7);
    EXPECT_EQ(mode.bkMode, kOpaque);
}

} // namespace
} // namespace ddi::draw

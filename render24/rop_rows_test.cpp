// The row engine against the reference evaluator: every code with one-bit and 24-bit
// sources, a solid colour and a pattern with x and y offsets, over random destinations.
#include "render24/rop_rows.h"

#include <gtest/gtest.h>

#include "render24/bitblt.h"
#include "render24/rop_forms.h"
#include "render24/render24_fixture.h"

namespace qx::render24 {
namespace {

using fixture::RandomBytes;
using fixture::TestBand;
using fixture::TestBitmap;

constexpr uint32_t kForeground = 0x00A1B2C3;
constexpr uint32_t kBackground = 0x001F6E3D;

struct Geometry {
    int bandWidth, bandHeight;
    int x, y, width, height;
};

// A pattern of 7 × 5 pixels whose origin lies right of and below the rectangle's corner, so
// both offsets start from negative remainders.
struct TestPattern {
    static constexpr int kWidth = 7;
    static constexpr int kHeight = 5;
    std::vector<uint8_t> memory = RandomBytes(kWidth * kHeight * kPlanes, 99);
    RPBrush brush{kRPBrushPattern, 0, 0, 0, 9, -7, kWidth, kHeight, memory.data(), nullptr};

    uint8_t At(int row, int column, int plane) const
    {
        const int r = ((brush.yOrigin + row) % kHeight + kHeight) % kHeight;
        const int c = ((column - brush.xOrigin) % kWidth + kWidth) % kWidth;
        return memory[(size_t(r) * kPlanes + plane) * kWidth + c];
    }
};

class RopRowsTest : public testing::TestWithParam<Geometry> {
protected:
    // Blits with every code and checks every byte of the band.
    void CheckAllCodes(bool oneBitSource, bool patterned, bool forceProgram)
    {
        const Geometry g = GetParam();
        TestBitmap source(oneBitSource ? g.width + kFirstBit : g.width, g.height, oneBitSource ? 1 : 3,
                          oneBitSource ? 1 : 8);
        source.Randomize(7);
        TestPattern pattern;
        for (int code = 0; code < 256; ++code) {
            TestBand band(g.bandWidth, g.bandHeight);
            band.Randomize(static_cast<uint32_t>(code));
            const std::vector<uint8_t> before = band.Bytes();
            BltRequest request;
            request.x = g.x;
            request.y = g.y;
            request.width = g.width;
            request.height = g.height;
            request.source = source.desc();
            request.code = static_cast<uint8_t>(code);
            request.brush = patterned ? &pattern.brush : nullptr;
            request.foreground = kForeground;
            request.background = kBackground;
            request.firstBit = oneBitSource ? kFirstBit : 0;
            request.forceProgram = forceProgram;
            ASSERT_EQ(BitBlt(band.dc(), request), 0);
            for (int row = 0; row < g.bandHeight; ++row) {
                for (int column = 0; column < g.bandWidth; ++column) {
                    for (int k = 0; k < kPlanes; ++k) {
                        const size_t at = (size_t(row) * kPlanes + k) * band.desc()->bmWidthBytes + column;
                        uint8_t expected = before[at];
                        if (row >= g.y && row < g.y + g.height && column >= g.x && column < g.x + g.width) {
                            const uint8_t p = patterned ? pattern.At(row, column, k) : ColourPlane(kForeground, k);
                            const uint8_t s = SourceByte(source, oneBitSource, row - g.y, column - g.x, k);
                            expected = RopEvaluateByte(static_cast<uint8_t>(code), p, s, before[at]);
                        }
                        ASSERT_EQ(band.At(k, row, column), expected)
                            << "code " << code << " row " << row << " column " << column << " plane " << k;
                    }
                }
            }
        }
    }

private:
    static constexpr int kFirstBit = 3;

    static uint8_t SourceByte(TestBitmap& source, bool oneBit, int row, int column, int plane)
    {
        if (!oneBit)
            return source.Row(row, plane)[column];
        const int bit = kFirstBit + column;
        const bool on = ((source.Row(row)[bit / 8] >> (7 - bit % 8)) & 1) != 0;
        return ColourPlane(on ? kBackground : kForeground, plane);
    }
};

TEST_P(RopRowsTest, OneBitSourceSolid) { CheckAllCodes(true, false, false); }
TEST_P(RopRowsTest, OneBitSourcePattern) { CheckAllCodes(true, true, false); }
TEST_P(RopRowsTest, PlanarSourceSolid) { CheckAllCodes(false, false, false); }
TEST_P(RopRowsTest, PlanarSourcePattern) { CheckAllCodes(false, true, false); }
// The hand-written kernels and the generic form must agree; the same checks with the form forced.
TEST_P(RopRowsTest, FormsOnlyOneBitSourcePattern) { CheckAllCodes(true, true, true); }
TEST_P(RopRowsTest, FormsOnlyPlanarSourcePattern) { CheckAllCodes(false, true, true); }

INSTANTIATE_TEST_SUITE_P(Rectangles, RopRowsTest,
                         testing::Values(Geometry{60, 7, 5, 1, 41, 4},
                                         // longer than one run, so the pattern and the bits carry over
                                         Geometry{1200, 2, 37, 1, kRopRun * 2 + 77, 1}));

} // namespace
} // namespace qx::render24

// Escapement arithmetic, the glyph clip test and glyph scaling.
#include <cstring>

#include <gtest/gtest.h>

#include "render/text/text_math.h"

namespace qx::render {
namespace {

// One input with both expected results, so a row checks sine and cosine at the same angle.
struct AngleCase {
    SHORT value;
    SHORT angle;
    SHORT sine;
    SHORT cosine;
};

TEST(TextMath, SineAndCosineScaleByTenthsOfADegree)
{
    // 3900 is a full turn plus 30 degrees and must match 300. A negative angle flips the sine and
    // leaves the cosine alone.
    const AngleCase cases[] = {
        {1000, 0, 0, 1000},      {1000, 900, 1000, 0},    {1000, 1800, 0, -1000}, {1000, 2700, -1000, 0},
        {1000, 300, 500, 866},   {1000, -300, -500, 866}, {1000, 3900, 500, 866}, {1000, 2100, -500, -866},
        {10000, 305, 5075, 8616}, // between table entries: 5000 + 5 × 150 / 10
    };
    for (const AngleCase& c : cases) {
        EXPECT_EQ(RBSinScale(c.value, c.angle), c.sine) << c.angle;
        EXPECT_EQ(RBCosScale(c.value, c.angle), c.cosine) << c.angle;
    }
}

TEST(TextMath, RectOutsideUnlessBothCornersAreInside)
{
    const KVRECT clip{10, 20, 30, 40};
    // The clip's right and bottom are exclusive, so (29, 39) is the last pixel inside. The cases
    // below move one coordinate at a time over an edge.
    EXPECT_EQ(RBRectOutside({10, 20}, {29, 39}, clip), 0);
    EXPECT_EQ(RBRectOutside({9, 20}, {29, 39}, clip), 1);
    EXPECT_EQ(RBRectOutside({10, 20}, {30, 39}, clip), 1);
    EXPECT_EQ(RBRectOutside({10, 20}, {29, 40}, clip), 1);
}

TEST(TextMath, GlyphScaleDoublesHalvesAndKeeps)
{
    // Two rows of 8 pixels, each row padded to 4 bytes.
    const BYTE source[] = {0xC5, 0, 0, 0, 0x3A, 0, 0, 0};
    BYTE doubled[4 * 4] = {};
    RBGlyphScale(doubled, source, 8, 2, 4, 4, 1, 1);
    // 0xC5 is 11000101; doubling each bit gives 11110000 00110011, or F0 33. 0x3A gives 0F CC in
    // the same way, and each row appears twice.
    const BYTE expectDoubled[] = {0xF0, 0x33, 0, 0, 0xF0, 0x33, 0, 0, 0x0F, 0xCC, 0, 0, 0x0F, 0xCC, 0, 0};
    EXPECT_EQ(0, std::memcmp(doubled, expectDoubled, sizeof doubled));

    BYTE halved[4] = {};
    RBGlyphScale(halved, source, 8, 2, 4, 4, -1, -1);
    const BYTE expectHalved[] = {0xB0, 0, 0, 0}; // 11 00 01 01 → 1011, second row dropped
    EXPECT_EQ(0, std::memcmp(halved, expectHalved, sizeof halved));

    BYTE wideHalved[4] = {};
    // Pairs cross two source bytes: 0x02 halves to 0001 and 0x10 to 0100.
    const BYTE wide[] = {0x02, 0x10, 0, 0};
    RBGlyphScale(wideHalved, wide, 16, 1, 4, 4, -1, 0);
    EXPECT_EQ(wideHalved[0], 0x14); // the first byte's nibble in the high half

    BYTE kept[8] = {};
    RBGlyphScale(kept, source, 8, 2, 4, 4, 0, 0);
    EXPECT_EQ(0, std::memcmp(kept, source, sizeof kept));
    // An odd extent rounds up, (7 + 1) / 2 = 4, so the unpaired last pixel keeps a place.
    EXPECT_EQ(RBScaledExtent(7, -1), 4);
    EXPECT_EQ(RBScaledExtent(7, 1), 14);
}

TEST(TextMath, GlyphScaleOfRowsWithoutBytesTouchesNothing)
{
    // The destination is null, so a single byte written for these zero-width rows would crash the
    // test.
    const BYTE source[] = {0xC5, 0, 0, 0, 0x3A, 0, 0, 0};
    for (const int factor : {1, -1, 0})
        RBGlyphScale(nullptr, source, 0, 2, 0, 4, factor, factor);
}

} // namespace
} // namespace qx::render

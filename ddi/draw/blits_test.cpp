/*
 * Checks how source surfaces are brought into the form the drawing code wants and what the blit
 * entry points then send to the planes. The Surfaces tests build a KMSurface by hand and look at
 * its bytes and fields after conversion, swapping or flipping. The Blits tests go through
 * MapBitBlt and MapCopyBits and read the calls that the fixture's planes recorded. The last test
 * compares raster operation codes and needs neither.
 */
#include <array>

#include "ddi/draw/draw_fixture.h"
#include "ddi/draw/mapping.h"
#include "ddi/draw/surfaces.h"
#include "inc/rop3_codes.h"

namespace ddi::draw::test {
namespace {

// Converts a single 16-bit pixel, stored low byte first in a row padded to 4 bytes. The result
// comes back in blue, green, red order and is copied out while `converted`, which may hold the new
// surface, is still alive.
std::array<BYTE, 3> From16(WORD pixel, WORD layout)
{
    std::vector<BYTE> bits = {static_cast<BYTE>(pixel), static_cast<BYTE>(pixel >> 8), 0, 0};
    KMSurface s{1, 1, 4, bits.data(), 4, 0, 4, layout, 0, 0, 0, nullptr};
    std::unique_ptr<ConvertedSurface> converted;
    const KMSurface* out = DDINormalizeSurface(&s, converted, nullptr);
    return {out->bits[0], out->bits[1], out->bits[2]};
}

TEST(Surfaces, SixteenBitLayouts)
{
    // Full fields must reach 255 and partial ones scale with truncation. In layout 1, 0xF800 has
    // 30 in bits 10 to 14, and 30 × 255 / 31 gives 246; in layout 3 the same word fills the red
    // field and gives 255. In layout 2, 0x8000 gives 129, which is 32 × 255 / 63.
    const struct {
        WORD pixel;
        WORD layout;
        std::array<BYTE, 3> bytes;
    } cases[] = {
        {0xF800, 1, {0, 0, 246}}, {0xF800, 3, {0, 0, 255}}, {0x7C00, 1, {0, 0, 255}}, {0x8000, 2, {0, 0, 129}},
        {0x001F, 1, {255, 0, 0}}, {0x07E0, 3, {0, 255, 0}}, {0x003F, 4, {255, 0, 0}}, {0x7C00, 9, {0, 0, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(From16(c.pixel, c.layout), c.bytes) << std::hex << c.pixel << " layout " << c.layout;
}

TEST(Surfaces, ThirtyTwoBitNarrowsInPlaceAndRowsTurnBottomUp)
{
    std::vector<BYTE> bits(5 * 4 * 3, 0);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 5; ++x) {
            // The row number goes into the lowest byte, the first in memory, so rows 0 to 2 start
            // with 0x33, 0x34 and 0x35 and their order can be read back.
            const DWORD pixel = 0x112233 + row;
            std::memcpy(&bits[20 * row + 4 * x], &pixel, 4);
        }
    KMSurface s{5, 3, 60, bits.data(), 20, 0, 6, 0, kSurfaceTopDown, 0, 0, nullptr};
    std::unique_ptr<ConvertedSurface> converted;
    KMSurface* out = DDINormalizeSurface(&s, converted, nullptr);
    // The same surface comes back, so the rows were narrowed within the caller's own bits.
    ASSERT_EQ(out, &s);
    EXPECT_EQ(s.format, 5u);
    // Five pixels of 3 bytes make 15, padded to a multiple of 4; three such rows give the 48 bytes
    // below.
    EXPECT_EQ(s.stride, 16);
    EXPECT_EQ(s.size, 48u);
    EXPECT_EQ(s.flags & kSurfaceTopDown, 0);
    // The last stored row comes first; each pixel keeps bytes 0, 1, 2.
    EXPECT_EQ(std::vector<BYTE>(bits.begin(), bits.begin() + 3), (std::vector<BYTE>{0x35, 0x22, 0x11}));
    // Offset 32 is the third row at the new stride of 16, where the first stored row must end up.
    EXPECT_EQ(std::vector<BYTE>(bits.begin() + 32, bits.begin() + 35), (std::vector<BYTE>{0x33, 0x22, 0x11}));
}

TEST(Surfaces, SwapAndFormats)
{
    // The second entry has its top byte set to show that the swap clears it as well as exchanging
    // red and blue.
    DWORD palette[2] = {0x00112233, 0xFF0000FF};
    KMSurface s{1, 1, 4, nullptr, 4, 0, 3, 0, 0, 1, 2, palette};
    DDISwapSurfaceRB(s);
    EXPECT_EQ(palette[0], 0x00332211u);
    EXPECT_EQ(palette[1], 0x00FF0000u);
    EXPECT_EQ(s.swap, 0u);
    EXPECT_EQ(DDIBitsPerPixel(7), 4);
    EXPECT_EQ(DDICompressionOf(7), BI_RLE4);
    EXPECT_EQ(DDICompressionOf(8), BI_RLE8);
    EXPECT_EQ(DDIBitsPerPixel(9), 0);
}

TEST(Surfaces, RowsThatDoNotFitTheirBitsAreNeitherFlippedNorSwapped)
{
    // Each case breaks a different condition. In the first, 4 rows of 8 bytes need 32 where 1 is
    // given; in the second, 3 pixels of 3 bytes need 9 where the stride is 8. Run-length rows have
    // no fixed length, so they cannot be exchanged by stride.
    const struct {
        const char* what;
        LONG width, height;
        DWORD size;
        LONG stride;
        DWORD format;
    } cases[] = {
        {"width 0, stride × height past the size", 0, 4, 1, 8, 5},
        {"rows longer than the stride", 3, 2, 16, 8, 5},
        {"format outside the engine's", 0, 2, 1, 1 << 24, 0x5B320000},
        {"run-length data", 2, 4, 6, 2, 8},
    };
    for (const auto& c : cases) {
        const std::vector<BYTE> before = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        // The buffer holds exactly the stated size, so the surface has no spare bytes behind it
        // that would hide a write past the end.
        std::vector<BYTE> bits(before.begin(), before.begin() + c.size);
        KMSurface s{c.width, c.height, c.size, bits.data(), c.stride, 0, c.format, 0, kSurfaceTopDown, 1, 0, nullptr};
        DDISwapSurfaceRB(s);
        DDIFlipSurfaceRows(s);
        EXPECT_EQ(bits, std::vector<BYTE>(before.begin(), before.begin() + c.size)) << c.what;
        EXPECT_FALSE(DDIRowsFit(s)) << c.what;
    }
}

// Rows of any length, longer than the swap's buffer too, end in reverse order, their padding
// with them; the middle row of an odd count stays.
TEST(Surfaces, TopDownRowsTurnBottomUpWhole)
{
    for (const LONG height : {1, 2, 5, 6})
        for (const LONG stride : {4, 12, 9001}) {
            std::vector<BYTE> bits(static_cast<size_t>(stride) * height);
            // Neighbouring rows differ in each column, by 7 × 4 + 1 = 29 at stride 4, so a row
            // left in the wrong place shows up.
            for (size_t i = 0; i < bits.size(); ++i)
                bits[i] = static_cast<BYTE>(i * 7 + i / stride);
            std::vector<BYTE> expected;
            for (LONG row = height - 1; row >= 0; --row)
                expected.insert(expected.end(), bits.begin() + row * stride, bits.begin() + (row + 1) * stride);
            KMSurface s{stride / 3, height, static_cast<DWORD>(bits.size()), bits.data(), stride, 0, 5, 0,
                        kSurfaceTopDown, 0, 0, nullptr};
            DDIFlipSurfaceRows(s);
            EXPECT_EQ(bits, expected) << height << " rows of " << stride;
            EXPECT_EQ(s.flags & kSurfaceTopDown, 0);
            // The first call cleared the top-down flag, and a second one must not turn the rows
            // back.
            DDIFlipSurfaceRows(s);
            EXPECT_EQ(bits, expected) << "a bottom-up surface stays";
        }
}

class Blits : public DrawFixture {
protected:
    Blits() { UsePlanes(true, false); }
};

TEST_F(Blits, TopDownSourceReachesTheImageCallReversed)
{
    std::vector<BYTE> bits(3 * 4);
    // The stored rows hold 10, 20 and 30 from the top; the recorded call must start with 30 and
    // have 10 at offset 8, its third row.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 3; ++i)
            bits[4 * row + i] = static_cast<BYTE>(10 * (row + 1));
    KMSurface s{1, 3, 12, bits.data(), 4, 0, 5, 0, kSurfaceTopDown, 0, 0, nullptr};
    ASSERT_TRUE(MapBitBlt(&dc_, &s, nullptr, Rect32{0, 0, 1, 3}, Point32{0, 0}, nullptr, 0xCCCC, 0));
    ASSERT_EQ(planes_.calls.size(), 1u);
    const RecordedCall& call = planes_.calls[0];
    EXPECT_EQ(call.rop3, 0x00CC0020u);
    ASSERT_GE(call.bits.size(), 12u);
    EXPECT_EQ(call.bits[0], 30);
    EXPECT_EQ(call.bits[8], 10);
}

TEST_F(Blits, CopyBitsTakesItsSourceAtTheSourcePoint)
{
    std::vector<BYTE> bits(200 * 100, 0);
    KMSurface s{200, 100, 20000, bits.data(), 200, 0, 3, 0, 0, 0, 0, nullptr};
    // The source and destination points differ on both axes, so using one for the other would
    // show. The source takes its size from the 50 × 30 destination.
    ASSERT_TRUE(MapCopyBits(&dc_, &s, nullptr, Rect32{100, 100, 150, 130}, Point32{10, 20}));
    ASSERT_EQ(planes_.calls.size(), 1u);
    const RecordedCall& call = planes_.calls[0];
    EXPECT_EQ(call.destX, 100);
    EXPECT_EQ(call.destY, 100);
    EXPECT_EQ(call.destWidth, 50);
    EXPECT_EQ(call.destHeight, 30);
    EXPECT_EQ(call.srcX, 10);
    // 100 − 50 bottom-up at the interface, turned back for the plane.
    EXPECT_EQ(call.srcY, 20);
    EXPECT_EQ(call.srcHeight, 30);
}

TEST_F(Blits, SourcelessBlitsFillRectangles)
{
    KMBrush red{0, kKMBrushHatched, 1, 0x0000FF, 0xFFFFFF, nullptr, nullptr};
    // The codes 0x0000 and 0xFFFF need no brush. 0xF0F0 without one succeeds but draws nothing,
    // and 0xCCCC fails because it needs a source. 0xAAF0 has AA, which leaves the page alone, as
    // its background half, so the fill is drawn with background mode 1 instead of 2.
    const struct {
        DWORD rop4;
        const KMBrush* brush;
        BOOL result;
        size_t drawn;
        WORD rop2;
        WORD bkMode;
    } cases[] = {
        {0x0000, nullptr, TRUE, 1, 13, 2},
        {0xFFFF, nullptr, TRUE, 1, 13, 2},
        {0xF0F0, nullptr, TRUE, 0, 0, 0},
        {0xF0F0, &red, TRUE, 1, 13, 2},
        {0xAAF0, &red, TRUE, 1, 13, 1},
        {0xCCCC, nullptr, FALSE, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The fixture gathers calls across blits, so the count below needs an empty list.
        planes_.calls.clear();
        EXPECT_EQ(MapBitBlt(&dc_, nullptr, nullptr, Rect32{-40000, 0, 10, 10}, std::nullopt, c.brush, c.rop4, 0),
                  c.result)
            << std::hex << c.rop4;
        ASSERT_EQ(planes_.calls.size(), c.drawn) << std::hex << c.rop4;
        if (c.drawn == 0)
            continue;
        EXPECT_EQ(planes_.calls[0].mode.Rop2, c.rop2);
        EXPECT_EQ(planes_.calls[0].mode.bkMode, c.bkMode);
        // The left edge of -40000 does not fit a 16-bit coordinate and is held at the lowest value
        // instead of wrapping.
        EXPECT_EQ(planes_.calls[0].points[0].x, -32768);
    }
}

TEST(Rop3Codes, PublishedCodesOfTheOperationsTheBackEndCompares)
{
    const DWORD codes[] = {0x00000042, 0x000F0001, 0x00330008, 0x00550009, 0x005A0049, 0x00660046, 0x008800C6,
                           0x00AA0029, 0x00B8074A, 0x00CC0020, 0x00E20746, 0x00EE0086, 0x00F00021, 0x00FF0062,
                           0x00C000CA, 0x00BB0226, 0x00FB0A09, 0x00440328, 0x001100A6};
    // Bits 16 to 23 of a code are its operation number; the lookup must restore the low word from
    // that number alone.
    for (DWORD code : codes)
        EXPECT_EQ(rop3::Code(static_cast<uint8_t>(code >> 16)), code) << std::hex << code;
    EXPECT_EQ(DDIRop3BackgroundCode(0xAAF0), 0x00AA0029u);
}

} // namespace
} // namespace ddi::draw::test

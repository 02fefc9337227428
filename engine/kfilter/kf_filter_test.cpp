// The black-area filter on small hand-made rasters: sizes, refusals, the held row, solid
// areas and their underprint through each mask.
#include "engine/kfilter/kf_filter.h"

#include <gtest/gtest.h>

#include "engine/kfilter/kf_test_raster.h"

namespace qx::kfilter::test {
namespace {

using Dots = std::vector<unsigned>;

TEST(KFGetBuffSizeTest, FollowsRowStridesAndBitRows)
{
    struct Case {
        std::vector<ILPlaneDesc> planes;
        uint32_t a, b, size;
    };
    // Each size is three solid rows of one colour stride plus 264 fixed bytes, then two rasters
    // with their rows and a 16-byte descriptor per bit row. The strides expected here round the
    // length up to four and add four, so 10 gives 16 and 80 gives 84. The first case is 3 * 280 +
    // 2 * 128 = 1096.
    const Case cases[] = {
        // f 1, e 3, strides 16 and 16
        {Planes(2, 600, 2, 600), 10, 10, 3 * (16 + 264) + 2 * (16 + 3 * 16 + 16 * 4)},
        // K at double y: f 2; two-bit colours: e 6; strides 84 and 44
        {Planes(2, 600, 4, 300), 80, 40, 3 * (44 + 264) + 2 * (2 * 84 + 6 * 44 + 16 * 8)},
        // three-bit colours: e 9
        {Planes(2, 600, 8, 600), 4, 4, 3 * (8 + 264) + 2 * (8 + 9 * 8 + 16 * 10)},
        // a level count the filter does not know counts no bit rows
        {Planes(5, 600, 2, 600), 8, 8, 3 * (12 + 264) + 2 * (3 * 12 + 16 * 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KFGetBuffSize(c.planes.data(), c.a, c.b), c.size) << c.a << " " << c.b;
    // One plane set without a resolution is enough for a size of 0, unlike an unknown level count,
    // which still gets a size.
    std::vector<ILPlaneDesc> noResolution = Planes(2, 600, 2, 0);
    EXPECT_EQ(KFGetBuffSize(noResolution.data(), 8, 8), 0u);
    EXPECT_EQ(KFGetBuffSize(nullptr, 8, 8), 0u);
}

TEST(KFInitTest, RefusesPlanesItCannotFilter)
{
    // Cyan and magenta change places while their levels stay valid, so only the order can cause
    // the refusal.
    std::vector<ILPlaneDesc> swapped = Planes(2, 600, 2, 600);
    std::swap(swapped[1], swapped[2]);
    std::vector<ILPlaneDesc> inkOne = Planes(2, 600, 2, 600);
    inkOne[3].ink = 1;
    struct Case {
        std::vector<ILPlaneDesc> planes;
        int32_t status;
    };
    const Case cases[] = {
        {Planes(2, 600, 2, 600), 0}, {Planes(4, 600, 8, 300), 0}, {Planes(5, 600, 2, 600), kKFRefused},
        {Planes(2, 600, 5, 600), kKFRefused}, {inkOne, kKFRefused}, {swapped, kKFRefused},
    };
    // Five levels are refused here for black and colour alike, although KFGetBuffSize gives a size
    // for them.
    for (const Case& c : cases) {
        Context context(c.planes, 8, 8);
        EXPECT_EQ(KFInit(context.get(), 21, 0, c.planes.data(), 8, 8), c.status);
    }
}

// A filter over 1-bit K C M Y planes at one resolution: bit rows 0 K, 1 C, 2 M, 3 Y.
class SingleBitFilter : public ::testing::Test {
protected:
    // Eight bytes make rows of 64 dots, numbered 0 to 63.
    static constexpr uint32_t kBytes = 8;
    void Init(uint32_t printMode, uint32_t media = 0)
    {
        ASSERT_EQ(KFInit(context.get(), printMode, media, planes.data(), kBytes, kBytes), 0);
    }
    Raster Row() { return Raster(1, kBytes, 3, kBytes); }
    // The end is exclusive: BlackRow(8, 11) sets dots 8, 9 and 10. The move hands over the
    // temporary's storage in place of a copy.
    Raster BlackRow(unsigned from, unsigned to) { return std::move(Row().Dots(0, from, to)); }
    // Feeds the rows one by one, in place, and returns every row handed out.
    std::vector<Raster> Run(std::vector<Raster> rows)
    {
        std::vector<Raster> out;
        for (Raster& row : rows) {
            // Input and output are the same raster, so after a result of 1 it holds the previous
            // row. The copy pushed to out at index r is therefore input row r, and n rows in give
            // n - 1 out; the last stays held.
            const int32_t result = KFProcessRaster(context.get(), row.get(), row.get(), 0);
            EXPECT_GE(result, 0);
            if (result == 1)
                out.push_back(row);
        }
        return out;
    }

    // Must stay above context, whose initialiser uses it; members are initialised in order of
    // declaration.
    std::vector<ILPlaneDesc> planes = Planes(2, 600, 2, 600);
    Context context{planes, kBytes, kBytes};
};

TEST_F(SingleBitFilter, HoldsOneRowBackAndHandsItOutWhole)
{
    Init(21);
    Raster first = Row().Dots(1, 3, 5);
    Raster second = Row().Dots(2, 40, 41).Dots(1, 60, 64);
    EXPECT_EQ(KFProcessRaster(context.get(), first.get(), first.get(), 0), 0);
    // The second raster is taken in and then overwritten with the first, so its own dots 40 and 60
    // to 63 must be gone from it.
    EXPECT_EQ(KFProcessRaster(context.get(), second.get(), second.get(), 0), 1);
    EXPECT_EQ(second.DotsOf(1), (Dots{3, 4})) << "nothing of the newer row stays beside the held one";
    EXPECT_EQ(second.DotsOf(2), Dots{});
    // The descriptors travel with the row: the held cyan row had dots and keeps its full eight
    // bytes, the empty magenta row comes out with a count of 0.
    EXPECT_EQ(second.Desc(1).byteCount, kBytes);
    EXPECT_EQ(second.Desc(2).byteCount, 0);
}

TEST_F(SingleBitFilter, ASolidThreeByThreeAreaGetsOneUnderprintDot)
{
    Init(21); // all-dot masks
    // The square covers dots 8 to 10 of rows 1 to 3. Only dot 9 of row 2 has black on every side,
    // and the ink alternates from cyan on row 0, so row 2 is cyan again. The blank rows at the end
    // push the square out of the filter.
    const std::vector<Raster> out =
        Run({Row(), BlackRow(8, 11), BlackRow(8, 11), BlackRow(8, 11), Row(), Row()});
    ASSERT_EQ(out.size(), 5u);
    for (size_t r = 0; r < out.size(); ++r) {
        EXPECT_EQ(out[r].DotsOf(1), r == 2 ? Dots{9} : Dots{}) << "cyan of row " << r;
        EXPECT_EQ(out[r].DotsOf(2), Dots{}) << "magenta of row " << r;
    }
    EXPECT_EQ(out[2].Desc(1).firstByte, 0);
    // Dot 9 lies in byte 1, so the range is bytes 0 and 1.
    EXPECT_EQ(out[2].Desc(1).byteCount, 2) << "the cyan row's range is trimmed to its dots";
}

TEST_F(SingleBitFilter, ATwoDotLineGetsNone)
{
    Init(21);
    // Dots 30 and 31 each have a white neighbour on one side, so neither is interior however many
    // rows the line runs.
    const std::vector<Raster> out = Run({BlackRow(30, 32), BlackRow(30, 32), BlackRow(30, 32), BlackRow(30, 32), Row()});
    for (const Raster& row : out) {
        EXPECT_EQ(row.DotsOf(1), Dots{});
        EXPECT_EQ(row.DotsOf(2), Dots{});
    }
}

TEST_F(SingleBitFilter, CheckerboardMasksAlternateCyanAndMagenta)
{
    Init(20); // print mode 20: checkerboard masks
    std::vector<Raster> rows;
    for (int r = 0; r < 6; ++r)
        rows.push_back(BlackRow(0, 64));
    // The blank row pushes out the sixth black row, which has no black below it and is left out of
    // the checks.
    rows.push_back(Row());
    const std::vector<Raster> out = Run(rows);
    ASSERT_EQ(out.size(), 6u);
    // Row 0 has no row above; rows 1 to 4 are interior. The toggle starts at cyan on row 0.
    for (uint16_t r = 1; r <= 4; ++r) {
        const bool cyan = r % 2 == 0;
        const std::vector<uint8_t>& under = out[r].Bytes(cyan ? 1 : 2);
        const std::vector<uint8_t>& other = out[r].Bytes(cyan ? 2 : 1);
        // The masks are 0x55 on cyan rows and 0xAA on magenta rows. Dropping dot 0 turns 0xAA into
        // 0x2A and leaves 0x55 alone, since that mask has no dot there.
        EXPECT_EQ(under[0], cyan ? 0x55 : 0x2A) << "row " << r << ": the area's first dot has no left neighbour";
        for (size_t i = 1; i < 7; ++i)
            EXPECT_EQ(under[i], cyan ? 0x55 : 0xAA) << "row " << r << " byte " << i;
        // Dot 63 is the lowest bit of the last byte: dropping it turns 0x55 into 0x54, while 0xAA
        // does not have it.
        EXPECT_EQ(under[7], cyan ? 0x54 : 0xAA) << "row " << r << ": the last dot has no right neighbour";
        // A row gets one ink or the other, so the ink whose turn it is not stays empty.
        EXPECT_EQ(other, std::vector<uint8_t>(kBytes, 0));
    }
}

TEST_F(SingleBitFilter, FlushHandsOutTheHeldRowAndStartsOver)
{
    Init(21);
    Raster out = Row();
    EXPECT_EQ(KFFlush(context.get(), out.get(), 0), 0) << "nothing held";
    Raster a = BlackRow(0, 64), b = BlackRow(0, 64);
    EXPECT_EQ(KFProcessRaster(context.get(), a.get(), a.get(), 0), 0);
    EXPECT_EQ(KFProcessRaster(context.get(), b.get(), b.get(), 0), 1);
    // The row flushed here is b; a already left with the call before.
    EXPECT_EQ(KFFlush(context.get(), out.get(), 0), 1);
    EXPECT_EQ(out.DotsOf(0).size(), 64u);
    EXPECT_EQ(out.DotsOf(1), Dots{}) << "the held row leaves unfiltered";
    EXPECT_EQ(KFFlush(context.get(), out.get(), 0), 0);
    Raster c = BlackRow(0, 64), d = BlackRow(0, 64), e = BlackRow(0, 64);
    EXPECT_EQ(KFProcessRaster(context.get(), c.get(), c.get(), 0), 0) << "after a flush nothing is held";
    EXPECT_EQ(KFProcessRaster(context.get(), d.get(), d.get(), 0), 1);
    EXPECT_EQ(KFProcessRaster(context.get(), e.get(), e.get(), 0), 1);
    // Row a took the cyan turn, the flushed b took none, c took magenta, and d, handed out in e,
    // takes cyan. A toggle restarted by the flush would make d magenta. The 62 dots are the 64
    // less one at each end.
    EXPECT_EQ(e.DotsOf(1).size(), 62u) << "the toggle runs on: this interior row is cyan";
}

TEST_F(SingleBitFilter, RefusesRastersThatDoNotFitAndContextsNotStarted)
{
    Raster row = BlackRow(0, 8);
    // The same raster is accepted by size later, so this refusal comes from the context alone.
    EXPECT_EQ(KFProcessRaster(context.get(), row.get(), row.get(), 0), kKFRefused) << "not initialised";
    Init(21);
    // Two colour rows, where the planes call for three.
    Raster tooFew(1, kBytes, 2, kBytes);
    EXPECT_EQ(KFProcessRaster(context.get(), tooFew.get(), tooFew.get(), 0), kKFRefused);
    // Its black row is four bytes longer than the length given to KFInit.
    Raster tooLong(1, kBytes + 4, 3, kBytes);
    tooLong.Dots(0, 0, 8);
    EXPECT_EQ(KFProcessRaster(context.get(), tooLong.get(), row.get(), 0), kKFRefused);
    // The output is checked as well as the input: here its black row is one byte too short.
    Raster shortOutput(1, kBytes - 1, 3, kBytes);
    EXPECT_EQ(KFProcessRaster(context.get(), row.get(), shortOutput.get(), 0), kKFRefused);
    EXPECT_EQ(KFDeinit(context.get()), 0);
    EXPECT_EQ(KFProcessRaster(context.get(), row.get(), row.get(), 0), kKFRefused) << "after KFDeinit";
}

// Two-bit planes: bit rows 0-1 K, 2-3 C, 4-5 M, 6-7 Y.
struct TwoBitCase {
    uint32_t printMode;
    uint16_t resolution;
    uint16_t cyanRow; // the bit row that takes the underprint of the first interior row
};

class TwoBitFilter : public ::testing::TestWithParam<TwoBitCase> {};

TEST_P(TwoBitFilter, UnderprintGoesToTheBitRowTheModeAsks)
{
    const TwoBitCase c = GetParam();
    // Four levels take two bits, so a raster has two black and six colour bit rows.
    std::vector<ILPlaneDesc> planes = Planes(4, c.resolution, 4, c.resolution);
    Context context(planes, 8, 8);
    ASSERT_EQ(KFInit(context.get(), c.printMode, 0, planes.data(), 8, 8), 0);
    std::vector<Raster> rows;
    // Both black bits are set on dots 0 to 15, which makes them solid. Three rows are the fewest
    // that give a row with black above and below and still hand it out.
    for (int r = 0; r < 3; ++r)
        rows.push_back(std::move(Raster(2, 8, 6, 8).Dots(0, 0, 16).Dots(1, 0, 16)));
    std::vector<Raster> out;
    for (Raster& row : rows) {
        if (KFProcessRaster(context.get(), row.get(), row.get(), 0) == 1)
            out.push_back(row);
    }
    // Row 1 is interior and its toggle is magenta; its cyan row is unchanged.
    ASSERT_EQ(out.size(), 2u);
    // Each ink has two bit rows, so magenta's counterpart of a cyan row is two further on: 3
    // becomes 5, and 2 becomes 4.
    const uint16_t magentaRow = static_cast<uint16_t>(c.cyanRow + 2);
    // Of the 16 solid dots, 0 and 15 lack a neighbour on one side, which leaves 14.
    EXPECT_EQ(out[1].DotsOf(magentaRow).size(), 14u);
    for (uint16_t r = 2; r < 8; ++r) {
        if (r != magentaRow) {
            EXPECT_EQ(out[1].DotsOf(r), Dots{}) << "bit row " << r;
        }
    }
}

// Under mode 22 the resolution decides: at 300 the second bit row of the ink takes the dots, at
// 600 the first. Mode 21 at 600 uses the second.
INSTANTIATE_TEST_SUITE_P(Modes, TwoBitFilter,
                         ::testing::Values(TwoBitCase{21, 600, 3}, TwoBitCase{22, 300, 3},
                                           TwoBitCase{22, 600, 2}));

TEST(KFSolidBlackTest, AHalfLevelTwoBitDotIsNotSolid)
{
    std::vector<ILPlaneDesc> planes = Planes(4, 600, 4, 600);
    Context context(planes, 8, 8);
    ASSERT_EQ(KFInit(context.get(), 18, 0, planes.data(), 8, 8), 0);
    std::vector<Raster> rows;
    // The rows are full width and there are four of them, so position alone would make many dots
    // interior; only the missing second bit keeps them from being solid.
    for (int r = 0; r < 4; ++r)
        rows.push_back(std::move(Raster(2, 8, 6, 8).Dots(0, 0, 64))); // one bit of two
    // The first call only takes its row in, and that raster has no colour dots of its own, so the
    // check holds for it too.
    for (Raster& row : rows) {
        ASSERT_GE(KFProcessRaster(context.get(), row.get(), row.get(), 0), 0);
        for (uint16_t r = 2; r < 8; ++r)
            EXPECT_EQ(row.DotsOf(r), Dots{});
    }
}

TEST(KFSolidBlackTest, AFinerBlackPlaneIsReducedToTheColourResolution)
{
    // K at 600 x 600 (two bit rows per colour row), colours at 300: a colour dot is solid
    // when its 2 x 2 black dots are.
    std::vector<ILPlaneDesc> planes = Planes(2, 600, 2, 300);
    // Black rows are 16 bytes and colour rows 8: twice the dots across the same width.
    Context context(planes, 16, 8);
    ASSERT_EQ(KFInit(context.get(), 21, 0, planes.data(), 16, 8), 0);
    std::vector<Raster> rows;
    // Colour dot d covers black dots 2d and 2d + 1 on both black bit rows, so 12 black dots reduce
    // to colour dots 0 to 5.
    for (int r = 0; r < 3; ++r)
        rows.push_back(std::move(Raster(2, 16, 3, 8).Dots(0, 0, 12).Dots(1, 0, 12)));
    // Colour dot 5 needs black dots 10 and 11 on both bit rows. Without the lower 11 it is not
    // solid, and dot 4 then loses its right neighbour.
    rows[1] = std::move(Raster(2, 16, 3, 8).Dots(0, 0, 12).Dots(1, 0, 11)); // black dot 11 misses below
    std::vector<Raster> out;
    for (Raster& row : rows) {
        if (KFProcessRaster(context.get(), row.get(), row.get(), 0) == 1)
            out.push_back(row);
    }
    // With one-bit colours the bit rows are 0 and 1 for black, 2 for cyan and 3 for magenta. The
    // middle row is the second handed out, so its turn is magenta.
    ASSERT_EQ(out.size(), 2u);
    // Colour dots 0-4 are solid on every row (dot 5 is not on row 1); the interior of row 1 is 1-3.
    EXPECT_EQ(out[1].DotsOf(3), (Dots{1, 2, 3})) << "magenta of the middle row";
    EXPECT_EQ(out[1].DotsOf(2), Dots{});
}

} // namespace
} // namespace qx::kfilter::test

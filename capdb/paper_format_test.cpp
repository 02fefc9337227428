// Page geometry of every paper of both models, portrait and landscape, at 300 and 600 dpi.
#include <gtest/gtest.h>

#include "capdb/capdb_test_support.h"

namespace qx::capdb::test {
namespace {

constexpr WORD kPortrait = 1;
constexpr WORD kLandscape = 2;

// Width, height and the margins left, right, top, bottom at 300 dpi; the minimum margins of
// every stored paper equal its margins.
struct Page {
    // Width and height are DWORD so that Scaled can multiply them by a DWORD inside braces without
    // a cast.
    DWORD width;
    DWORD height;
    WORD left;
    WORD right;
    WORD top;
    WORD bottom;
};

struct ExpectedPaper {
    // Left and right margins differ by one dot where the rest to be shared is odd. Paper 21 of QX7
    // is 3507 wide, its printable width is cut down to 3384 (423 times 8), and the 123 dots left
    // over split into 61 on the left and 62 on the right.
    Page portrait;
    // Turning by 90 takes the portrait left, right, top and bottom margins to the top, bottom,
    // left and right. Turning by 270 exchanges the new left and right. Paper 8 of QX5 has 37, 38,
    // 12, 150 upright and so 150, 12, 37, 38 at 270.
    Page landscape;
    // Doubles as the mark of a paper the model lacks: stored papers turn by 90 or 270, so a row
    // with 0 here is tested for refusal and its geometry is ignored.
    SHORT landscapeRotation;
};

struct PaperCase {
    // Must be kQx7 or kQx5 itself, because Model() compares the pointer and not the text behind
    // it.
    const char16_t* model;
    WORD paperId;
    ExpectedPaper expected;
};

constexpr const char16_t* kQx7 = kQx7Model;
constexpr const char16_t* kQx5 = kQx5Model;
constexpr ExpectedPaper kNoSuchPaper = {};

// Worked out from the stored geometry: 1/2400 inch divided by 8, the printable width (height
// when turned) padded to a multiple of 8 dots, half the rest on each side. Ids 18, 19, 28 and
// 34 are the zero-margin variants; 35 is the user-defined size, Letter when no size is given.
constexpr PaperCase kPapers[] = {
    {kQx7,  0, {{2550, 3300, 75, 75, 35, 150}, {3300, 2550, 35, 150, 75, 75}, 90}},
    {kQx7, 20, {{3300, 5100, 78, 78, 35, 150}, {5100, 3300, 35, 150, 78, 78}, 90}},
    {kQx7,  3, {{2480, 3507, 40, 40, 35, 150}, {3507, 2480, 35, 150, 40, 40}, 90}},
    {kQx7, 21, {{3507, 4960, 61, 62, 35, 150}, {4960, 3507, 35, 150, 61, 62}, 90}},
    {kQx7,  4, {{1748, 2480, 38, 38, 35, 150}, {2480, 1748, 35, 150, 38, 38}, 90}},
    {kQx7, 22, {{3035, 4299, 61, 62, 35, 150}, {4299, 3035, 35, 150, 61, 62}, 90}},
    {kQx7,  5, {{2149, 3035, 38, 39, 35, 150}, {3035, 2149, 35, 150, 38, 39}, 90}},
    {kQx7, 27, {{1650, 2550, 61, 61, 35, 150}, {2550, 1650, 35, 150, 61, 61}, 90}},
    {kQx7,  2, {{2175, 3150, 75, 76, 35, 150}, {3150, 2175, 35, 150, 75, 76}, 90}},
    {kQx7,  1, {{2550, 4200, 75, 75, 35, 150}, {4200, 2550, 35, 150, 75, 75}, 90}},
    {kQx7, 23, {{3900, 5700, 62, 62, 35, 150}, {5700, 3900, 35, 150, 62, 62}, 90}},
    {kQx7, 13, {{1240, 1748, 40, 40, 35, 150}, {1748, 1240, 35, 150, 40, 40}, 90}},
    {kQx7, 11, {{1200, 1800, 40, 40, 35, 150}, {1800, 1200, 35, 150, 40, 40}, 90}},
    {kQx7, 12, {{1500, 2400, 38, 38, 35, 150}, {2400, 1500, 35, 150, 38, 38}, 90}},
    {kQx7, 29, {{5100, 6600, 150, 150, 150, 150}, {6600, 5100, 150, 150, 150, 150}, 90}},
    {kQx7, 30, {{4960, 7014, 152, 152, 150, 150}, {7014, 4960, 150, 150, 152, 152}, 90}},
    {kQx7, 35, {{2550, 3300, 63, 63, 35, 150}, {3300, 2550, 35, 150, 63, 63}, 90}},
    {kQx7, 18, {{2550, 3300, 75, 75, 0, 0}, {3300, 2550, 0, 0, 75, 75}, 90}},
    {kQx7, 19, {{2480, 3507, 40, 40, 0, 0}, {3507, 2480, 0, 0, 40, 40}, 90}},
    {kQx7, 28, {{3507, 4960, 61, 62, 0, 0}, {4960, 3507, 0, 0, 61, 62}, 90}},
    {kQx7, 34, {{3300, 5100, 78, 78, 0, 0}, {5100, 3300, 0, 0, 78, 78}, 90}},
    {kQx5,  0, {{2550, 3300, 75, 75, 12, 150}, {3300, 2550, 12, 150, 75, 75}, 90}},
    {kQx5,  3, {{2480, 3508, 40, 40, 12, 150}, {3508, 2480, 12, 150, 40, 40}, 90}},
    {kQx5,  4, {{1748, 2480, 38, 38, 12, 150}, {2480, 1748, 12, 150, 38, 38}, 90}},
    {kQx5,  5, {{2149, 3035, 38, 39, 12, 150}, {3035, 2149, 12, 150, 38, 39}, 90}},
    {kQx5, 27, {{1650, 2550, 41, 41, 12, 150}, {2550, 1650, 12, 150, 41, 41}, 90}},
    {kQx5,  2, {{2175, 3150, 75, 76, 12, 150}, {3150, 2175, 12, 150, 75, 76}, 90}},
    {kQx5,  1, {{2550, 4200, 75, 75, 12, 150}, {4200, 2550, 12, 150, 75, 75}, 90}},
    {kQx5, 13, {{1240, 1748, 40, 40, 12, 150}, {1748, 1240, 12, 150, 40, 40}, 90}},
    {kQx5, 10, {{900, 1500, 38, 38, 12, 150}, {1500, 900, 12, 150, 38, 38}, 90}},
    {kQx5, 11, {{1200, 1800, 40, 40, 12, 150}, {1800, 1200, 12, 150, 40, 40}, 90}},
    {kQx5, 12, {{1500, 2400, 38, 38, 12, 150}, {2400, 1500, 12, 150, 38, 38}, 90}},
    {kQx5, 14, {{1181, 1748, 38, 39, 12, 150}, {1748, 1181, 12, 150, 38, 39}, 90}},
    {kQx5,  8, {{1299, 2598, 37, 38, 12, 150}, {2598, 1299, 150, 12, 37, 38}, 270}},
    {kQx5, 33, {{1913, 2704, 40, 41, 12, 150}, {2704, 1913, 150, 12, 40, 41}, 270}},
    {kQx5,  9, {{1346, 1913, 41, 41, 12, 150}, {1913, 1346, 150, 12, 41, 41}, 270}},
    {kQx5,  7, {{1313, 1725, 40, 41, 12, 150}, {1725, 1313, 150, 12, 40, 41}, 270}},
    {kQx5,  6, {{1237, 2850, 38, 39, 12, 150}, {2850, 1237, 150, 12, 38, 39}, 270}},
    {kQx5, 32, {{1160, 2250, 40, 40, 12, 150}, {2250, 1160, 150, 12, 40, 40}, 270}},
    {kQx5, 31, {{1312, 1800, 40, 40, 12, 150}, {1800, 1312, 150, 12, 40, 40}, 270}},
    {kQx5, 35, {{2550, 3300, 75, 75, 12, 150}, {3300, 2550, 12, 150, 75, 75}, 90}},
    {kQx5, 18, {{2550, 3300, 75, 75, 0, 0}, {3300, 2550, 0, 0, 75, 75}, 90}},
    {kQx5, 19, {{2480, 3508, 40, 40, 0, 0}, {3508, 2480, 0, 0, 40, 40}, 90}},
    {kQx5, 28, kNoSuchPaper},
    {kQx5, 34, kNoSuchPaper},
};

// The 600 dpi figures are expected to be exactly twice the 300 dpi ones, uneven margins included:
// 61 and 62 become 122 and 124, not 123 and 123. Padding worked out afresh at 600 dpi would
// therefore fail the test.
Page Scaled(const Page& page, DWORD factor)
{
    // A WORD times a DWORD is a DWORD, which braces refuse to narrow, hence the casts on the
    // margins. The largest margin in the table, 152, becomes 304 and loses nothing.
    return {page.width * factor,
            page.height * factor,
            static_cast<WORD>(page.left * factor),
            static_cast<WORD>(page.right * factor),
            static_cast<WORD>(page.top * factor),
            static_cast<WORD>(page.bottom * factor)};
}

// Checks the minimum margins against the same numbers as the margins in use, so it suits calls
// that leave the margins as stored. A test that changes them has to compare the fields one by one.
void ExpectPage(const PAPERFORMAT& format, const Page& page)
{
    // Unary plus turns the field into a temporary value. EXPECT_EQ takes its arguments by
    // reference, and a reference cannot bind to a member of a packed struct.
    EXPECT_EQ(+format.dwWidth, page.width);
    EXPECT_EQ(+format.dwHeight, page.height);
    EXPECT_EQ(+format.wLeftMargin, page.left);
    EXPECT_EQ(+format.wRightMargin, page.right);
    EXPECT_EQ(+format.wTopMargin, page.top);
    EXPECT_EQ(+format.wBottomMargin, page.bottom);
    EXPECT_EQ(+format.wMinLeftMargin, page.left);
    EXPECT_EQ(+format.wMinRightMargin, page.right);
    EXPECT_EQ(+format.wMinTopMargin, page.top);
    EXPECT_EQ(+format.wMinBottomMargin, page.bottom);
}

// GoogleTest builds a new fixture for each test, so both models are opened afresh. They are opened
// before the test body runs, which is why a test that edits the tables does not use this fixture.
class PaperFormatTest : public testing::Test {
protected:
    Capabilities qx7_{kQx7Model};
    Capabilities qx5_{kQx5Model};

    // Any pointer other than kQx7 selects QX5, so a third model would need a branch of its own
    // here.
    VPCapabilities& Model(const char16_t* model) { return *(model == kQx7 ? qx7_.get() : qx5_.get()); }
};

TEST_F(PaperFormatTest, EveryPaperAt300And600DpiInBothOrientations)
{
    for (const PaperCase& paper : kPapers) {
        for (const DWORD dpi : {300u, 600u}) {
            for (const WORD orientation : {kPortrait, kLandscape}) {
                SCOPED_TRACE(testing::Message() << (paper.model == kQx7 ? "QX7" : "QX5") << " paper "
                                                << paper.paperId << " at " << dpi << " dpi, orientation "
                                                << orientation);
                // Cleared for each call, so that values left by the previous paper cannot satisfy
                // the checks.
                PAPERFORMAT format{};
                const auto resolution = static_cast<WORD>(dpi);
                // The two resolutions are horizontal, then vertical. The four zeros after the
                // orientation are the user-defined width and height, the equal-margins switch and
                // the forced-rotation switch; later tests set them one at a time.
                const LONG status = Model(paper.model).GetPaperFormat(&format, paper.paperId, resolution, resolution,
                                                                      orientation, 0, 0, 0, 0);
                // A missing paper must be refused at both resolutions and in both orientations, so
                // the loops go on instead of leaving the test.
                if (paper.expected.landscapeRotation == 0) {
                    EXPECT_EQ(status, kPaperUnknown);
                    continue;
                }
                // Stops the whole test at the first stored paper that is refused, since the record
                // would hold nothing worth comparing. The trace above names the paper.
                ASSERT_EQ(status, 0);
                const Page& page = orientation == kPortrait ? paper.expected.portrait : paper.expected.landscape;
                ExpectPage(format, Scaled(page, dpi / 300));
                // Both rotations are reported whichever orientation was asked for, so they are
                // checked in the portrait passes too.
                EXPECT_EQ(+format.sPortraitRotation, 0);
                EXPECT_EQ(+format.sLandscapeRotation, paper.expected.landscapeRotation);
            }
        }
    }
}

// Paper 0 is 2550 by 3300 at 300 dpi. With 600 across and 300 down, the width and left margin
// double to 5100 and 150, while the height and top margin stay at 3300 and 35. Swapped resolutions
// would show up in all four values.
TEST_F(PaperFormatTest, EachAxisTakesItsOwnResolution)
{
    PAPERFORMAT format{};
    ASSERT_EQ(qx7_->GetPaperFormat(&format, 0, 600, 300, kPortrait, 0, 0, 0, 0), 0);
    EXPECT_EQ(+format.dwWidth, 5100u);
    EXPECT_EQ(+format.dwHeight, 3300u);
    EXPECT_EQ(+format.wLeftMargin, 150);
    EXPECT_EQ(+format.wTopMargin, 35);
}

// Below 300 dpi the 300 dpi figures are divided and cut off, not rounded: at 75 dpi the width 2550
// / 4 gives 637, the left margin 75 / 4 gives 18 and the bottom margin 150 / 4 gives 37. The
// printable width is not padded again, as 637 less 36 is 601, no multiple of 8.
TEST_F(PaperFormatTest, ScalesDownTo150And75AndUpTo2400Dpi)
{
    struct Case {
        WORD dpi;
        Page letter;
    };
    const Case cases[] = {
        {75, {637, 825, 18, 18, 8, 37}},
        {150, {1275, 1650, 37, 37, 17, 75}},
        {1200, {10200, 13200, 300, 300, 140, 600}},
        {2400, {20400, 26400, 600, 600, 280, 1200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        PAPERFORMAT format{};
        ASSERT_EQ(qx7_->GetPaperFormat(&format, 0, c.dpi, c.dpi, kPortrait, 0, 0, 0, 0), 0);
        ExpectPage(format, c.letter);
    }
}

TEST_F(PaperFormatTest, AnUnsupportedResolutionIsRefusedAndLogged)
{
    // Empties the record first, so that what is read below can only come from this call.
    ClearLastError();
    PAPERFORMAT format{};
    EXPECT_EQ(qx7_->GetPaperFormat(&format, 0, 360, 360, kPortrait, 0, 0, 0, 0), kBadResolution);
    const LastError last = ReadLastError();
    EXPECT_EQ(static_cast<LONG>(last.code), kBadResolution);
    // The line number is part of the expected record. Code that logs this error has to go on
    // reporting 1891, even if the call moves within its source.
    EXPECT_EQ(last.line, 1891);
    EXPECT_EQ(last.source, u"vp_cap");
}

TEST_F(PaperFormatTest, AnUnknownPaperIsRefusedAndLogged)
{
    ClearLastError();
    PAPERFORMAT format{};
    // Paper 20 is stored for QX7 but not for QX5, so the refusal depends on the model and not on
    // the id alone.
    EXPECT_EQ(qx5_->GetPaperFormat(&format, 20, 300, 300, kPortrait, 0, 0, 0, 0), kPaperUnknown);
    EXPECT_EQ(static_cast<LONG>(ReadLastError().code), kPaperUnknown);
    // A null record has its own status, different from the one for an unknown paper, although
    // paper 0 exists here.
    EXPECT_EQ(qx5_->GetPaperFormat(nullptr, 0, 300, 300, kPortrait, 0, 0, 0, 0), kMissing);
}

// Top 35 and bottom 150 both become 150; left and right are already equal at 75. The minimum top
// margin stays at 35, because the switch changes the margins in use and not the limits, so
// ExpectPage would fail here.
TEST_F(PaperFormatTest, EqualMarginsTakeTheLargerOfEachPair)
{
    PAPERFORMAT format{};
    ASSERT_EQ(qx7_->GetPaperFormat(&format, 0, 300, 300, kPortrait, 0, 0, 1, 0), 0);
    EXPECT_EQ(+format.wTopMargin, 150);
    EXPECT_EQ(+format.wBottomMargin, 150);
    EXPECT_EQ(+format.wLeftMargin, 75);
    EXPECT_EQ(+format.wRightMargin, 75);
    EXPECT_EQ(+format.wMinTopMargin, 35);
}

TEST_F(PaperFormatTest, ForcedRotationTurnsAnEnvelopeBy90)
{
    PAPERFORMAT format{};
    // The last argument forces the rotation. Without it this paper turns by 270 and has 150 on the
    // left and 12 on the right.
    ASSERT_EQ(qx5_->GetPaperFormat(&format, 8, 300, 300, kLandscape, 0, 0, 0, 1), 0);
    // Turned by 90 instead of 270: the old top margin comes to the left.
    ExpectPage(format, {2598, 1299, 12, 150, 37, 38});
    EXPECT_EQ(+format.sLandscapeRotation, 90);
}

// Margins follow from the size given. With 60 dots a side, 2000 leaves 1880, already 235 times 8,
// so 60 stays. The Letter width in the table leaves 2430, which is cut to 2424, and the 126 dots
// over make 63 a side.
TEST_F(PaperFormatTest, UserDefinedSizeWithinTheLimitsIsKept)
{
    PAPERFORMAT format{};
    ASSERT_EQ(qx7_->GetPaperFormat(&format, 35, 300, 300, kPortrait, 2000, 3000, 0, 0), 0);
    ExpectPage(format, {2000, 3000, 60, 60, 35, 150});
}

// Each side is judged alone: one out of range takes the Letter value, 2550 or 3300, and the other
// keeps what was asked. The limits count as within range.
TEST_F(PaperFormatTest, UserDefinedSizeOutsideTheLimitsBecomesLetter)
{
    struct Case {
        WORD width;
        WORD height;
        DWORD expectedWidth;
        DWORD expectedHeight;
    };
    const Case cases[] = {
        {100, 3000, 2550, 3000},  // narrower than 1181
        {3901, 3000, 2550, 3000}, // wider than 3900
        {2000, 1747, 2000, 3300}, // shorter than 1748
        {2000, 5701, 2000, 3300}, // longer than 5700
        {1181, 5700, 1181, 5700}, // the limits themselves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        PAPERFORMAT format{};
        ASSERT_EQ(qx7_->GetPaperFormat(&format, 35, 300, 300, kPortrait, c.width, c.height, 0, 0), 0);
        EXPECT_EQ(+format.dwWidth, c.expectedWidth);
        EXPECT_EQ(+format.dwHeight, c.expectedHeight);
    }
}

// The count is 32767 divided by the longer printable side at 600 dpi, cut to a whole number. Paper
// 0 is 6600 high less margins of 70 and 300, which gives 6230; its printable width of 4800 is
// shorter and plays no part.
TEST_F(PaperFormatTest, BillboardTilesFollowTheLongerPrintableSide)
{
    WORD tiles = 0;
    ASSERT_EQ(qx7_->GetBillboardMaxSize(&tiles, 0, 0, 0), 0);
    EXPECT_EQ(tiles, 5); // 32767 / 6230
    ASSERT_EQ(qx7_->GetBillboardMaxSize(&tiles, 29, 0, 0), 0);
    EXPECT_EQ(tiles, 2); // 32767 / (13200 - 600)
    EXPECT_EQ(qx5_->GetBillboardMaxSize(&tiles, 21, 0, 0), kPaperUnknown);
}

TEST(BillboardTest, APaperWithoutPrintableWidthGivesNoTiles)
{
    // One inch square: 300 dots less 149 on each side leaves 2, and padding to a multiple of 8
    // leaves none.
    ReplacedTables tables;
    // Edited before the model is opened, so that the object finds the changed row. Row 0 is paper
    // 0, the one asked for below.
    tables.EditRow<PAPERENTRY>(kQx7Base + kCapSubPapers, 0, [](PAPERENTRY& paper) {
        paper.format = {.dwWidth = 2400,
                        .dwHeight = 2400,
                        .wMinLeftMargin = 0,
                        .wMinRightMargin = 0,
                        .wMinTopMargin = 0,
                        .wMinBottomMargin = 0,
                        .wLeftMargin = 1196,
                        .wRightMargin = 1196,
                        .wTopMargin = 0,
                        .wBottomMargin = 0,
                        .sPortraitRotation = 0,
                        .sLandscapeRotation = 90};
    });
    Capabilities qx7(kQx7Model);
    // A start value the call would not produce: on failure the output must be left as it was. The
    // height keeps its full printable length, so the refusal is due to the width alone.
    WORD tiles = 99;
    EXPECT_EQ(qx7->GetBillboardMaxSize(&tiles, 0, 0, 0), kInvalidData);
    EXPECT_EQ(tiles, 99);
}

} // namespace
} // namespace qx::capdb::test

/*
 * Checks the layout arithmetic with tables of inputs and exact expected numbers, so a change in
 * rounding shows up as a failure. No window is needed, because the functions take plain rectangles
 * and ids. Many controls appear as bare numbers, since the low six bits of an id decide how it
 * moves. The last test covers the help topic lookup instead of geometry.
 */
#include "ddi/preview/preview_view_layout.h"

#include "ddi/preview/preview_controls.h"

#include <vector>

#include <gtest/gtest.h>

namespace qx::preview {
namespace {

// RECT is a plain C structure without an equality operator, so the fields are compared here, and
// Show prints them when a check fails.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r)
{
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

TEST(PreviewViewLayout, TheDialogTakesItsShareOfTheScreenInTheTemplatesShape)
{
    const RECT templateWindow{0, 0, 500, 400};
    struct Case {
        LONG screenWidth, screenHeight;
        DialogPlacement placed;
    };
    // One case for each path: the plain share, the width cap and the low screen. On 480 lines the
    // height is 432, the width 432 * 500 / 400 = 540, and the left edge (640 - 540) / 2 = 50.
    const Case cases[] = {
        {1024, 768, {152, 96, 720, 576}},
        {1600, 1200, {300, 200, 1000, 800}},
        {640, 480, {50, 24, 540, 432}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceDialog(c.screenWidth, c.screenHeight, templateWindow), c.placed) << c.screenWidth;
}

TEST(PreviewViewLayout, ControlsMoveByTheAnchorFlagsInTheirIds)
{
    // The client area grows by 200 across and 140 down, so a control tied to the right and bottom
    // moves by exactly that: 400, 320 becomes 600, 460.
    const ResizeFrame frame{{0, 0, 480, 360}, 680, 500};
    struct Case {
        const char* name;
        UINT id;
        RECT from;
        RECT twoSided;
        RECT oneSided;
    };
    // In template order: the strip comes before its thumbnails and scroll bar.
    const Case cases[] = {
        {"0x3A keeps size and right and bottom gaps", 314, {400, 320, 460, 340}, {600, 460, 660, 480}, {600, 460, 660, 480}},
        {"0x2B stretches across at the bottom", 1323, {10, 300, 470, 320}, {10, 440, 670, 460}, {10, 440, 670, 460}},
        {"0x0E keeps top and right and bottom gaps", 1166, {120, 20, 470, 300}, {170, 20, 670, 440}, {170, 20, 670, 440}},
        {"0x34 keeps size and top", 628, {200, 10, 232, 42}, {283, 10, 315, 42}, {283, 10, 315, 42}},
        {"the strip scales, one-sided to its middle half", kIdStrip, {10, 20, 110, 300}, {14, 27, 156, 417}, {49, 27, 124, 417}},
        {"a thumbnail follows the strip", 1856, {70, 30, 100, 80}, {99, 41, 142, 112}, {64, 41, 107, 112}},
        {"the scroll bar follows the strip", kIdScrollBar, {110, 20, 126, 300}, {155, 27, 171, 417}, {124, 27, 140, 417}},
    };
    // Each placer lives through the whole table because it carries the strip's edges from one case
    // to the next; a new one per case would not shift the later controls. The strip is 142 wide
    // after scaling, so the one-sided thumbnail moves left by 142 / 4 = 35, from 99 to 64.
    ChildPlacer twoSided(frame, true), oneSided(frame, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT two = twoSided.Place(c.id, c.from), one = oneSided.Place(c.id, c.from);
        EXPECT_TRUE(Same(two, c.twoSided)) << Show(two);
        EXPECT_TRUE(Same(one, c.oneSided)) << Show(one);
    }
}

TEST(PreviewThumbnails, IndexesMapToSheetsByCollation)
{
    struct Case {
        const char* name;
        bool collated;
        bool copiesShown;
        std::vector<int> sheets; // of indexes 0 to 6
    };
    // Seven indexes are tried because 3 sheets in 2 copies fill 0 to 5, which makes 6 the first
    // one outside. With copies hidden the limit drops to 3.
    const Case cases[] = {
        {"collated", true, true, {0, 1, 2, 0, 1, 2, -1}},
        {"not collated", false, true, {0, 0, 1, 1, 2, 2, -1}},
        {"copies not shown", true, false, {0, 1, 2, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        ThumbnailStrip strip(false, 3, 3, 2, c.collated);
        strip.ShowCopies(c.copiesShown);
        std::vector<int> sheets;
        for (int t = 0; t < 7; ++t)
            sheets.push_back(strip.SheetOfIndex(t));
        EXPECT_EQ(sheets, c.sheets) << c.name;
    }
}

TEST(PreviewThumbnails, ControlsShowTheirRowsSheetAndNeverOneOutsideTheTable)
{
    struct Case {
        const char* name;
        bool twoSided;
        WORD pages, sheets;
        WORD first;
        UINT id;
        int sheet;
    };
    // The scrolled case adds position 2 to row 2 and gets sheet 4. In the booklet case 7 pages
    // round up to 8, so the right column's first row asks for sheet 7 of a table of 4 and gets -1.
    const Case cases[] = {
        {"one-sided row 0", false, 7, 7, 0, 1856, 0},
        {"one-sided row 2 scrolled by 2", false, 7, 7, 2, 2880, 4},
        {"one-sided has no left column", false, 7, 7, 0, 1600, -1},
        {"past the last sheet", false, 3, 3, 0, 3904, -1},
        {"two-sided left column", true, 5, 6, 0, 2112, 1},
        {"two-sided right column counts back", true, 5, 6, 0, 1856, 5},
        {"right column past a booklet's sheets", true, 7, 4, 0, 1856, -1},
        {"not a thumbnail", true, 5, 6, 0, 628, -1},
    };
    for (const Case& c : cases) {
        ThumbnailStrip strip(c.twoSided, c.pages, c.sheets, 1, true);
        // A refused position would leave the strip at 0 and the case would test the wrong row, so
        // this stops the test.
        ASSERT_TRUE(strip.SetFirst(c.first));
        EXPECT_EQ(strip.SheetOfThumbnail(c.id), c.sheet) << c.name;
    }
    ThumbnailStrip booklet(true, 7, 4, 1, true);
    EXPECT_EQ(booklet.RightSheetOf(0), -1);
    // Only the resulting sheet is checked against the table, not the left one passed in: 8 - 5 - 1
    // = 2 is valid although sheet 5 does not exist.
    EXPECT_EQ(booklet.RightSheetOf(5), 2);
}

TEST(PreviewThumbnails, TheScrollBarCoversWhatFiveRowsCannot)
{
    struct Case {
        bool twoSided;
        WORD pages, sheets, copies;
        bool copiesShown;
        WORD scrollMax;
    };
    // Two-sided rows come from the pages, not the sheets: 9 pages make 5 rows and need no
    // scrolling, 13 make 7 and scroll by 2. Three copies of 4 sheets make 12 rows and scroll by 7.
    const Case cases[] = {
        {false, 7, 7, 1, false, 2}, {false, 4, 4, 1, false, 0}, {false, 4, 4, 3, true, 7},
        {true, 9, 10, 1, false, 0}, {true, 13, 14, 1, false, 2},
    };
    for (const Case& c : cases) {
        ThumbnailStrip strip(c.twoSided, c.pages, c.sheets, c.copies, true);
        strip.ShowCopies(c.copiesShown);
        EXPECT_EQ(strip.ScrollMax(), c.scrollMax) << c.pages;
    }
    ThumbnailStrip strip(false, 7, 7, 1, true);
    EXPECT_TRUE(strip.SetFirst(2));
    // With 7 sheets the last accepted position is 6, and a refusal must keep the earlier position.
    EXPECT_FALSE(strip.SetFirst(7));
    EXPECT_EQ(strip.First(), 2);
}

TEST(PreviewViewLayout, PageBoxPaperProgressAndNameFit)
{
    // Letter (8.5 × 11 inch in 1/2400) into a 400 × 300 room.
    EXPECT_EQ(FitPageBox(420, 320, 96, 96, 20400, 26400), (PageBox{231, 300}));
    // Twice the vertical density makes the page twice as tall in pixels, so at the same height the
    // width halves, from 231 to 115 with the fractions dropped.
    EXPECT_EQ(FitPageBox(420, 320, 96, 192, 20400, 26400), (PageBox{115, 300}));
    EXPECT_EQ(FitPageBox(420, 320, 96, 96, 26400, 20400), (PageBox{388, 300}));
    // More width changes nothing while the height is the limit; in the next case the width is, and
    // the height becomes 122400 * 400 / 158400 = 309.
    EXPECT_EQ(FitPageBox(620, 320, 96, 96, 26400, 20400), (PageBox{388, 300}));
    EXPECT_EQ(FitPageBox(420, 620, 96, 96, 26400, 20400), (PageBox{400, 309}));
    EXPECT_EQ(FitPageBox(420, 320, 96, 96, 0, 26400), (PageBox{0, 0}));

    const RECT paper = PaperRect(RECT{0, 0, 400, 300}, 200, 260);
    EXPECT_TRUE(Same(paper, RECT{100, 20, 300, 280})) << Show(paper);

    struct Bar {
        WORD pagePercent, bandPercent, pageCount;
        LONG right;
    };
    // A right edge of 1 means an empty bar, as the bar starts at 1. That is expected at 100
    // percent and for a job without pages, whatever the band percentage says.
    const Bar bars[] = {{50, 50, 4, 63}, {50, 0, 4, 51}, {100, 50, 4, 1}, {50, 50, 0, 1}};
    for (const Bar& b : bars)
        EXPECT_EQ(ProgressBar(RECT{0, 0, 102, 10}, b.pagePercent, b.bandPercent, b.pageCount).right, b.right);

    EXPECT_EQ(NameCharsThatFit(40, 400, 400), 30);
    EXPECT_EQ(NameCharsThatFit(40, 200, 400), 40);
    // The 30 units of text average 0 per character, so the full length comes back even though
    // there is no room.
    EXPECT_EQ(NameCharsThatFit(40, 30, 0), 40);
}

TEST(PreviewViewLayout, ProgressCountsPagesAndBands)
{
    // Sets only the page count; the other counters keep their zero defaults.
    PreviewProgress progress{4};
    EXPECT_TRUE(progress.SetBandProgress(1, 4));
    EXPECT_EQ(progress.bandPercent, 25);
    progress.CountPageDone();
    EXPECT_EQ(progress.pagePercent, 25);
    EXPECT_EQ(progress.bandPercent, 0);
    EXPECT_FALSE(progress.SetBandProgress(4, 4));
    // No bands counts as a complete page, and likewise no pages counts as a complete job below.
    EXPECT_FALSE(progress.SetBandProgress(0, 0));
    PreviewProgress empty;
    empty.CountPageDone();
    EXPECT_EQ(empty.pagePercent, 100);
}

TEST(PreviewControls, EachToolHasItsHelpTopic)
{
    // Includes one topic outside the 1401 to 1408 run, and three ids for which the lookup must
    // give 0.
    const std::pair<UINT, DWORD> cases[] = {
        {628, 1401}, {884, 1402}, {692, 1403}, {948, 1404}, {314, 1405}, {570, 1406},
        {1323, 1407}, {1579, 1408}, {826, 672}, {1166, 0}, {1856, 0}, {0, 0},
    };
    for (const auto& [control, topic] : cases)
        EXPECT_EQ(HelpIdOf(control), topic) << control;
}

} // namespace
} // namespace qx::preview

/*
 * Checks which planes a primitive reaches and what the recorder is handed there, by drawing
 * through the 16-bit entry points and reading back the fixture's recorded calls. Routing tests
 * draw twice: a scan pass first registers what the page area holds, then the marking pass chooses
 * planes from it. Other tests check that scaling, the N-up shift and the knockout leave the
 * caller's points, clip and draw mode unchanged. The last one follows realized pens and brushes
 * through the cache, where releasing an object keeps it for reuse.
 */
#include "ddi/draw/marking.h"

#include "ddi/draw/draw_fixture.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/win16.h"

namespace ddi::draw::test {
namespace {

// Helpers on top of the draw fixture. Brushes made by Solid have to be released with kDeleteBrush,
// which is also what puts them in the cache.
class Marking : public DrawFixture {
protected:
    DDIBrush Solid(DWORD colour)
    {
        DDIBrush brush;
        const LogBrush logical{kBrushSolidStyle, colour, 0, 0, nullptr};
        RealizeObject(&dc_, kObjectBrush, &logical, &brush);
        return brush;
    }
    // A rectangle through the 16-bit interface, in the scan pass or the marking pass.
    void Rectangle(DWORD colour, SHORT left, SHORT top, bool scan)
    {
        // The same rectangle must be drawn with scan true before it is drawn with scan false, so
        // that the marking pass finds its area registered.
        job_.scanPass = scan ? 1 : 0;
        DDIBrush brush = Solid(colour);
        DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
        KVPOINT corners[2] = {{left, top}, {static_cast<SHORT>(left + 100), static_cast<SHORT>(top + 100)}};
        Output(&dc_, kStyleRectangle, 2, corners, nullptr, &brush, &mode, nullptr, nullptr);
        RealizeObject(&dc_, kDeleteBrush, &brush, nullptr);
    }
    // Black text registered by the scan pass at (0, 0)-(200, 200).
    void BlackTextUnder()
    {
        // Covers the whole (50, 50)-(150, 150) rectangle that the tests draw over it.
        PSIAREA text{0, 0, 200, 200, {1, 0, 0, 0, 1, 0}};
        PSIRegisterObject(page_->pageScan, &text, &dc_, &page_->pageData);
    }
    // Device and white flag of each recorded call, in call order, so comparing two lists also
    // checks which plane was marked first.
    std::vector<std::pair<void*, bool>> Marked() const
    {
        std::vector<std::pair<void*, bool>> marked;
        for (const RecordedCall& call : planes_.calls)
            marked.emplace_back(call.device, call.white);
        return marked;
    }
};

// The expected list holds only the marking pass's calls, so a scan pass that recorded anything
// would fail the case as well. Where a knockout is expected it comes after the colour plane.
TEST_F(Marking, PlaneRoutingTable)
{
    using Marks = std::vector<std::pair<void*, bool>>;
    const struct {
        const char* what;
        DWORD colour;
        bool textUnder;
        bool treatBlack;
        bool black, colourOnly; // expectations: black plane only / colour plane (+ knockout)
        bool knockout;
    } cases[] = {
        {"black rectangle in a black-and-white area", 0x000000, false, true, true, false, false},
        {"red over black text, treat black on", 0x0000FF, true, true, false, true, true},
        {"red over black text, treat black off", 0x0000FF, true, false, false, true, false},
        {"red in an empty area", 0x0000FF, false, true, false, true, false},
    };
    for (const auto& c : cases) {
        // A new page scan for each case; otherwise the black text of one case would still lie
        // under the next.
        PSIDestroy(&dc_, page_->pageScan);
        PSICreate(&dc_, &page_->pageData, &page_->pageScan);
        planes_.calls.clear();
        SetTreatBlack(c.treatBlack);
        if (c.textUnder)
            BlackTextUnder();
        Rectangle(c.colour, 50, 50, true);
        Rectangle(c.colour, 50, 50, false);
        Marks expected;
        if (c.black)
            expected.emplace_back(Black(), false);
        if (c.colourOnly)
            expected.emplace_back(Colour(), false);
        if (c.knockout)
            expected.emplace_back(Black(), true);
        EXPECT_EQ(Marked(), expected) << c.what;
    }
}

TEST_F(Marking, KnockoutIsWhiteAndLeavesTheCallersDrawModeAlone)
{
    SetTreatBlack(true);
    BlackTextUnder();
    Rectangle(0x0000FF, 50, 50, true);
    job_.scanPass = 0;
    DDIBrush brush = Solid(0x0000FF);
    // The background 0x123456 is neither black nor white, so an overwritten value could not go
    // unnoticed.
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, 0x123456, 0);
    KVPOINT corners[2] = {{50, 50}, {150, 150}};
    Output(&dc_, kStyleRectangle, 2, corners, nullptr, &brush, &mode, nullptr, nullptr);
    // Call 0 is the colour plane and call 1 the knockout in the black plane.
    ASSERT_EQ(planes_.calls.size(), 2u);
    // The colour plane sees black lifted to near black; the knockout white text and background.
    EXPECT_EQ(planes_.calls[0].mode.TextColor, 0x010101u);
    EXPECT_EQ(planes_.calls[1].mode.TextColor, kWhite);
    EXPECT_EQ(planes_.calls[1].mode.bkColor, kWhite);
    // The caller's mode still has text 0 and its own background, so both changes were made on
    // copies.
    EXPECT_EQ(mode.TextColor, 0u);
    EXPECT_EQ(mode.bkColor, 0x123456u);
    EXPECT_EQ(corners[1].x, 150);
    RealizeObject(&dc_, kDeleteBrush, &brush, nullptr);
}

TEST_F(Marking, ScanlineAtThreeHundredDotsCoversTwoRowsOfASixHundredDotPlane)
{
    UsePlanes(true, false);
    page_->pageData.xDeviceRes = page_->pageData.yDeviceRes = 600;
    DDIBrush brush = Solid(0);
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    KVPOINT scan[3] = {{0, 40}, {10, 20}, {30, 50}};
    // The first point carries the row, 40, and the second a span from 10 to 20. On the plane the
    // row becomes 80 and 81, so the line is drawn twice to leave no gap, and the span becomes 20
    // to 40.
    Output(&dc_, kStyleScanlines, 3, scan, nullptr, &brush, &mode, nullptr, nullptr);
    ASSERT_EQ(planes_.calls.size(), 2u);
    EXPECT_EQ(planes_.calls[0].points[0].y, 80);
    EXPECT_EQ(planes_.calls[1].points[0].y, 81);
    EXPECT_EQ(planes_.calls[0].points[1].x, 20);
    EXPECT_EQ(planes_.calls[0].points[1].y, 40);
    EXPECT_EQ(scan[0].y, 40);
    RealizeObject(&dc_, kDeleteBrush, &brush, nullptr);
}

TEST_F(Marking, OutputGates)
{
    UsePlanes(true, false);
    DDIBrush white = Solid(kWhite);
    DDIPen pen;
    const LogPen black{kPenSolid, 1, 0, 0};
    RealizeObject(&dc_, kObjectPen, &black, &pen);
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    KVPOINT corners[2] = {{0, 0}, {10, 10}};
    // A white-filled rectangle with a black pen: the fill, then the outline.
    Output(&dc_, kStyleRectangle, 2, corners, &pen, &white, &mode, nullptr, nullptr);
    EXPECT_EQ(planes_.calls.size(), 2u);
    planes_.calls.clear();
    // With this raster operation Output reports success, 1, without marking. A pass counter of 0
    // below does the same, and the one empty check after both covers the two calls.
    mode.Rop2 = 11;
    EXPECT_EQ(Output(&dc_, kStyleRectangle, 2, corners, &pen, &white, &mode, nullptr, nullptr), 1);
    mode.Rop2 = kRop2CopyPen;
    job_.passCounter = 0;
    EXPECT_EQ(Output(&dc_, kStyleRectangle, 2, corners, &pen, &white, &mode, nullptr, nullptr), 1);
    EXPECT_TRUE(planes_.calls.empty());
    RealizeObject(&dc_, kDeleteBrush, &white, nullptr);
    RealizeObject(&dc_, kDeletePen, &pen, nullptr);
}

TEST_F(Marking, NupShiftComesBackUnchanged)
{
    UsePlanes(true, false);
    SetDevmodeField<WORD>(dc_, kLayoutWordAt, kLayoutPagesPerSheet);
    // The cell origin is added to each point: 5 + 1000 = 1005 and 6 + 2000 = 2006. The caller's
    // corners and clip must come back without the shift.
    dc_.xCellOrigin = 1000;
    dc_.yCellOrigin = 2000;
    DDIBrush brush = Solid(0);
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    KVPOINT corners[2] = {{5, 6}, {10, 12}};
    KVRECT clip{0, 0, 50, 50};
    Output(&dc_, kStyleRectangle, 2, corners, nullptr, &brush, &mode, &clip, nullptr);
    ASSERT_EQ(planes_.calls.size(), 1u);
    EXPECT_EQ(planes_.calls[0].points[0].x, 1005);
    EXPECT_EQ(planes_.calls[0].points[0].y, 2006);
    EXPECT_EQ(corners[0].x, 5);
    EXPECT_EQ(clip.right, 50);
    RealizeObject(&dc_, kDeleteBrush, &brush, nullptr);
}

TEST_F(Marking, RealizedObjectsAreCachedAndEvicted)
{
    UsePlanes(true, false);
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    KVPOINT corners[2] = {{0, 0}, {10, 10}};
    // Releasing the red brush moves it, with its engine object, into the cache. The second round
    // takes it out again, so the recorder makes one object, not two.
    for (int round = 0; round < 2; ++round) {
        DDIBrush red = Solid(0x0000FF);
        Output(&dc_, kStyleRectangle, 2, corners, nullptr, &red, &mode, nullptr, nullptr);
        RealizeObject(&dc_, kDeleteBrush, &red, nullptr);
    }
    EXPECT_EQ(planes_.made, 1);
    // Multiples of 0x10 up to 0x320 never equal red's 0x0000FF, so each round adds a new brush.
    // With red that makes 51, one more than the cache holds.
    for (DWORD colour = 1; colour <= 50; ++colour) {
        DDIBrush brush = Solid(colour * 0x10);
        Output(&dc_, kStyleRectangle, 2, corners, nullptr, &brush, &mode, nullptr, nullptr);
        RealizeObject(&dc_, kDeleteBrush, &brush, nullptr);
    }
    EXPECT_EQ(planes_.deleted, 1); // the red brush, oldest of 51
    DDIBrush hatch;
    const LogBrush seven{kBrushHatchedStyle, 0x00FF00, 7, 0, nullptr};
    // Hatch 7 is above 5, so the brush turns solid and sets bit 1. Bit 2 stays clear because green
    // is neither black nor white.
    EXPECT_EQ(RealizeObject(&dc_, kObjectBrush, &seven, &hatch), kBrushRealized | 1u);
    EXPECT_EQ(hatch.style, kBrushSolidStyle);
    DDIPen pen;
    // An inside frame of width 1 is realized as a plain solid pen, and a negative width as a null
    // pen.
    const LogPen frame{kPenInsideFrame, 1, 0, 0};
    RealizeObject(&dc_, kObjectPen, &frame, &pen);
    EXPECT_EQ(pen.pen.style, kPenSolid);
    const LogPen negative{kPenSolid, -1, 0, 0};
    DDIPen nullPen;
    RealizeObject(&dc_, kObjectPen, &negative, &nullPen);
    EXPECT_EQ(nullPen.pen.style, kPenNull);
}

} // namespace
} // namespace ddi::draw::test

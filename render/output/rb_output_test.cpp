// Lines, rectangles and polygons as RBOutput records them.
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "render/output/rb_clip_line.h"
#include "render/output/rb_output.h"
#include "render/rb_exports.h"
#include "render/rpl_playback.h"
#include "render/test/rb_test_support.h"

namespace qx::render::test {
namespace {

using Pixels = std::vector<std::pair<int, int>>;

// The pixels a line drawer plots for a segment, in order.
Pixels Plot(const RELineSegment& line)
{
    // Replays the segment as runs of pixels. Within a run each pixel moves by the step, and after
    // the run the slice moves to the start of the next one. The first and last runs have lengths
    // of their own; those between take theirs from the error term.
    Pixels pixels;
    int x = line.x1, y = line.y1, error = line.initialError;
    const auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            pixels.emplace_back(x, y);
            x += line.stepX;
            y += line.stepY;
        }
        x += line.sliceX;
        y += line.sliceY;
    };
    if (line.firstRun != 0)
        run(line.firstRun);
    for (int k = 0; k < line.runs; ++k) {
        // A negative error gives the short run and raises the error; otherwise the run is one
        // pixel longer and the error is adjusted the other way.
        const int n = error < 0 ? line.runLength : line.runLength + 1;
        error += error < 0 ? line.errorUp : line.errorDown;
        run(n);
    }
    if (line.lastRun != 0)
        run(line.lastRun);
    return pixels;
}

TEST(RBLines, SetupGivesOnePixelPerColumnOfAnXMajorLine)
{
    for (const auto& [x2, y2] : std::vector<std::pair<SHORT, SHORT>>{{10, 0}, {10, 5}, {10, -5}, {7, 3}, {3, 11}, {-9, 4}}) {
        RELineSegment line;
        RESetupLine(0, 0, x2, y2, line, 0);
        const Pixels pixels = Plot(line);
        // The end point is not plotted, so a line from (0,0) to (10,5) has 10 pixels and not 11.
        const int major = std::max(std::abs(x2), std::abs(y2));
        ASSERT_EQ(pixels.size(), static_cast<size_t>(major)) << x2 << "," << y2;
        for (size_t i = 1; i < pixels.size(); ++i) {
            // Neighbouring pixels may differ by at most one in x and y, so a gap between two runs
            // would fail here.
            EXPECT_LE(std::abs(pixels[i].first - pixels[i - 1].first), 1);
            EXPECT_LE(std::abs(pixels[i].second - pixels[i - 1].second), 1);
        }
    }
}

TEST(RBLines, BandPiecesHoldExactlyThePixelsOfTheWholeLine)
{
    for (const auto& [x2, y2] : std::vector<std::pair<SHORT, SHORT>>{{40, 290}, {290, 40}, {300, 299}, {5, 250}}) {
        RELineSegment whole;
        RESetupLine(3, 1, x2, y2, whole, 0);
        const Pixels expected = Plot(whole);
        Pixels pieces;
        RELineSegment rest = whole;
        int count = 0;
        for (WORD band = 0; band < 4; ++band) {
            RELineSegment piece;
            // Each call takes the part inside the band's rows out of the rest and tells whether
            // more is left, so the bands must be asked from the top down.
            const int more = RBSplitLineAtBand(static_cast<WORD>(band * 100), static_cast<WORD>(band * 100 + 99), rest,
                                               piece);
            const Pixels part = Plot(piece);
            for (const auto& p : part)
                EXPECT_EQ(p.second / 100, band) << "pixel in its band";
            pieces.insert(pieces.end(), part.begin(), part.end());
            ++count;
            if (!more)
                break;
        }
        // Joining the pieces in band order must give the same pixels in the same order, which
        // shows that a split keeps the error term of the whole line.
        EXPECT_EQ(pieces, expected) << x2 << "," << y2;
        // A line down to y 290 needs 290 / 100 + 1 = 3 pieces, one down to y 40 just one.
        EXPECT_EQ(count, y2 / 100 + 1);
    }
}

TEST(RBLines, ClippingFollowsTheDirection)
{
    const KVRECT clip{0, 0, 100, 100};
    SHORT x0 = -50, y0 = 10, x1 = 50, y1 = 10;
    // RBClipLine changes the end points in place and returns 0 when some part of the line remains.
    EXPECT_EQ(RBClipLine(x0, y0, x1, y1, clip), 0);
    EXPECT_EQ(x0, 0);
    x0 = 10, y0 = 10, x1 = 200, y1 = 10;
    EXPECT_EQ(RBClipLine(x0, y0, x1, y1, clip), 0);
    EXPECT_EQ(x1, 100) << "the end point is not drawn";
    x0 = 10, y0 = 150, x1 = 20, y1 = 160;
    EXPECT_NE(RBClipLine(x0, y0, x1, y1, clip), 0);
}

// Supplies a job, a recorded page, a drawing mode, a pen and a solid brush. The page outlives the
// single calls, so several Output calls in one test add to the same bands.
class OutputTest : public testing::Test {
protected:
    OutputTest() { mode_.Rop2 = 13, mode_.bkMode = 2, mode_.bkColor = 0xFFFFFF; }

    WORD Output(WORD style, std::vector<KVPOINT> points, bool withPen, bool withBrush, const KVRECT* clip = nullptr)
    {
        return RBOutput(&page_.handle, &job_.dc, style, static_cast<WORD>(points.size()), points.data(),
                        withPen ? &pen_ : nullptr, withBrush ? &brush_ : nullptr, &mode_, clip, nullptr, nullptr,
                        nullptr);
    }
    // Closes the page before reading its ops, so a test makes all its Output calls first.
    Bytes Ops(WORD band)
    {
        page_.Close();
        return BandOps(page_.list, band);
    }

    RenderJob job_;
    RecordedPage page_{job_, Page(3, 100, 100, 400)};
    DRAWMODE mode_{};
    RBPhysPen pen_{{0, {}, 0x0000FF}, {}};
    RBPhysBrush brush_{{{}, {kBrushSolid, 0x00FF00, 0, {}}}, 0, 0, nullptr};
};

TEST_F(OutputTest, RectangleWithBrushAndPenIsAFillAndItsOutline)
{
    EXPECT_EQ(Output(6, {{10, 10}, {20, 20}}, true, true), 1);
    const Bytes ops = Ops(0);
    // Colours, the green plain brush with ROP3 0xF0, a 10 × 10 fill at (10, 10)...
    const Bytes fill = {21, 0xF0, 16, 0x00, 0xFF, 0x00, 0xFF, 1, 10, 3, 10, 64, 10, 10};
    EXPECT_NE(std::search(ops.begin(), ops.end(), fill.begin(), fill.end()), ops.end());
    // ... then the outline through (19, 10), (19, 19), (10, 19) in plain line ops.
    const Bytes outline = {34, 0, 9, 34, 9, 0, 34, 0, static_cast<BYTE>(-9), 34, static_cast<BYTE>(-9), 0};
    EXPECT_NE(std::search(ops.begin(), ops.end(), outline.begin(), outline.end()), ops.end());
}

TEST_F(OutputTest, AxisAlignedPolygonIsDrawnAsARectangle)
{
    EXPECT_EQ(Output(20, {{10, 10}, {20, 10}, {20, 30}, {10, 30}, {10, 10}}, false, true), 1);
    const Bytes ops = Ops(0);
    // The fill op holds the height 20 and then the width 10.
    const Bytes fill = {64, 20, 10};
    EXPECT_NE(std::search(ops.begin(), ops.end(), fill.begin(), fill.end()), ops.end());
    const Bytes codes = OpCodes(ops);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), BYTE{50}), 0) << "no scan conversion";
}

TEST_F(OutputTest, PolygonSpansShareABatchPerBand)
{
    // The triangle covers rows 10 to 149 and so reaches into bands 0 and 1. Op 50 opens a
    // scan-line batch; a second one in a band would mean that the batch was broken off between
    // rows.
    EXPECT_EQ(Output(22, {{10, 10}, {60, 10}, {35, 150}}, false, true), 1);
    page_.Close();
    for (WORD band : {0, 1}) {
        const Bytes codes = OpCodes(BandOps(page_.list, band));
        EXPECT_EQ(std::count(codes.begin(), codes.end(), BYTE{50}), 1) << band;
    }
}

TEST_F(OutputTest, WindingSpanRunsOnThroughAVertexInsideTheFill)
{
    // A W whose middle peak (6, 3) lies inside the fill: under non-zero winding its row is
    // one span; even-odd filling cuts it at the peak.
    const std::vector<KVPOINT> w = {{0, 0}, {3, 10}, {6, 3}, {9, 10}, {12, 0}};
    EXPECT_EQ(Output(20, w, false, true), 1);
    EXPECT_EQ(Output(22, w, false, true), 1);
    const Bytes ops = Ops(0);
    const auto span = [](BYTE y, BYTE x, BYTE end) { return Bytes{y, 0, x, 0, end, 0}; };
    // The batch holds 14 spans: one on each of rows 0 to 3 and two on each of rows 4 to 8. On row
    // 9 the edges of both legs meet, at x 3 and at x 9, so those spans are empty and not recorded.
    Bytes winding = {50, 14, 0};
    for (const Bytes& s : {span(0, 0, 12), span(1, 0, 12), span(2, 1, 11), span(3, 1, 11), span(4, 1, 6),
                           span(4, 6, 11), span(5, 2, 5), span(5, 7, 11), span(6, 2, 5), span(6, 7, 10),
                           span(7, 2, 4), span(7, 8, 10), span(8, 2, 4), span(8, 8, 10)})
        winding.insert(winding.end(), s.begin(), s.end());
    const auto batch = std::search(ops.begin(), ops.end(), winding.begin(), winding.end());
    ASSERT_NE(batch, ops.end());
    const Bytes cut = {3, 0, 1, 0, 6, 0, 3, 0, 6, 0, 11, 0};
    // The search starts behind the winding batch, so a match must come from the second, even-odd
    // call.
    EXPECT_NE(std::search(batch + static_cast<long>(winding.size()), ops.end(), cut.begin(), cut.end()), ops.end());
}

TEST_F(OutputTest, StylesThatAreNotDrawn)
{
    const KVRECT clip{100, 0, 200, 300};
    // The points mean row 5 from x 10 to 50, which ends before the clip begins at 100. Nothing is
    // drawn, yet the call counts as done.
    EXPECT_EQ(Output(4, {{0, 5}, {10, 50}}, false, true, &clip), 1) << "a span left of the clip";
    EXPECT_EQ(Output(81, {}, false, false), 1);
    // No case handles style 7, so it gets the refused code.
    EXPECT_EQ(Output(7, {{0, 0}}, false, false), 0xFFFF);
    EXPECT_TRUE(Ops(0).empty()) << "nothing recorded";
}

TEST_F(OutputTest, TooManyChainsFailTheFill)
{
    std::vector<KVPOINT> zigzag;
    // Each of the 1100 teeth goes down once and up once, the last one by the closing line. That
    // makes 2200 chains, above the limit of 2184.
    for (int i = 0; i < 1100; ++i) {
        zigzag.push_back({static_cast<SHORT>(i * 2), 10});
        zigzag.push_back({static_cast<SHORT>(i * 2 + 1), 60});
    }
    EXPECT_EQ(Output(20, zigzag, false, true), 0xFFFF);
}

TEST_F(OutputTest, ThickLinesAreDrawnTwiceFromTheSameStylePosition)
{
    job_.dc.dwFlags |= kDCFlagThickenLine;
    pen_.pen.style = 1;
    EXPECT_EQ(Output(18, {{0, 0}, {10, 2}}, true, false), 1);
    const Bytes ops = Ops(0);
    const Bytes codes = OpCodes(ops);
    // The styled line gives one op 36 for each pass, so two passes leave two.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), BYTE{36}), 2);
    const Bytes style = {26, 0, 0};
    EXPECT_EQ(std::search(ops.begin(), ops.end(), style.begin(), style.end()) != ops.end(), true);
}

TEST(RBOutputRotated, PolylinePointsAreTurnedAndLeftAsGiven)
{
    RenderJob job;
    PAGESTUFFtag description = Page(3, 100, 100, 300);
    description.bRotated = 1;
    // std::swap needs two references of one type, so the signed sWidth is viewed as a WORD.
    std::swap(description.wRows, reinterpret_cast<WORD&>(description.sWidth));
    RecordedPage page(job, description);
    DRAWMODE mode{};
    mode.Rop2 = 13;
    RBPhysPen pen{{0, {}, 0}, {}};
    KVPOINT points[2] = {{5, 7}, {5, 9}};
    EXPECT_EQ(RBOutput(&page.handle, &job.dc, 18, 2, points, &pen, nullptr, &mode, nullptr, nullptr, nullptr, nullptr), 1);
    // The caller's array must come back unchanged, because the turn works on a copy.
    EXPECT_EQ(points[0].x, 5);
    EXPECT_EQ(points[0].y, 7);
    page.Close();
    // (5, 7) is recorded at (292, 5): page height 300 − 7 − 1.
    const Bytes ops = BandOps(page.list, 0);
    // The column 292 is stored low byte first as 0x24, 0x01. The second point turns into (290,5),
    // hence a line of -2 columns on the same row.
    const Bytes move = {1, 5, 2, 0x24, 0x01, 34, 0, static_cast<BYTE>(-2)};
    EXPECT_NE(std::search(ops.begin(), ops.end(), move.begin(), move.end()), ops.end());
}

TEST(RBPixelTest, AMagnifiedPixelIsOneLinePerRow)
{
    RenderJob job;
    RecordedPage page(job, Page(3, 100, 100, 400));
    DRAWMODE mode{};
    mode.Rop2 = 13;
    mode.bkMode = 1;
    mode.bkColor = 0xFFFFFF;
    EXPECT_EQ(RBPixel(&page.handle, &job.dc, 3, 4, 0, &mode, 2, 2), 1u);
    // Column 500 at width 2 starts at x 1000, so this call adds nothing to the ops checked below.
    EXPECT_EQ(RBPixel(&page.handle, &job.dc, 500, 4, 0, &mode, 2, 2), 1u) << "outside the page";
    page.Close();
    // The first line ends at row 8, column 8. The moves of 1 row and -2 columns then lead to the
    // start of the second line, at row 9, column 6.
    EXPECT_EQ(BandOps(page.list, 0), (Bytes{21, 0xF0, 1, 8, 3, 6, 34, 0, 2, 1, 1, 3, static_cast<BYTE>(-2), 34, 0, 2, 20}));
}

// Uses the same pixel and size as the unrotated test. After the first column the position is row
// 8, column 291, so moves of -2 rows and -1 column lead to the top of the second.
TEST(RBPixelTest, OnARotatedPageEachRowIsAColumn)
{
    RenderJob job;
    PAGESTUFFtag description = Page(3, 100, 100, 300);
    description.bRotated = 1;
    RecordedPage page(job, description);
    DRAWMODE mode{};
    mode.Rop2 = 13;
    mode.bkMode = 1;
    mode.bkColor = 0xFFFFFF;
    EXPECT_EQ(RBPixel(&page.handle, &job.dc, 3, 4, 0, &mode, 2, 2), 1u);
    page.Close();
    // Rows 8 and 9 become columns 291 and 290, each from page row 6 to 8.
    EXPECT_EQ(BandOps(page.list, 0),
              (Bytes{21, 0xF0, 1, 6, 2, 0x23, 0x01, 34, 2, 0, 1, static_cast<BYTE>(-2), 3, static_cast<BYTE>(-1), 34, 2, 0, 20}));
}

} // namespace
} // namespace qx::render::test

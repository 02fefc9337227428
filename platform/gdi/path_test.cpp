// Paths: batch enumeration, bounds, Bézier flattening and clipped-line runs.
#include "platform/gdi/clip.h"
#include "platform/gdi/gdi_test_util.h"
#include "platform/gdi/path.h"
#include "platform/gdi/surface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qx::gdi {
namespace {

// Checks paths through the PATHOBJ functions as well as the class itself, with coordinates given
// in pixels and turned into 28.4 units by P, so that 0.5 becomes 8. Batches and ClipLines run a
// whole enumeration and copy each result, because the data they are handed belongs to the path or
// is overwritten by the next call. Flattening is measured against a curve evaluated in floating
// point, and visible runs are compared with pixel indices worked out by hand.
POINTFIX P(double x, double y)
{
    return {static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))};
}

struct Batch {
    FLONG flags;
    std::vector<POINTFIX> points;
};

std::vector<Batch> Batches(Path& path)
{
    std::vector<Batch> batches;
    PATHOBJ_vEnumStart(&path);
    PATHDATA data;
    BOOL more = TRUE;
    // The last batch arrives together with FALSE, so the result ends the loop only after the data
    // is stored. An empty path gives a count of 0 and adds nothing.
    while (more) {
        more = PATHOBJ_bEnum(&path, &data);
        if (data.count > 0)
            batches.push_back({data.flags, {data.pptfx, data.pptfx + data.count}});
    }
    return batches;
}

TEST(PathEnumeration, FiguresComeAsBatchesOfLinesAndCurves)
{
    Path path;
    path.MoveTo(P(0, 0));
    path.LineTo(P(10, 0));
    path.LineTo(P(10, 10));
    path.BezierTo(P(5, 20), P(0, 20), P(0, 10));
    path.CloseFigure();
    path.MoveTo(P(50, 50));
    path.BezierTo(P(60, 40), P(70, 60), P(80, 50));

    EXPECT_EQ(path.fl, PO_BEZIERS);
    // Two lines and two curves; the line implied by closing the first figure is not counted.
    EXPECT_EQ(path.cCurves, 4u);
    const std::vector<Batch> batches = Batches(path);
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_EQ(batches[0].flags, PD_BEGINSUBPATH);
    EXPECT_EQ(batches[0].points, (std::vector<POINTFIX>{P(0, 0), P(10, 0), P(10, 10)}));
    EXPECT_EQ(batches[1].flags, PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE);
    EXPECT_EQ(batches[1].points.size(), 3u);
    // A figure opening with a curve has its start point alone first.
    EXPECT_EQ(batches[2].flags, PD_BEGINSUBPATH);
    EXPECT_EQ(batches[2].points, (std::vector<POINTFIX>{P(50, 50)}));
    EXPECT_EQ(batches[3].flags, PD_BEZIERS | PD_ENDSUBPATH);

    RECTFX bounds;
    PATHOBJ_vGetBounds(&path, &bounds);
    EXPECT_EQ(bounds.xLeft, 0);
    EXPECT_EQ(bounds.yTop, 0);
    EXPECT_EQ(bounds.xRight, 80 * 16);
    // Control points count.
    EXPECT_EQ(bounds.yBottom, 60 * 16);
}

TEST(PathEnumeration, EmptyPathEndsAtOnce)
{
    Path path;
    PATHDATA data{};
    PATHOBJ_vEnumStart(&path);
    EXPECT_FALSE(PATHOBJ_bEnum(&path, &data));
    EXPECT_EQ(data.count, 0u);
    // A plain PATHOBJ that is not the base of a Path is refused rather than cast.
    PATHOBJ foreign{};
    EXPECT_FALSE(PATHOBJ_bEnum(&foreign, &data));
}

struct Cubic {
    POINTFIX p[4];
    POINTFIX At(double t) const
    {
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        // The weights are the cubic Bernstein polynomials, which add up to 1. The cast drops the
        // fraction, so each coordinate is less than one unit off the curve.
        return {static_cast<FIX>(a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x),
                static_cast<FIX>(a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y)};
    }
};

double DistanceToPolyline(POINTFIX q, const std::vector<POINTFIX>& line)
{
    double best = 1e300;
    for (size_t i = 1; i < line.size(); ++i) {
        const double ax = line[i - 1].x, ay = line[i - 1].y, dx = line[i].x - ax, dy = line[i].y - ay;
        const double length = dx * dx + dy * dy;
        // The nearest point is the projection of q, held to the segment's ends. For (12, 0) and
        // the segment from (0, 0) to (10, 0), t is 1.2, becomes 1 and gives a distance of 2. A
        // segment of no length takes t = 0, which avoids dividing by zero.
        const double t = length > 0 ? std::clamp(((q.x - ax) * dx + (q.y - ay) * dy) / length, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(q.x - (ax + t * dx), q.y - (ay + t * dy)));
    }
    return best;
}

TEST(BezierFlattening, LinesStayWithinToleranceOfTheCurve)
{
    const Cubic curves[] = {
        {{P(0, 0), P(100, 0), P(100, 100), P(200, 100)}},
        {{P(0, 0), P(300, 300), P(-100, 300), P(200, 0)}},  // a loop
        {{P(5, 5), P(5, 5), P(5, 5), P(5, 5)}},             // a point
        {{P(0, 0), P(10, 10), P(20, 20), P(30, 30)}},       // a straight line
        {{P(0, 0), P(4000, -9000), P(-3000, 9000), P(9000, 100)}},
    };
    // Rounding the points to 28.4 adds half a unit.
    constexpr double allowed = kFlattenTolerance + 1;
    for (const Cubic& curve : curves) {
        // FlattenBezier leaves out the curve's first point, so it is put in here to give the first
        // line its start.
        std::vector<POINTFIX> line{curve.p[0]};
        FlattenBezier(curve.p[0], curve.p[1], curve.p[2], curve.p[3], line);
        EXPECT_EQ(line.back(), curve.p[3]);
        for (int i = 0; i <= 2000; ++i)
            ASSERT_LE(DistanceToPolyline(curve.At(i / 2000.0), line), allowed) << "t=" << i / 2000.0;
        // The check above finds curve parts that no line follows. This one goes the other way and
        // finds line ends that stray from the curve, using samples dense enough to stand for it.
        std::vector<POINTFIX> samples;
        for (int i = 0; i <= 20000; ++i)
            samples.push_back(curve.At(i / 20000.0));
        for (const POINTFIX& point : line)
            ASSERT_LE(DistanceToPolyline(point, samples), allowed);
    }
}

TEST(BezierFlattening, FlattenedPathKeepsFiguresAndLosesCurves)
{
    Path path;
    path.MoveTo(P(0, 0));
    path.BezierTo(P(0, 50), P(50, 50), P(50, 0));
    path.CloseFigure();
    auto flat = path.Flattened();
    EXPECT_EQ(flat->fl, 0u);
    ASSERT_EQ(flat->Figures().size(), 1u);
    EXPECT_TRUE(flat->Figures()[0].closed);
    EXPECT_GT(flat->cCurves, 8u);
    EXPECT_EQ(flat->Figures()[0].points.back(), P(50, 0));
}

struct RunCase {
    const char* name;
    POINTFIX a;
    POINTFIX b;
    std::vector<RECTL> clip;
    std::vector<RUN> runs;
    LONG pixels;
};

TEST(ClipLineRuns, VisiblePixelsOfALine)
{
    // Runs count pixels from the line's start, not from the left. Leftwards from x = 10, pixel i
    // lies at 10 - i, so x = 3 to 5 is the run 5 to 7. In the steep case y is the longer axis and
    // x is y / 4 rounded, which is 1 for pixels 2 to 5.
    const RunCase cases[] = {
        {"inside", P(0, 0), P(10, 0), {{0, 0, 100, 100}}, {{0, 9}}, 10},
        {"cut at both ends", P(0, 0), P(10, 0), {{3, 0, 6, 1}}, {{3, 5}}, 10},
        {"two pieces", P(0, 0), P(10, 0), {{0, 0, 2, 1}, {5, 0, 7, 1}}, {{0, 1}, {5, 6}}, 10},
        {"touching pieces join", P(0, 0), P(10, 0), {{0, 0, 2, 1}, {2, 0, 4, 1}}, {{0, 3}}, 10},
        {"leftwards", P(10, 0), P(0, 0), {{3, 0, 6, 1}}, {{5, 7}}, 10},
        {"diagonal", P(0, 0), P(8, 8), {{2, 2, 4, 4}}, {{2, 3}}, 8},
        {"steep", P(0, 0), P(2, 8), {{1, 0, 2, 100}}, {{2, 5}}, 8},
        {"upwards", P(0, 8), P(0, 0), {{0, 0, 1, 3}}, {{6, 7}}, 8},
        {"outside", P(0, 0), P(10, 0), {{0, 5, 10, 10}}, {}, 10},
        {"a point", P(3, 3), P(3, 3), {{0, 0, 10, 10}}, {}, 0},
        {"half pixels round to the pixel", P(0.5, 0), P(4.25, 0), {{0, 0, 100, 1}}, {{0, 2}}, 3},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at -1 shows that the count is written even for a point, where 0 is expected.
        LONG pixels = -1;
        EXPECT_EQ(VisibleRuns(c.a, c.b, c.clip, pixels), c.runs);
        EXPECT_EQ(pixels, c.pixels);
    }
}

struct Record {
    POINTFIX a, b;
    LONG style;
    std::vector<RUN> runs;
    bool more;
};

std::vector<Record> ClipLines(Path& path, CLIPOBJ* clip, SURFOBJ* surface, ULONG room)
{
    std::vector<Record> records;
    // Whole 64-bit words keep the CLIPLINE aligned; a room of 112 bytes takes 14 of them.
    std::vector<uint64_t> area((room + 7) / 8);
    auto* line = reinterpret_cast<CLIPLINE*>(area.data());
    LINEATTRS attrs{};
    attrs.elStyleState.l = 100;
    PATHOBJ_vEnumStartClipLines(&path, clip, surface, &attrs);
    BOOL more = TRUE;
    while (more) {
        more = PATHOBJ_bEnumClipLines(&path, room, line);
        // The runs are reached by offset because arun is declared with one element while c may be
        // larger.
        const RUN* runs = reinterpret_cast<const RUN*>(reinterpret_cast<BYTE*>(line) + offsetof(CLIPLINE, arun));
        records.push_back({line->ptfxA, line->ptfxB, line->lStyleState, {runs, runs + line->c}, more == TRUE});
    }
    return records;
}

TEST(ClipLineEnumeration, OneRecordPerLineWithItsRuns)
{
    Path path;
    path.MoveTo(P(0, 0));
    path.LineTo(P(20, 0));
    path.LineTo(P(20, 10));
    path.CloseFigure();
    auto clip = Clip::Region({{0, 0, 5, 20}, {15, 0, 30, 20}});
    auto surface = Surface::Create({{18, 18}, 4, BMF_1BPP, true}, nullptr);

    // 112 bytes leave room for (112 - 24) / 8 = 11 runs, so no line here has to be split.
    const std::vector<Record> records = ClipLines(path, clip.get(), surface.get(), 112);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].a, P(0, 0));
    EXPECT_EQ(records[0].b, P(20, 0));
    EXPECT_EQ(records[0].runs, (std::vector<RUN>{{0, 4}, {15, 17}}));
    EXPECT_EQ(records[0].style, 100);
    // The surface ends at x = 18: the vertical line at x = 20 is not visible.
    EXPECT_TRUE(records[1].runs.empty());
    // The style state moves on by the pixels of the lines before, visible or not: 100 + 20 here,
    // then 10 more for the vertical line.
    EXPECT_EQ(records[1].style, 120);
    // The closing line goes back to the start.
    EXPECT_EQ(records[2].a, P(20, 10));
    EXPECT_EQ(records[2].b, P(0, 0));
    EXPECT_EQ(records[2].style, 130);
    EXPECT_TRUE(records[0].more && records[1].more);
    EXPECT_FALSE(records[2].more);
}

TEST(ClipLineEnumeration, RunsThatDoNotFitContinueTheLine)
{
    Path path;
    path.MoveTo(P(0, 0));
    path.LineTo(P(40, 0));
    std::vector<RECTL> dots;
    for (LONG x = 0; x < 40; x += 4)
        dots.push_back({x, 0, x + 1, 1});
    auto clip = Clip::Region(dots);

    // The room is 48 bytes, so a record holds (48 - 24) / 8 = 3 runs. The ten separate dots come
    // as 3, 3, 3 and 1, with the same end points repeated in each record.
    const std::vector<Record> records = ClipLines(path, clip.get(), nullptr, sizeof(CLIPLINE) + 2 * sizeof(RUN));
    ASSERT_EQ(records.size(), 4u);
    size_t runs = 0;
    for (const Record& record : records) {
        EXPECT_EQ(record.a, P(0, 0));
        EXPECT_EQ(record.b, P(40, 0));
        runs += record.runs.size();
    }
    EXPECT_EQ(records[0].runs.size(), 3u);
    EXPECT_EQ(runs, dots.size());
    EXPECT_FALSE(records.back().more);
}

TEST(ClipLineEnumeration, CurvesAreClippedAsTheirLines)
{
    Path path;
    path.MoveTo(P(0, 0));
    path.BezierTo(P(0, 40), P(40, 40), P(40, 0));
    const std::vector<Record> records = ClipLines(path, nullptr, nullptr, 112);
    // The figure is open, so no closing line adds a record beyond the flattened lines.
    EXPECT_EQ(records.size(), path.Flattened()->cCurves);
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_EQ(records[i].a, records[i - 1].b);
}

TEST(ClipLineEnumeration, EmptyPathGivesOneEmptyRecord)
{
    Path path;
    const std::vector<Record> records = ClipLines(path, nullptr, nullptr, 32);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].runs.empty());
    EXPECT_FALSE(records[0].more);
    CLIPLINE line;
    // 24 bytes hold the fixed fields but not one run, which is less than the 32 that a call needs.
    EXPECT_FALSE(PATHOBJ_bEnumClipLines(&path, 24, &line));
}

} // namespace
} // namespace qx::gdi

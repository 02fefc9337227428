// Flattening of cubic Bézier curves by subdivision.
#include "platform/gdi/path.h"

#include <algorithm>
#include <cmath>

namespace qx::gdi {
namespace {

struct Point {
    double x;
    double y;
};

Point Mid(Point a, Point b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

double DistanceToSegment(Point p, Point a, Point b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The curve lies in the hull of its control points; when both inner ones are close to
// the chord, so is the whole curve.
bool IsFlat(const Point (&c)[4])
{
    constexpr double tolerance = kFlattenTolerance;
    return DistanceToSegment(c[1], c[0], c[3]) <= tolerance && DistanceToSegment(c[2], c[0], c[3]) <= tolerance;
}

POINTFIX Rounded(Point p)
{
    return {static_cast<FIX>(std::lround(p.x)), static_cast<FIX>(std::lround(p.y))};
}

// Depth 16 splits a curve into at most 65536 lines, more than any page needs.
void Subdivide(const Point (&c)[4], int depth, std::vector<POINTFIX>& out)
{
    if (depth == 16 || IsFlat(c)) {
        out.push_back(Rounded(c[3]));
        return;
    }
    const Point p01 = Mid(c[0], c[1]), p12 = Mid(c[1], c[2]), p23 = Mid(c[2], c[3]);
    const Point p012 = Mid(p01, p12), p123 = Mid(p12, p23);
    const Point middle = Mid(p012, p123);
    const Point left[4] = {c[0], p01, p012, middle};
    const Point right[4] = {middle, p123, p23, c[3]};
    Subdivide(left, depth + 1, out);
    Subdivide(right, depth + 1, out);
}

Point ToPoint(POINTFIX p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

} // namespace

void FlattenBezier(POINTFIX p0, POINTFIX p1, POINTFIX p2, POINTFIX p3, std::vector<POINTFIX>& out)
{
    const Point curve[4] = {ToPoint(p0), ToPoint(p1), ToPoint(p2), ToPoint(p3)};
    Subdivide(curve, 0, out);
}

} // namespace qx::gdi

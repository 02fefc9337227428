/*
 * Evaluates a curve through anchor points at one x. Both public functions first insist on two
 * anchors, then answer from the end anchors outside the range, and only then look for a segment.
 * The cubic works out the tangents of the whole list on every call, and needs strictly increasing
 * x because each secant divides by the gap.
 */
#include "tools/htgen/curve_rules.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace qx::htgen {
namespace {

// The segment [i, i + 1] that holds x, for x inside the anchors' range.
size_t SegmentOf(std::span<const Anchor> anchors, double x)
{
    // Stops at the last segment's start, so i + 1 is always valid. For anchors at 0, 10 and 20, x
    // = 10 already belongs to the second segment.
    size_t i = 0;
    while (i + 2 < anchors.size() && x >= anchors[i + 1].x)
        ++i;
    return i;
}

double Slope(const Anchor& a, const Anchor& b)
{
    return (b.y - a.y) / (b.x - a.x);
}

// Fritsch-Carlson tangents: the mean of the neighbouring secants, zero at a turning point,
// limited so that the cubic stays monotone on every segment.
std::vector<double> Tangents(std::span<const Anchor> anchors)
{
    const size_t n = anchors.size();
    std::vector<double> secant(n - 1);
    for (size_t i = 0; i + 1 < n; ++i)
        secant[i] = Slope(anchors[i], anchors[i + 1]);
    std::vector<double> tangent(n);
    tangent[0] = secant[0];
    tangent[n - 1] = secant[n - 2];
    for (size_t i = 1; i + 1 < n; ++i)
        tangent[i] = (secant[i - 1] * secant[i] <= 0.0) ? 0.0 : (secant[i - 1] + secant[i]) / 2.0;
    for (size_t i = 0; i + 1 < n; ++i) {
        // A flat segment needs level ends, and skipping it avoids dividing by zero.
        if (secant[i] == 0.0) {
            tangent[i] = tangent[i + 1] = 0.0;
            continue;
        }
        const double a = tangent[i] / secant[i];
        const double b = tangent[i + 1] / secant[i];
        const double length = std::hypot(a, b);
        // For secant 1, tangents 4 and 3 have length 5 and shrink to 2.4 and 1.8. Scaling only
        // shrinks, so segments already handled stay within the limit.
        if (length > 3.0) {
            tangent[i] = 3.0 * a / length * secant[i];
            tangent[i + 1] = 3.0 * b / length * secant[i];
        }
    }
    return tangent;
}

void RequireAnchors(std::span<const Anchor> anchors)
{
    if (anchors.size() < 2)
        throw std::invalid_argument("a curve needs two anchors");
}

} // namespace

double PiecewiseLinear(std::span<const Anchor> anchors, double x)
{
    RequireAnchors(anchors);
    if (x <= anchors.front().x)
        return anchors.front().y;
    if (x >= anchors.back().x)
        return anchors.back().y;
    const size_t i = SegmentOf(anchors, x);
    return anchors[i].y + Slope(anchors[i], anchors[i + 1]) * (x - anchors[i].x);
}

double MonotoneCubic(std::span<const Anchor> anchors, double x)
{
    RequireAnchors(anchors);
    if (x <= anchors.front().x)
        return anchors.front().y;
    if (x >= anchors.back().x)
        return anchors.back().y;
    const std::vector<double> tangent = Tangents(anchors);
    const size_t i = SegmentOf(anchors, x);
    const double h = anchors[i + 1].x - anchors[i].x;
    const double t = (x - anchors[i].x) / h;
    const double t2 = t * t;
    const double t3 = t2 * t;
    // Tangents are slopes per unit of x, hence the factor h. Halfway along, the weights are 1/2,
    // h/8, 1/2 and -h/8.
    return (2 * t3 - 3 * t2 + 1) * anchors[i].y + (t3 - 2 * t2 + t) * h * tangent[i] +
           (-2 * t3 + 3 * t2) * anchors[i + 1].y + (t3 - t2) * h * tangent[i + 1];
}

} // namespace qx::htgen

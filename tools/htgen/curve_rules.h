#pragma once
// Shapes the tables are drawn with: straight segments between anchor points and smooth
// monotone curves through anchor points.
#include <span>

namespace qx::htgen {

struct Anchor {
    double x;
    double y;
};

// Straight segments between anchors sorted by x; flat beyond the first and last.
double PiecewiseLinear(std::span<const Anchor> anchors, double x);

// A monotone cubic through anchors sorted by x (Fritsch-Carlson slopes): it passes
// through every anchor and never overshoots between them.
double MonotoneCubic(std::span<const Anchor> anchors, double x);

} // namespace qx::htgen

// Scan conversion of a flattened path into rectangles.
#include "platform/host/path_region.h"

#include <algorithm>
#include <cmath>

namespace qx::host {
namespace {

// One side of a figure in 28.4 units, kept as doubles so crossings are not rounded. direction is 1
// when y grows from the first point to the second, else -1.
struct Edge {
    double x0, y0, x1, y1;
    int direction;
};

struct Crossing {
    double x;
    int direction;
};

std::vector<Edge> Edges(const gdi::Path& flat)
{
    std::vector<Edge> edges;
    for (const gdi::Figure& figure : flat.Figures()) {
        const auto& points = figure.points;
        for (size_t i = 0; i < points.size(); ++i) {
            const POINTFIX& a = points[i];
            // The modulo joins the last point to the first, which closes the figure.
            const POINTFIX& b = points[(i + 1) % points.size()];
            // Horizontal sides are left out: they cross no row of centres, and RowSpans divides by
            // the difference in y.
            if (a.y != b.y)
                edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y), b.y > a.y ? 1 : -1});
        }
    }
    return edges;
}

// Spans [left, right) of pixel columns on the row whose centres are at y (28.4).
std::vector<std::pair<LONG, LONG>> RowSpans(const std::vector<Edge>& edges, double y, bool winding)
{
    std::vector<Crossing> crossings;
    for (const Edge& e : edges) {
        // The lower y is included and the upper one is not, so a vertex shared by two sides going
        // the same way counts once instead of twice.
        if (y >= std::min(e.y0, e.y1) && y < std::max(e.y0, e.y1))
            crossings.push_back({e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.direction});
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    std::vector<std::pair<LONG, LONG>> spans;
    int inside = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        // For directions 1, 1, -1, -1 the winding sum runs 1, 2, 1 and fills all three gaps; the
        // alternate rule gives 1, 0, 1 and leaves the middle one empty.
        inside = winding ? inside + crossings[i].direction : inside ^ 1;
        if (inside == 0)
            continue;
        // Columns whose centre (16 * column + 8) lies in [x, next x).
        const auto left = static_cast<LONG>(std::ceil((crossings[i].x - 8) / 16));
        // Crossings at 8 and 24 give columns [0, 1): a centre exactly on the left crossing is in,
        // one on the right crossing is out.
        const auto right = static_cast<LONG>(std::ceil((crossings[i + 1].x - 8) / 16));
        if (left < right) {
            // Neighbouring gaps can both be inside under the winding rule; joining them turns [0,
            // 3) and [3, 5) into [0, 5).
            if (!spans.empty() && spans.back().second >= left)
                spans.back().second = std::max(spans.back().second, right);
            else
                spans.push_back({left, right});
        }
    }
    return spans;
}

} // namespace

std::vector<RECTL> PathRegion(const gdi::Path& flat, FLONG options, const RECTL& limit)
{
    const std::vector<Edge> edges = Edges(flat);
    const RECTFX bounds = flat.Bounds();
    // A path starting at y = 40 begins at row 2, whose centre is 16 * 2 + 8 = 40. Rows beyond the
    // path simply yield no spans.
    const LONG top = std::max(limit.top, static_cast<LONG>(std::floor(bounds.yTop / 16.0)));
    const LONG bottom = std::min(limit.bottom, static_cast<LONG>(std::ceil(bounds.yBottom / 16.0)) + 1);
    std::vector<RECTL> rects;
    std::vector<std::pair<LONG, LONG>> previous;
    size_t open = 0;
    for (LONG row = top; row < bottom; ++row) {
        std::vector<std::pair<LONG, LONG>> spans =
            RowSpans(edges, 16.0 * row + 8, (options & FP_WINDINGMODE) != 0);
        for (auto& [left, right] : spans) {
            left = std::max(left, limit.left);
            right = std::min(right, limit.right);
        }
        // Spans wholly outside the limit have become empty or reversed by the clamping and must go
        // before the comparison with the previous row.
        std::erase_if(spans, [](const auto& span) { return span.first >= span.second; });
        if (!spans.empty() && spans == previous) {
            // Rectangles from open onwards belong to the current run of equal rows. Span [2, 9) on
            // rows 4 to 6 starts as {2, 4, 9, 5} and grows to {2, 4, 9, 7}.
            for (size_t i = open; i < rects.size(); ++i)
                rects[i].bottom = row + 1;
            continue;
        }
        open = rects.size();
        for (const auto& [left, right] : spans)
            rects.push_back({left, row, right, row + 1});
        // An empty row is stored too, so equal spans on either side of a gap are not merged across
        // it.
        previous = std::move(spans);
    }
    return rects;
}

} // namespace qx::host

// Polygon scan conversion: each outline is split into chains that run only downwards or
// only upwards; the chains are walked row by row with integer line steppers, and the spans
// between their crossings (even-odd or non-zero winding) are recorded per band as one
// scan-line batch.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "render/buffer/render_buffer.h"
#include "render/output/rb_output.h"

namespace qx::render {
namespace {

// Edge records of a fill, with their sentinel, fit one 65535-byte table of 30-byte records.
constexpr size_t kMaxEdges = 2184;

// AddChains builds these so that y never falls from front to back and the first and last y differ.
// Level segments may lie inside, and the direction keeps its sign after an upward chain is
// reversed.
struct Chain {
    std::vector<KVPOINT> points; // top to bottom
    int direction;               // +1 drawn downwards, −1 upwards
};

// Walks one chain a row at a time and holds the x of the current row. It keeps a pointer to the
// chain, so the chain vector must neither grow nor go away while edges exist.
class Edge {
public:
    explicit Edge(const Chain& chain) : chain_(&chain) { Enter(0); }

    int X() const { return x_; }
    int Top() const { return chain_->points.front().y; }
    // Both chains start at one vertex, and the walk is on its row.
    bool SharesTopVertex(const Edge& other, int row) const
    {
        const KVPOINT a = chain_->points.front();
        const KVPOINT b = other.chain_->points.front();
        // The x_ test matters when a chain begins with a level segment. The chain (0,0), (12,0),
        // (9,10) has its front at (0,0), but its edge starts at x 12 and must not pair with an
        // edge at x 0.
        return row == a.y && a.x == b.x && a.y == b.y && x_ == other.x_;
    }
    int Direction() const { return chain_->direction; }
    bool Done() const { return done_; }

    // Moves from row `row` to row + 1.
    void Advance(int row)
    {
        // A segment of one row and at most one column needs no stepping, because the Enter call
        // below sets x_ to its end point.
        if (stepping_) {
            if (xMajor_) {
                error_ += 2 * minor_ - 2 * major_;
                x_ += step_;
                // One row of a flat line may cross several columns. With dx 10 and dy 4 the error
                // starts at -1 and x goes 0, 3, 6, 8. Here minor_ is dy, which Enter keeps above
                // zero; with zero the error would never rise and the loop would not end.
                while (error_ <= 0 && minor_ > 0) {
                    error_ += 2 * minor_;
                    x_ += step_;
                }
            } else if (error_ > 0) {
                x_ += step_;
                error_ += 2 * minor_ - 2 * major_;
            } else {
                error_ += 2 * minor_;
            }
        }
        const int next = row + 1;
        // A segment ends one row before its end point, so the next segment supplies the x of the
        // shared row and no row is counted twice.
        while (!done_ && next >= chain_->points[segment_ + 1].y)
            Enter(segment_ + 1);
    }

private:
    void Enter(size_t segment)
    {
        // A level segment covers no row: the edge is at its end at once.
        while (segment + 1 < chain_->points.size() && chain_->points[segment + 1].y == chain_->points[segment].y)
            ++segment;
        segment_ = segment;
        if (segment + 1 >= chain_->points.size()) {
            // x_ keeps its old value here. Fill removes finished edges before it reads their X()
            // again.
            done_ = true;
            return;
        }
        const KVPOINT a = chain_->points[segment];
        const KVPOINT b = chain_->points[segment + 1];
        const int dx = b.x - a.x;
        const int dy = b.y - a.y;
        x_ = a.x;
        major_ = std::max(std::abs(dx), dy);
        minor_ = std::min(std::abs(dx), dy);
        xMajor_ = std::abs(dx) > dy;
        step_ = dx < 0 ? -1 : 1;
        // The added 1 settles ties on steep lines: an exact half goes to the right in both
        // directions. For dy 2, a dx of 1 gives x 1 on the middle row, while a dx of -1 stays at
        // 0.
        error_ = 2 * minor_ - major_ + (dx >= 0 || xMajor_ ? 1 : 0);
        stepping_ = !(std::abs(dx) <= 1 && dy <= 1);
    }

    const Chain* chain_;
    size_t segment_ = 0;
    int x_ = 0;
    int error_ = 0;
    int major_ = 0;
    int minor_ = 0;
    int step_ = 1;
    bool xMajor_ = false;
    bool stepping_ = false;
    bool done_ = false;
};

// Splits one closed outline into monotone chains.
void AddChains(std::span<const KVPOINT> polygon, std::vector<Chain>& chains)
{
    const size_t n = polygon.size();
    if (n < 2)
        return;
    std::vector<KVPOINT> current{polygon[0]};
    int direction = 0;
    const auto close = [&] {
        // An outline lying wholly on one row covers nothing and leaves no chain.
        if (current.size() >= 2 && current.front().y != current.back().y) {
            Chain chain{current, direction};
            if (direction < 0)
                std::reverse(chain.points.begin(), chain.points.end());
            chains.push_back(std::move(chain));
        }
    };
    for (size_t i = 1; i <= n; ++i) {
        // The index wraps to point 0 on the last step, which closes the outline. If the caller
        // closed it already, this only adds a level segment of no length.
        const KVPOINT p = polygon[i % n];
        const int dy = p.y - current.back().y;
        // A level segment takes the direction of the chain so far and never splits it. Before the
        // first sloped segment the direction is 0, so leading level points join the first chain.
        const int d = dy > 0 ? 1 : dy < 0 ? -1 : direction;
        if (direction != 0 && d != direction) {
            const KVPOINT joint = current.back();
            close();
            current = {joint};
        }
        direction = d;
        current.push_back(p);
    }
    close();
}

class Filler {
public:
    Filler(const RBDrawState& state, bool evenOdd) : state_(state), evenOdd_(evenOdd) {}

    int Fill(const std::vector<Chain>& chains, int ymin, int ymax)
    {
        std::vector<Edge> pending;
        for (const Chain& chain : chains)
            pending.emplace_back(chain);
        // Sorting by top row lets Fill take edges from the front of the list as the rows reach
        // them.
        std::stable_sort(pending.begin(), pending.end(), [](const Edge& a, const Edge& b) { return a.Top() < b.Top(); });
        size_t next = 0;
        std::vector<Edge> active;
        std::vector<int> crossings;
        // Rows above the clip are walked too, though not drawn, since an edge finds its x only by
        // stepping from its top. The row ymax is left out, as the bottom of a span area is
        // exclusive.
        for (int row = ymin; row < ymax; ++row) {
            while (next < pending.size() && pending[next].Top() <= row)
                active.push_back(pending[next++]);
            // Finished edges must go before the crossings are taken, or a chain would count once
            // more on its bottom row.
            std::erase_if(active, [](const Edge& e) { return e.Done(); });
            // Edges may cross each other between rows, so the order by x is restored on each row.
            std::stable_sort(active.begin(), active.end(), [](const Edge& a, const Edge& b) { return a.X() < b.X(); });
            Crossings(active, row, crossings);
            if (crossings.size() >= 2 && row >= state_.clip.top && !Spans(row, crossings))
                return 0;
            for (Edge& edge : active)
                edge.Advance(row);
        }
        return 1;
    }

private:
    // Non-zero winding takes an edge between two non-zero counts as inactive. Two edges that
    // start at one vertex inside the filled area are both inactive, so that the span runs on
    // through the vertex instead of being cut there.
    void Crossings(const std::vector<Edge>& active, int row, std::vector<int>& crossings) const
    {
        crossings.clear();
        int winding = 0;
        for (size_t i = 0; i < active.size(); ++i) {
            const Edge& edge = active[i];
            const int before = winding;
            winding += edge.Direction();
            if (!evenOdd_ && i + 1 < active.size() && edge.SharesTopVertex(active[i + 1], row)) {
                const int after = winding + active[i + 1].Direction();
                if (before != 0 && after != 0) {
                    // On row 3 of the W (0,0), (3,10), (6,3), (9,10), (12,0) the winding goes 1,
                    // 0, 1 at x 6. Both edges are passed over, and the crossings are 1 and 11.
                    winding = after;
                    ++i;
                    continue;
                }
            }
            if (evenOdd_ || before == 0 || winding == 0)
                crossings.push_back(edge.X());
        }
    }

    bool Spans(int row, const std::vector<int>& crossings)
    {
        RenderBuffer& buffer = *state_.buffer;
        const WORD bandIndex = static_cast<WORD>(static_cast<WORD>(row) / buffer.Page().wBandHeight);
        // The band is set up once and kept while rows stay inside it, so the colour and brush ops
        // do not come between its spans.
        if (band_ == nullptr || bandIndex != bandIndex_) {
            band_ = buffer.GetBand(bandIndex);
            bandIndex_ = bandIndex;
            if (band_ == nullptr)
                return false;
            state_.Colours(*band_, false);
            band_->SetRopBrush(state_.rop3, state_.brush);
        }
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int left = std::max<int>(crossings[i], state_.clip.left);
            const int right = std::min<int>(crossings[i + 1], state_.clip.right);
            // Left is inclusive and right exclusive, so two crossings at the same x give no span.
            if (left < right)
                band_->ScanLine(static_cast<SHORT>(row), static_cast<SHORT>(left), static_cast<SHORT>(right));
        }
        return true;
    }

    const RBDrawState& state_;
    bool evenOdd_;
    RBBand* band_ = nullptr;
    WORD bandIndex_ = 0;
};

} // namespace

int RBFillPolygon(std::span<const KVPOINT> points, std::span<const DWORD> counts, bool evenOdd,
                  const RBDrawState& state)
{
    if (points.empty())
        return 1;
    std::vector<Chain> chains;
    if (counts.empty()) {
        AddChains(points, chains);
    } else {
        size_t at = 0;
        for (DWORD count : counts) {
            // Counts that add up to more than the points given are cut to what is left.
            const size_t n = std::min<size_t>(count, points.size() - at);
            AddChains(points.subspan(at, n), chains);
            at += n;
        }
    }
    if (chains.size() > kMaxEdges)
        return 0;
    int ymin = points[0].y, ymax = points[0].y;
    for (const KVPOINT& p : points) {
        ymin = std::min<int>(ymin, p.y);
        ymax = std::max<int>(ymax, p.y);
    }
    ymax = std::min<int>(ymax, state.clip.bottom);
    Filler filler(state, evenOdd);
    return filler.Fill(chains, ymin, ymax);
}

// Reads p[0] to p[3] and accepts either side first. The points (10,10), (20,10), (20,30), (10,30)
// start with a level side and give the rectangle 10, 10, 20, 30.
bool RBIsAxisRectangle(const KVPOINT* p, KVRECT& rect)
{
    const bool verticalFirst = p[0].y != p[1].y && p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x &&
                               p[3].y == p[0].y;
    const bool horizontalFirst = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    if (!verticalFirst && !horizontalFirst)
        return false;
    rect = {std::min(p[0].x, p[2].x), std::min(p[0].y, p[2].y), std::max(p[0].x, p[2].x), std::max(p[0].y, p[2].y)};
    return true;
}

} // namespace qx::render

// Path building, batch enumeration and bounds.
#include "platform/gdi/path.h"

#include "platform/win/last_error.h"

#include <algorithm>

namespace qx::gdi {

// Builds figures of lines and Bézier curves, and derives from them bounds, a copy made of lines, a
// moved copy and batches for PATHOBJ callers. The drawing calls work on the last figure in
// figures_, and Append changes its points and pieces together with fl and cCurves. EnumStart turns
// the figures into batches_ that point into their points and Enum walks these, so a path must not
// be built further while it is being enumerated. The C functions first find the Path behind a
// PATHOBJ and refuse a pointer that has none.
Path::Path() : PATHOBJ{}, entry_(static_cast<PATHOBJ*>(this), this) {}

Figure& Path::CurrentFigure(POINTFIX start)
{
    if (figures_.empty() || figures_.back().closed)
        figures_.push_back({{start}, {}, false});
    return figures_.back();
}

void Path::MoveTo(POINTFIX point)
{
    // A figure with nothing drawn yet is only a pending start, so a second move replaces its point
    // instead of leaving an empty figure behind.
    if (!figures_.empty() && figures_.back().pieces.empty())
        figures_.back().points = {point};
    else
        figures_.push_back({{point}, {}, false});
}

void Path::Append(bool bezier, std::span<const POINTFIX> points)
{
    Figure& figure = CurrentFigure(points.back());
    // Neighbours of one kind share a piece. MoveTo, two lines and a curve give a line piece (first
    // 1, count 2) and a curve piece (first 3, count 3), index 0 being the start point.
    if (figure.pieces.empty() || figure.pieces.back().bezier != bezier)
        figure.pieces.push_back({bezier, figure.points.size(), 0});
    figure.points.insert(figure.points.end(), points.begin(), points.end());
    figure.pieces.back().count += points.size();
    ++cCurves;
    if (bezier)
        fl |= PO_BEZIERS;
}

void Path::LineTo(POINTFIX point)
{
    if (figures_.empty() || figures_.back().closed) {
        MoveTo(point);
        return;
    }
    Append(false, std::span(&point, 1));
}

void Path::BezierTo(POINTFIX control1, POINTFIX control2, POINTFIX end)
{
    // With no open figure there is nothing to curve from: the end becomes a start point, the
    // control points are dropped and no curve is counted.
    if (figures_.empty() || figures_.back().closed) {
        MoveTo(end);
        return;
    }
    const POINTFIX points[] = {control1, control2, end};
    Append(true, points);
}

void Path::CloseFigure()
{
    if (!figures_.empty() && !figures_.back().pieces.empty())
        figures_.back().closed = true;
}

RECTFX Path::Bounds() const
{
    bool first = true;
    RECTFX bounds{};
    for (const Figure& figure : figures_) {
        for (const POINTFIX& p : figure.points) {
            // The first point seeds all four edges, as starting from zeros would pull the origin
            // into the box.
            if (first) {
                bounds = {p.x, p.y, p.x, p.y};
                first = false;
            }
            bounds.xLeft = std::min(bounds.xLeft, p.x);
            bounds.yTop = std::min(bounds.yTop, p.y);
            bounds.xRight = std::max(bounds.xRight, p.x);
            bounds.yBottom = std::max(bounds.yBottom, p.y);
        }
    }
    return bounds;
}

std::unique_ptr<Path> Path::Flattened() const
{
    auto flat = std::make_unique<Path>();
    std::vector<POINTFIX> points;
    for (const Figure& figure : figures_) {
        flat->MoveTo(figure.points.front());
        for (const Figure::Piece& piece : figure.pieces) {
            points.clear();
            for (size_t i = piece.first; i < piece.first + piece.count; i += piece.bezier ? 3 : 1) {
                // Pieces begin at index 1 or later, so i - 1 is valid: it is the figure's start or
                // the end of the line or curve before.
                if (piece.bezier)
                    FlattenBezier(figure.points[i - 1], figure.points[i], figure.points[i + 1], figure.points[i + 2],
                                  points);
                else
                    points.push_back(figure.points[i]);
            }
            for (const POINTFIX& p : points)
                flat->LineTo(p);
        }
        if (figure.closed)
            flat->CloseFigure();
    }
    return flat;
}

std::unique_ptr<Path> Path::Translated(LONG dx, LONG dy) const
{
    auto moved = std::make_unique<Path>();
    moved->figures_ = figures_;
    for (Figure& figure : moved->figures_) {
        for (POINTFIX& p : figure.points)
            p = {p.x + LTOFX(dx), p.y + LTOFX(dy)};
    }
    moved->fl = fl;
    moved->cCurves = cCurves;
    return moved;
}

// Batches of a figure: the start point leads the first batch of lines, or stands alone
// before a batch of curves; the last batch ends the figure.
void Path::EnumStart()
{
    batches_.clear();
    nextBatch_ = 0;
    for (Figure& figure : figures_) {
        if (figure.pieces.empty())
            continue;
        const size_t firstBatch = batches_.size();
        size_t startCount = 1;
        for (const Figure::Piece& piece : figure.pieces) {
            // Lines that open a figure join the start point: two lines make one batch of 3 points.
            // The piece after them is a curve, as Append merges lines, so startCount is final when
            // it is used.
            if (piece.first == 1 && !piece.bezier) {
                startCount += piece.count;
                continue;
            }
            if (batches_.size() == firstBatch)
                batches_.push_back({0, static_cast<ULONG>(startCount), figure.points.data()});
            batches_.push_back({piece.bezier ? PD_BEZIERS : 0, static_cast<ULONG>(piece.count),
                                figure.points.data() + piece.first});
        }
        if (batches_.size() == firstBatch)
            batches_.push_back({0, static_cast<ULONG>(startCount), figure.points.data()});
        // With a single batch both lines mark the same one, which then begins and ends the figure.
        batches_[firstBatch].flags |= PD_BEGINSUBPATH;
        batches_.back().flags |= PD_ENDSUBPATH | (figure.closed ? PD_CLOSEFIGURE : 0);
    }
}

bool Path::Enum(PATHDATA& batch)
{
    if (nextBatch_ >= batches_.size()) {
        batch = {0, 0, nullptr};
        return false;
    }
    batch = batches_[nextBatch_++];
    // False comes along with the last batch, so a caller must use the batch before it looks at the
    // result.
    return nextBatch_ < batches_.size();
}

} // namespace qx::gdi

using qx::gdi::Path;

extern "C" void PATHOBJ_vEnumStart(PATHOBJ* ppo)
{
    Path* path = Path::Find(ppo);
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    qx::CatchToLastError<bool>(false, [&] {
        path->EnumStart();
        return true;
    });
}

extern "C" BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd)
{
    Path* path = Path::Find(ppo);
    if (!path || !ppd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // FALSE alone does not mean failure, since the last batch returns it too. A refused call
    // leaves *ppd as it was.
    return path->Enum(*ppd) ? TRUE : FALSE;
}

extern "C" void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx)
{
    Path* path = Path::Find(ppo);
    if (!path || !prectfx) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    *prectfx = path->Bounds();
}

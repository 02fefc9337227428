#pragma once
// The engine's path: figures of lines and cubic Bézier curves in 28.4 device
// coordinates, with the batch enumeration and the clipped-line enumeration of PATHOBJ.
#include "platform/gdi/object_registry.h"
#include "platform/gdi/path_obj.h"

#include <memory>
#include <span>
#include <vector>

namespace qx::gdi {

// A curve is flattened until no point of it is further than this from its lines.
inline constexpr FIX kFlattenTolerance = 4;

struct Figure {
    struct Piece {
        bool bezier;
        // points[first, first + count): line ends, or control points in threes.
        size_t first;
        size_t count;
    };
    // The start point first.
    std::vector<POINTFIX> points;
    std::vector<Piece> pieces;
    bool closed = false;
};

// One line of the clipped-line enumeration with its visible pixel runs.
struct ClipLineRecord {
    POINTFIX a;
    POINTFIX b;
    LONG styleState;
    std::vector<RUN> runs;
};

class Path : public PATHOBJ {
public:
    Path();
    static Path* Find(PATHOBJ* object) { return ObjectRegistry<Path>::Find(object); }

    // A figure begins at MoveTo, or at the first point drawn to without one.
    void MoveTo(POINTFIX point);
    void LineTo(POINTFIX point);
    void BezierTo(POINTFIX control1, POINTFIX control2, POINTFIX end);
    void CloseFigure();

    const std::vector<Figure>& Figures() const { return figures_; }
    bool HasBeziers() const { return (fl & PO_BEZIERS) != 0; }
    RECTFX Bounds() const;
    // The same figures with every curve broken into lines.
    std::unique_ptr<Path> Flattened() const;
    // Moved by whole pixels.
    std::unique_ptr<Path> Translated(LONG dx, LONG dy) const;

    void EnumStart();
    bool Enum(PATHDATA& batch);

    // The path's lines clipped by the rectangles; style states count on from styleStart.
    void StartClipLines(std::span<const RECTL> clip, LONG styleStart);
    // Writes the next record into `room` bytes; false when nothing follows it.
    bool NextClipLine(BYTE* out, ULONG room);

private:
    void Append(bool bezier, std::span<const POINTFIX> points);
    Figure& CurrentFigure(POINTFIX start);

    std::vector<Figure> figures_;
    std::vector<PATHDATA> batches_;
    size_t nextBatch_ = 0;
    std::vector<ClipLineRecord> clipLines_;
    size_t nextLine_ = 0;
    size_t nextRun_ = 0;
    RegistryEntry<Path> entry_;
};

// Points of a cubic Bézier curve from p0 (exclusive) to p3 (inclusive) as lines within
// kFlattenTolerance of the curve.
void FlattenBezier(POINTFIX p0, POINTFIX p1, POINTFIX p2, POINTFIX p3, std::vector<POINTFIX>& out);

// The pixels of the line from a to b (its last pixel excluded) that fall inside the
// rectangles, as runs of pixel indices; `pixels` receives the line's pixel count.
std::vector<RUN> VisibleRuns(POINTFIX a, POINTFIX b, std::span<const RECTL> clip, LONG& pixels);

} // namespace qx::gdi

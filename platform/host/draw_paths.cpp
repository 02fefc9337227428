// Lines and paths on a band: flattened and called again when the driver turns curves
// down, painted as a region when it turns a fill down.
#include "platform/gdi/rect_math.h"
#include "platform/gdi/xform.h"
#include "platform/host/draw_ops.h"
#include "platform/host/path_region.h"

#include <cmath>

namespace qx::host::draw {
namespace {

// Draws lines, strokes and fills on one band and falls back step by step when the driver turns a
// call down. LineTo falls back to StrokePath, StrokeAndFillPath to FillPath and then StrokePath,
// and FillPath to PaintRegion, which paints the path as rectangles. Each drawing call first moves
// its shape into band coordinates and answers true when no clip object comes back. Inside one
// hook, WithFlattenedRetry offers the curves first and plain lines second.
struct LineAttributes {
    std::vector<FLOAT_LONG> styles;
    LINEATTRS attrs{};
};

LineAttributes MakeLineAttributes(const LineStyle& style)
{
    LineAttributes made;
    for (LONG dash : style.dashes) {
        FLOAT_LONG entry{};
        entry.l = dash;
        made.styles.push_back(entry);
    }
    LINEATTRS& la = made.attrs;
    la.fl = (style.dashes.empty() ? 0 : LA_STYLED) | (style.startWithGap ? LA_STARTGAP : 0);
    la.iJoin = JOIN_ROUND;
    la.iEndCap = ENDCAP_ROUND;
    // Without LA_GEOMETRIC the line is cosmetic and its width is read as an integer, so the l
    // member is set.
    la.elWidth.l = 1;
    la.eMiterLimit = 10;
    la.cstyle = static_cast<ULONG>(made.styles.size());
    // This points into the buffer of made.styles, so the vector must stay alive and unchanged
    // while attrs is in use. Moving the struct keeps the buffer; a copy would still point into the
    // first one.
    la.pstyle = made.styles.empty() ? nullptr : made.styles.data();
    return made;
}

// Calls the path hook, and once more with the curves broken into lines when the driver
// answers FALSE for a path with curves.
template <class Call>
BOOL WithFlattenedRetry(gdi::Path& path, std::unique_ptr<gdi::Path>& flattened, Call call)
{
    const BOOL result = call(path);
    // Only FALSE leads to a retry. Another answer, such as DDI_ERROR, goes back as it is, and so
    // does FALSE for a path that has no curves to break up.
    if (result != FALSE || !path.HasBeziers())
        return result;
    // Stored with the caller so that FillPath can use the same lines again for its region.
    flattened = path.Flattened();
    return call(*flattened);
}

bool PaintRegion(const Band& band, const gdi::Path& flat, FLONG options, const ClipSpec& clip, BRUSHOBJ* brush,
                 MIX mix)
{
    std::vector<RECTL> rects;
    const std::vector<RECTL> region = PathRegion(flat, options, band.Rect());
    // Each clip rectangle is intersected with each rectangle of the path, and empty pieces are
    // dropped. Since a region's rectangles do not overlap, no pixel is painted twice through two
    // of them.
    for (const RECTL& part : band.ClipRects(clip)) {
        for (const RECTL& r : region) {
            const RECTL piece = gdi::Intersect(r, part);
            if (!gdi::IsEmpty(piece))
                rects.push_back(piece);
        }
    }
    // Nothing visible is a success, even for a driver without the paint hook.
    if (rects.empty())
        return true;
    const auto paint = band.Hook<PFN_DrvPaint>(INDEX_DrvPaint);
    if (!band.Hooked(HOOK_PAINT, INDEX_DrvPaint))
        return false;
    auto region_clip = rects.size() == 1 ? gdi::Clip::Rect(rects.front()) : gdi::Clip::Region(std::move(rects));
    POINTL origin = band.BrushOrigin();
    return paint(&band.target, region_clip.get(), brush, &origin, mix) == TRUE;
}

} // namespace

std::unique_ptr<gdi::Path> BandPath(const Band& band, const PathSpec& desc)
{
    auto path = std::make_unique<gdi::Path>();
    // LTOFX multiplies by 16, as path points are 28.4. With origin y 100, dy is 1600, and a point
    // at page y 150 (2400) moves to 800, which is pixel 50.
    const FIX dx = LTOFX(band.origin.x), dy = LTOFX(band.origin.y);
    auto moved = [&](POINTFIX p) { return POINTFIX{p.x - dx, p.y - dy}; };
    for (const PathSpec::Command& command : desc.Commands()) {
        switch (command.op) {
        case PathSpec::Command::Op::Move: path->MoveTo(moved(command.points[0])); break;
        case PathSpec::Command::Op::Line: path->LineTo(moved(command.points[0])); break;
        case PathSpec::Command::Op::Bezier:
            path->BezierTo(moved(command.points[0]), moved(command.points[1]), moved(command.points[2]));
            break;
        case PathSpec::Command::Op::Close: path->CloseFigure(); break;
        }
    }
    return path;
}

RECTL PixelBounds(const gdi::Path& path)
{
    // Rounds outward, then widens. Edges at 160 and 800 are pixels 10 and 50 and give 9 and 52;
    // the far side gets 2 because its end is exclusive, one for the edge pixel and one for the
    // margin. Floor on a double also rounds negative positions down: -8 gives -1, where integer
    // division would give 0.
    const RECTFX b = path.Bounds();
    return {static_cast<LONG>(std::floor(b.xLeft / 16.0)) - 1, static_cast<LONG>(std::floor(b.yTop / 16.0)) - 1,
            static_cast<LONG>(std::ceil(b.xRight / 16.0)) + 2, static_cast<LONG>(std::ceil(b.yBottom / 16.0)) + 2};
}

bool StrokePath(const Band& band, const PathSpec& desc, const Brush& brush, const LineStyle& style,
                const ClipSpec& clip, MIX mix)
{
    auto path = BandPath(band, desc);
    auto clipObject = band.ClipFor(clip, PixelBounds(*path));
    if (!clipObject)
        return true;
    if (!band.Hooked(HOOK_STROKEPATH, INDEX_DrvStrokePath))
        return false;
    const auto stroke = band.Hook<PFN_DrvStrokePath>(INDEX_DrvStrokePath);
    BRUSHOBJ* pbo = band.cache.BrushFor(brush);
    LineAttributes attributes = MakeLineAttributes(style);
    // The points are already in device pixels, so the transform has nothing left to do.
    gdi::Xform identity(gdi::kIdentityXform);
    POINTL origin = band.BrushOrigin();
    std::unique_ptr<gdi::Path> flattened;
    return WithFlattenedRetry(*path, flattened, [&](gdi::Path& p) {
               return stroke(&band.target, &p, clipObject.get(), &identity, pbo, &origin, &attributes.attrs, mix);
           }) == TRUE;
}

bool LineTo(const Band& band, POINTL from, POINTL to, const Brush& brush, const ClipSpec& clip, MIX mix)
{
    const POINTL a = band.ToBand(from), b = band.ToBand(to);
    // The far ends are exclusive, hence the 1. Without it a horizontal line would have empty
    // bounds and be skipped as invisible.
    RECTL bounds{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
    auto clipObject = band.ClipFor(clip, bounds);
    if (!clipObject)
        return true;
    if (band.Hooked(HOOK_LINETO, INDEX_DrvLineTo)) {
        const auto line = band.Hook<PFN_DrvLineTo>(INDEX_DrvLineTo);
        if (line(&band.target, clipObject.get(), band.cache.BrushFor(brush), a.x, a.y, b.x, b.y, &bounds, mix))
            return true;
    }
    PathSpec path;
    // Built from the page points, not a and b, because StrokePath subtracts the band origin
    // itself. The empty style makes the line solid.
    path.MoveTo(Fix(from.x, from.y)).LineTo(Fix(to.x, to.y));
    return StrokePath(band, path, brush, {}, clip, mix);
}

bool FillPath(const Band& band, const PathSpec& desc, const Brush& brush, const ClipSpec& clip, FLONG options,
              MIX mix)
{
    auto path = BandPath(band, desc);
    auto clipObject = band.ClipFor(clip, PixelBounds(*path));
    if (!clipObject)
        return true;
    BRUSHOBJ* pbo = band.cache.BrushFor(brush);
    POINTL origin = band.BrushOrigin();
    std::unique_ptr<gdi::Path> flattened;
    if (band.Hooked(HOOK_FILLPATH, INDEX_DrvFillPath)) {
        const auto fill = band.Hook<PFN_DrvFillPath>(INDEX_DrvFillPath);
        const BOOL result = WithFlattenedRetry(*path, flattened, [&](gdi::Path& p) {
            return fill(&band.target, &p, clipObject.get(), pbo, &origin, mix, options);
        });
        // FALSE means the driver declined and the region fallback follows; any other answer is
        // final.
        if (result != FALSE)
            return result == TRUE;
    }
    // Already set when the retry ran; still null when the hook is absent or the refused path had
    // no curves.
    if (!flattened)
        flattened = path->Flattened();
    return PaintRegion(band, *flattened, options, clip, pbo, mix);
}

bool StrokeAndFillPath(const Band& band, const PathSpec& desc, const Brush& stroke, const LineStyle& style,
                       const Brush& fill, const ClipSpec& clip, FLONG options, MIX mix)
{
    auto path = BandPath(band, desc);
    auto clipObject = band.ClipFor(clip, PixelBounds(*path));
    if (!clipObject)
        return true;
    if (band.Hooked(HOOK_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath)) {
        const auto both = band.Hook<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath);
        BRUSHOBJ* strokeBrush = band.cache.BrushFor(stroke);
        BRUSHOBJ* fillBrush = band.cache.BrushFor(fill);
        LineAttributes attributes = MakeLineAttributes(style);
        gdi::Xform identity(gdi::kIdentityXform);
        POINTL origin = band.BrushOrigin();
        std::unique_ptr<gdi::Path> flattened;
        const BOOL result = WithFlattenedRetry(*path, flattened, [&](gdi::Path& p) {
            return both(&band.target, &p, clipObject.get(), &identity, strokeBrush, &attributes.attrs, fillBrush,
                        &origin, mix, options);
        });
        if (result != FALSE)
            return result == TRUE;
    }
    // The fill goes first so that the stroke stays visible on top of its edge. Both results are
    // taken before they are combined, so a failed fill does not stop the stroke.
    const bool filled = FillPath(band, desc, fill, clip, options, mix);
    const bool stroked = StrokePath(band, desc, stroke, style, clip, mix);
    return filled && stroked;
}

} // namespace qx::host::draw

// RBOutput: scan lines, rectangles, polylines and polygons, split into the bands they touch.
// On a rotated page each primitive is turned a quarter turn into page coordinates first.
#include "render/output/rb_output.h"

#include <algorithm>
#include <vector>

#include "render/buffer/rb_geometry.h"
#include "render/output/rb_draw_setup.h"
#include "render/rb_module.h"
#include "render/rb_status.h"

namespace qx::render {
namespace {

// Under these four operations the result does not depend on the pen or brush colour: black,
// inverted destination, unchanged destination and white.
constexpr WORD kBlackRop2 = 1, kInvertRop2 = 6, kNopRop2 = 11, kWhiteRop2 = 16;

// Callers use this to record a fill even when the call brings neither a brush nor a visible pen. A
// null mode counts as no.
bool DrawsWithoutBrush(const DRAWMODE* mode)
{
    return mode != nullptr &&
           (mode->Rop2 == kBlackRop2 || mode->Rop2 == kNopRop2 || mode->Rop2 == kWhiteRop2 || mode->Rop2 == kInvertRop2);
}

// Lives for one RBOutputRecord call and refers to that call's state and arguments. Polygon may
// replace the brush in the shared state; the turned clips are set in copies, so s_.clip stays in
// unrotated coordinates.
class Output {
public:
    Output(RBDrawState& state, const RBOutputArgs& args) : s_(state), a_(args), buffer_(*state.buffer) {}

    WORD ScanLines()
    {
        if (a_.count < 1)
            return kOutputDone;
        const bool forced = a_.count > 1 && DrawsWithoutBrush(a_.mode);
        if (!forced && s_.brush == 0 && !s_.PenVisible())
            return kOutputDone;
        // Point 0 gives the row in y. Each later point is a span, with its start in x and its end
        // in y: {0,5}, {10,50} is row 5 from 10 to 50.
        const int row = a_.points[0].y;
        if (row < s_.clip.top || row >= s_.clip.bottom)
            return kOutputDone;
        const bool pen = s_.brush == 0 && s_.PenVisible();
        WORD result = kOutputDone;
        for (WORD i = 1; i < a_.count; ++i) {
            int start = a_.points[i].x, end = a_.points[i].y;
            if (end < start || end < s_.clip.left || start >= s_.clip.right)
                continue;
            start = std::max<int>(start, s_.clip.left);
            end = std::min<int>(end, s_.clip.right);
            if (!(Rotated() ? Column(row, start, end, pen) : Span(row, start, end, pen)))
                result = kOutputFailed;
        }
        return result;
    }

    WORD Rectangle(KVRECT r)
    {
        const bool forced = a_.count == 2 && DrawsWithoutBrush(a_.mode);
        if (!forced && s_.brush == 0 && !s_.PenVisible())
            return kOutputDone;
        KVRECT area{};
        // Only the fill uses the clipped area. The outline keeps the full corners and carries the
        // clip in its state, because an outline of the clipped area would draw lines along the
        // clip edge.
        if (!RBIntersect(r, s_.clip, area))
            return kOutputDone;
        KVRECT outline = r;
        if (Rotated()) {
            area = RBTurnRect(area, Height());
            outline = RBTurnRect(outline, Height());
        }
        if (s_.brush != 0 || forced) {
            // The bottom is exclusive, so bottom - 1 is the last row touched. With bands of 100
            // rows, rows 90 to 210 are cut into 90-100, 100-200 and 200-210.
            for (int b = RBBandOf(buffer_, area.top); b <= RBBandOf(buffer_, area.bottom - 1); ++b) {
                RBBand* band = buffer_.GetBand(static_cast<WORD>(b));
                if (band == nullptr)
                    return kOutputFailed;
                s_.Colours(*band, false);
                const SHORT top = std::max<SHORT>(area.top, static_cast<SHORT>(band->FirstRow()));
                const SHORT bottom = std::min<SHORT>(area.bottom, static_cast<SHORT>(band->LastRow() + 1));
                band->SetRopBrush(s_.rop3, s_.brush);
                band->FillRect(top, area.left, bottom, area.right);
            }
        }
        if (s_.PenVisible()) {
            RBDrawState pen = s_;
            if (Rotated())
                pen.clip = RBTurnRect(s_.clip, Height());
            const SHORT x0 = outline.left, y0 = outline.top;
            // The pen runs over the last pixels inside the rectangle. For 10 to 20 the corners are
            // 10 and 19, and since a segment leaves out its end point, the five points plot each
            // corner once.
            const SHORT x1 = static_cast<SHORT>(outline.right - 1), y1 = static_cast<SHORT>(outline.bottom - 1);
            const KVPOINT corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
            RBPolyline(corners, pen);
        }
        return kOutputDone;
    }

    WORD Polyline()
    {
        if (a_.count == 0 || a_.pen == nullptr)
            return kOutputDone;
        // The points are copied because turning them in place would change the caller's array.
        std::vector<KVPOINT> points(a_.points, a_.points + a_.count);
        RBDrawState state = s_;
        if (Rotated()) {
            state.clip = RBTurnRect(s_.clip, Height());
            // A point names a pixel, so row y becomes column height - y - 1. On a page of 300
            // rows, (5,7) becomes (292,5).
            for (KVPOINT& p : points)
                p = {static_cast<SHORT>(Height() - p.y - 1), p.x};
        }
        return static_cast<WORD>(RBPolyline(points, state));
    }

    // Without counts, a_.count is the number of points; with counts it is the number of polygons,
    // and the points are the sum of the counts. A plain rectangle leaves through the callback,
    // which starts a new record call with its own setup.
    WORD Polygon(WORD style, WORD (*rectangle)(const RBOutputArgs&, KVRECT))
    {
        if ((style == kOutputWindPolygon || style == kOutputAltPolygon) && a_.count == 5 && a_.counts == nullptr) {
            KVRECT r{};
            if (RBIsAxisRectangle(a_.points, r))
                return rectangle(a_, r);
        }
        std::vector<DWORD> counts;
        size_t total = a_.count;
        if (a_.counts != nullptr) {
            // The sum must be known before the points are copied, since it alone tells how long
            // the point array is.
            total = 0;
            for (WORD i = 0; i < a_.count; ++i) {
                const DWORD n = OldSystem() ? reinterpret_cast<const WORD*>(a_.counts)[i] : a_.counts[i];
                counts.push_back(n);
                total += n;
            }
        }
        std::vector<KVPOINT> points(a_.points, a_.points + total);
        if (style == kOutputWideLine) {
            if (a_.pen == nullptr)
                return kOutputFailed;
            // A wide line arrives as its outline polygon and is filled with the pen's brush in
            // place of the brush of the call.
            s_.brush = buffer_.PutBrush(a_.pen->brush);
        }
        if (s_.brush != 0)
            return Filled(style, points, counts);
        if (!s_.PenVisible())
            return kOutputDone;
        RBDrawState state = s_;
        if (Rotated()) {
            state.clip = RBTurnRect(s_.clip, Height());
            for (KVPOINT& p : points)
                p = {static_cast<SHORT>(Height() - p.y - 1), p.x};
        }
        // Without a brush every outline is drawn with its own point count.
        size_t at = 0;
        // An empty count list stands for one polygon of all points.
        for (DWORD n : counts.empty() ? std::vector<DWORD>{static_cast<DWORD>(points.size())} : counts) {
            RBPolyline(std::span<const KVPOINT>(points).subspan(at, std::min<size_t>(n, points.size() - at)), state);
            at += std::min<size_t>(n, points.size() - at);
        }
        return kOutputDone;
    }

private:
    bool Rotated() const { return buffer_.Page().bRotated != 0; }
    int Height() const { return buffer_.Page().wRows; }

    WORD Filled(WORD style, std::vector<KVPOINT>& points, const std::vector<DWORD>& counts)
    {
        RBDrawState state = s_;
        if (Rotated()) {
            state.clip = RBTurnRect(s_.clip, Height());
            // Fill corners lie between pixels, so there is no - 1 as there is for lines. With 300
            // rows, y from 10 to 20 becomes x from 280 to 290 with 290 exclusive, which are the
            // columns that pixel rows 19 to 10 turn into.
            for (KVPOINT& p : points)
                p = {static_cast<SHORT>(Height() - p.y), p.x};
        }
        // Starts a new batch first, so that these spans are not added to those of an earlier fill.
        buffer_.NextBatch();
        // Both too many chains and a band that cannot be had end up here as refused, not as
        // failed.
        if (!RBFillPolygon(points, counts, style == kOutputAltPolygon, state))
            return kOutputRefused;
        // The outline comes after the fill and so lies on top of it. A wide line has already used
        // its pen as the fill and gets no outline.
        if (s_.PenVisible() && style != kOutputWideLine) {
            RBDrawState pen = state;
            pen.brush = 0;
            size_t at = 0;
            for (DWORD n : counts.empty() ? std::vector<DWORD>{static_cast<DWORD>(points.size())} : counts) {
                const size_t take = std::min<size_t>(n, points.size() - at);
                RBPolyline(std::span<const KVPOINT>(points).subspan(at, take), pen);
                at += take;
            }
        }
        return kOutputDone;
    }

    // For pages that are not rotated: the whole span lies on one row and so in one band.
    bool Span(int row, int start, int end, bool pen)
    {
        RBBand* band = buffer_.GetBand(RBBandOf(buffer_, row));
        if (band == nullptr)
            return false;
        Prepare(*band, pen);
        if (pen)
            band->LineTo(static_cast<SHORT>(start), static_cast<SHORT>(row), static_cast<SHORT>(end),
                         static_cast<SHORT>(row));
        else
            band->ScanLine(static_cast<SHORT>(row), static_cast<SHORT>(start), static_cast<SHORT>(end));
        return true;
    }

    // A span of a rotated page: one pixel column, cut into the bands it crosses.
    bool Column(int row, int start, int end, bool pen)
    {
        // The row turns into a column and the span's x range into page rows. With 300 rows and
        // bands of 100, row 7 from 90 to 210 is column 292 in three pieces, cut at 100 and 200.
        const auto x = static_cast<SHORT>(Height() - row - 1);
        for (int top = start; top < end;) {
            RBBand* band = buffer_.GetBand(RBBandOf(buffer_, top));
            if (band == nullptr)
                return false;
            const int bottom = std::min(end, band->LastRow() + 1);
            Prepare(*band, pen);
            if (pen)
                band->LineTo(x, static_cast<SHORT>(top), x, static_cast<SHORT>(bottom));
            else
                band->FillRect(static_cast<SHORT>(top), x, static_cast<SHORT>(bottom), static_cast<SHORT>(x + 1));
            top = bottom;
        }
        return true;
    }

    // Colours, brush and line style are set on the band itself, so this must run for each band
    // before its drawing op.
    void Prepare(RBBand& band, bool pen)
    {
        s_.Colours(band, pen);
        band.SetRopBrush(s_.rop3, s_.brush);
        if (pen)
            band.SetLineStyle(s_.penKind, s_.userStyle);
    }

    RBDrawState& s_;
    const RBOutputArgs& a_;
    RenderBuffer& buffer_;
};

// Turns the four-corner polygon back into a two-point rectangle call. The corners live on this
// stack frame, which lasts until the nested call returns; the changed style keeps that call from
// coming back here.
WORD RectangleOf(const RBOutputArgs& args, KVRECT r)
{
    const KVPOINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    RBOutputArgs rect = args;
    rect.style = kOutputRectangle;
    rect.count = 2;
    rect.points = corners;
    rect.counts = nullptr;
    return RBOutputRecord(rect);
}

} // namespace

WORD RBOutputRecord(const RBOutputArgs& args)
{
    RBDrawState state;
    // Setup runs before the style is looked at, so even the begin and end styles can be refused or
    // fail here.
    if (const int setup = RBSetupDraw(args, state); setup != 0)
        return setup == kSetupFailed ? kOutputFailed : kOutputRefused;
    Output output(state, args);
    switch (args.style) {
    case kOutputScanLines:
        return output.ScanLines();
    case kOutputRectangle: {
        if (args.count < 2)
            return kOutputDone;
        const KVPOINT a = args.points[0], b = args.points[1];
        // The two corners may come in any order; Rectangle needs left and top to be the smaller
        // values.
        return output.Rectangle({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    }
    case kOutputPolyline:
        return output.Polyline();
    case kOutputWindPolygon:
    case kOutputAltPolygon:
    case kOutputWideLine:
        return output.Polygon(args.style, RectangleOf);
    case kOutputBeginScan:
        state.buffer->NextBatch();
        return kOutputDone;
    case kOutputEndScan:
        return kOutputDone;
    default:
        return kOutputRefused;
    }
}

} // namespace qx::render

/*
 * Converts wide integer and 28.4 fixed-point geometry into 16-bit points, rectangles and pen
 * styles. DDIFlattenPath walks a path's records, rounds both ends of each with DDIFixToInt and
 * hands them to DDIClipSegment16, which uses Crossings to find where the segment meets the border
 * of the 16-bit box. Clip rectangles, line attributes and mixes are converted by separate calls.
 * Nothing is kept between calls, and counts inside the records are taken as given, so the records
 * must have been checked beforehand.
 */
#include "ddi/draw/geometry.h"

#include "ddi/draw/drawmode.h"

#include <algorithm>
#include <cstdlib>

namespace ddi::draw {
namespace {

constexpr int64_t kMin16 = -32768;
constexpr int64_t kMax16 = 32767;

bool Inside(Point32 p)
{
    return p.x >= kMin16 && p.x <= kMax16 && p.y >= kMin16 && p.y <= kMax16;
}

KVPOINT Clamped(Point32 p)
{
    return {DDIClamp16(p.x), DDIClamp16(p.y)};
}

// a × b ÷ c rounded half away from zero, as MulDiv does, without its 32-bit limits.
int64_t MulDiv64(int64_t a, int64_t b, int64_t c)
{
    // The differences multiplied here can reach about 2^32 each, so the product needs 128 bits.
    // Adding half of |c| to the magnitude does the rounding: 7 × 1 ÷ 2 becomes (7 + 1) / 2 = 4,
    // and -7 gives -4. c must not be zero.
    const __int128 product = static_cast<__int128>(a) * b;
    const __int128 half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const __int128 magnitude = (product < 0 ? -product : product) + half;
    const __int128 quotient = magnitude / (c < 0 ? -c : c);
    return static_cast<int64_t>(negative ? -quotient : quotient);
}

// Where p-q meets the border line `axis` = c (0: y = c, 1: x = c), within the box's extent.
std::optional<Point32> Crossing(Point32 p, Point32 q, int axis, int64_t c)
{
    const int64_t a0 = axis == 0 ? p.y : p.x;
    const int64_t a1 = axis == 0 ? q.y : q.x;
    const int64_t b0 = axis == 0 ? p.x : p.y;
    const int64_t b1 = axis == 0 ? q.x : q.y;
    // A product above zero means both ends lie strictly on one side of the line; an end exactly on
    // it gives zero and still counts as a crossing. The equality test also keeps the divisor below
    // from being zero.
    if (a0 == a1 || (a0 - c) * (a1 - c) > 0)
        return std::nullopt; // parallel (a segment on the line crosses the perpendicular ones) or apart
    const int64_t b = b0 + MulDiv64(c - a0, b1 - b0, a1 - a0);
    if (b < kMin16 || b > kMax16)
        return std::nullopt;
    const LONG along = static_cast<LONG>(b);
    const LONG at = static_cast<LONG>(c);
    return axis == 0 ? Point32{along, at} : Point32{at, along};
}

// Squared distance: points a whole coordinate range apart square past 64 bits.
__int128 Distance2(Point32 a, Point32 b)
{
    const __int128 dx = int64_t{a.x} - b.x;
    const __int128 dy = int64_t{a.y} - b.y;
    return dx * dx + dy * dy;
}

int Crossings(Point32 p, Point32 q, Point32 (&found)[2])
{
    static constexpr struct {
        int axis;
        int64_t c;
    } kBorders[] = {{0, kMin16}, {1, kMin16}, {1, kMax16}, {0, kMax16}};
    int n = 0;
    for (const auto& border : kBorders) {
        const std::optional<Point32> x = Crossing(p, q, border.axis, border.c);
        // A segment through a corner meets two borders at the same point. It is kept once, or it
        // would fill both places and push out the real second crossing.
        if (!x || n == 2 || (n == 1 && found[0].x == x->x && found[0].y == x->y))
            continue;
        found[n++] = *x;
    }
    // The borders are tried in a fixed order, not along the segment, so two hits are put in order
    // of distance from p.
    if (n == 2 && Distance2(p, found[1]) < Distance2(p, found[0]))
        std::swap(found[0], found[1]);
    return n;
}

} // namespace

SHORT DDIClamp16(int64_t value)
{
    return static_cast<SHORT>(std::clamp<int64_t>(value, kMin16, kMax16));
}

LONG DDIFixToInt(LONG fix)
{
    // The remainder takes the sign of `fix`: -24 gives q = -1 and r = -8, hence -2. Adding 8
    // before dividing could overflow near the limits of LONG.
    LONG q = fix / 16;
    const LONG r = fix % 16;
    if (r >= 8)
        ++q;
    else if (r <= -8)
        --q;
    return q;
}

int DDIClipSegment16(Point32 p, Point32 q, KVPOINT (&out)[4])
{
    if (Inside(p) && Inside(q)) {
        out[0] = Clamped(p);
        out[1] = Clamped(q);
        return 2;
    }
    Point32 found[2];
    const int n = Crossings(p, q, found);
    int count = 0;
    out[count++] = Clamped(p);
    // With one end inside, a single crossing is added, so three points at most come out. With both
    // ends outside, two crossings give four points, and none gives just the two pressed ends.
    if (Inside(p) || Inside(q)) {
        if (n > 0)
            out[count++] = Clamped(found[0]);
    } else {
        for (int i = 0; i < n; ++i)
            out[count++] = Clamped(found[i]);
    }
    out[count++] = Clamped(q);
    return count;
}

std::optional<KVRECT> DDIClipRect(const ClipRecord* clip, DWORD index)
{
    if (clip == nullptr || index >= clip->total)
        return std::nullopt;
    // Each run begins with its own 4-byte count, and `index` is reduced by every run passed. With
    // runs of 3 and 5 rectangles, index 4 becomes 1 in the second.
    for (const BYTE* run : clip->runs) {
        const DWORD count = Load<DWORD>(run);
        if (index >= count) {
            index -= count;
            continue;
        }
        const BYTE* r = run + 4 + 16 * size_t{index};
        return KVRECT{DDIClamp16(Load<LONG>(r)), DDIClamp16(Load<LONG>(r + 4)), DDIClamp16(Load<LONG>(r + 8)),
                      DDIClamp16(Load<LONG>(r + 12))};
    }
    return std::nullopt;
}

PointRuns DDIFlattenPath(const PathRecord& path, bool fill)
{
    PointRuns result;
    result.points.reserve(size_t{path.total} * (fill ? 6 : 4));
    result.lengths.reserve(path.total);
    result.lengths.push_back(0);
    Point32 previousRaw{};
    for (const BYTE* run : path.runs) {
        const DWORD records = Load<DWORD>(run + 4);
        const BYTE* record = run + 12;
        for (DWORD i = 0; i < records; ++i) {
            const Point32 a{Load<LONG>(record), Load<LONG>(record + 4)};
            const Point32 b{Load<LONG>(record + 8), Load<LONG>(record + 12)};
            record += kPathRecordHead + 8 * size_t{Load<DWORD>(record + 20)};
            DWORD& length = result.lengths.back();
            // Connection is judged on the raw 28.4 ends, because different points can round or
            // clamp to the same 16-bit point. A zero length is a run not yet begun, so no further
            // one is opened.
            if (length != 0 && (previousRaw.x != a.x || previousRaw.y != a.y))
                result.lengths.push_back(0);
            KVPOINT points[4];
            const int n = DDIClipSegment16({DDIFixToInt(a.x), DDIFixToInt(a.y)}, {DDIFixToInt(b.x), DDIFixToInt(b.y)},
                                           points);
            // Within a continued run the first point repeats the last one stored and is dropped.
            // The length is read afresh, since a new run may just have been added.
            const int first = result.lengths.back() != 0 ? 1 : 0;
            result.points.insert(result.points.end(), points + first, points + n);
            result.lengths.back() += static_cast<DWORD>(n - first);
            previousRaw = b;
        }
    }
    // Each record adds at least one point, so a zero length remains only when the path had no
    // records.
    if (result.lengths.back() == 0)
        result.lengths.pop_back();
    return result;
}

std::vector<BYTE> DDIBuildPenStyle(const LineAttrs* attrs)
{
    if (attrs == nullptr || attrs->count == 0)
        return {};
    const DWORD n = attrs->count;
    const bool doubled = (n & 1) != 0;
    const bool gap = (attrs->flags & kLineStartsWithGap) != 0;
    // Three values without a gap give m = 6; two values with a gap give m = 4. The buffer starts
    // zeroed, so the gap entries need no writing.
    const DWORD m = (doubled ? 2 * n : n) + (gap ? 2 : 0);
    std::vector<BYTE> style(4 + 4 * size_t{m}, 0);
    WORD total = 0;
    size_t at = 4 + (gap ? 4 : 0);
    for (int copy = 0; copy < (doubled ? 2 : 1); ++copy) {
        for (DWORD i = 0; i < n; ++i) {
            const DWORD value = 5 * Load<DWORD>(attrs->values + 4 * size_t{i});
            std::memcpy(style.data() + at, &value, 4);
            at += 4;
            total = static_cast<WORD>(total + value);
        }
    }
    const WORD count = static_cast<WORD>(m);
    std::memcpy(style.data(), &total, 2);
    std::memcpy(style.data() + 2, &count, 2);
    return style;
}

void DDIMixToDrawMode(DWORD mix, DRAWMODE& mode)
{
    mode.Rop2 = static_cast<WORD>(mix & 0xFF);
    mode.bkMode = ((mix >> 8) & 0xFF) == 0x0B ? kTransparent : kOpaque;
}

} // namespace ddi::draw

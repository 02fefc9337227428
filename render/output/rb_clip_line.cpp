/*
 * Clips lines to a rectangle and cuts prepared run-slice segments where they leave a range of
 * rows. Clipping moves one end at a time onto a bound until both ends fit or both lie past the
 * same side. Cutting replays the segment's runs and error term pixel by pixel, then divides the
 * run counts between the piece inside the band and the remainder. The remainder carries the error
 * term on, so it continues with the same pixels and can be cut again for the next band.
 */
#include "render/output/rb_clip_line.h"

#include <algorithm>

#include "render/rpl_playback.h"

namespace qx::render {
namespace {

// One bit per side, so that a bit common to both ends' codes means the whole line lies beyond that
// side.
constexpr int kBelow = 4, kAbove = 1, kRight = 2, kLeft = 8;

struct Bounds {
    int left, top, right, bottom;
};

int Code(int x, int y, const Bounds& b)
{
    return (y > b.bottom ? kBelow : 0) | (y < b.top ? kAbove : 0) | (x > b.right ? kRight : 0) |
           (x < b.left ? kLeft : 0);
}

// The range of one axis for a line running from a to b.
void Range(int a, int b, int low, int high, int& from, int& to)
{
    // With low 10 and high 20, a rising line may use 10 to 20 and a falling one 9 to 19: the extra
    // position is on the side of the undrawn end point. An axis without movement gets 10 to 19.
    if (a < b) {
        from = low;
        to = high;
    } else {
        from = a == b ? low : low - 1;
        to = high - 1;
    }
}

} // namespace

// Half the divisor's magnitude is added in the direction of the product's sign before the
// truncating division: 7 × 3 / 2 gives (21 + 1) / 2 = 11, and -7 × 3 / 2 gives -11. The product is
// formed in 64 bits so that it cannot overflow; a zero divisor yields the extreme value of the
// product's sign.
int32_t RBMulDivRound32(int32_t a, int32_t b, int32_t c)
{
    const int64_t product = int64_t{a} * b;
    if (c == 0)
        return product >= 0 ? INT32_MAX : INT32_MIN;
    const int64_t half = (c < 0 ? -int64_t{c} : int64_t{c}) / 2;
    return static_cast<int32_t>((product >= 0 ? product + half : product - half) / c);
}

int RBClipLine(SHORT& x0s, SHORT& y0s, SHORT& x1s, SHORT& y1s, const KVRECT& clip)
{
    // The work is done on copies, so a rejected line leaves the caller's coordinates unchanged.
    int x0 = x0s, y0 = y0s, x1 = x1s, y1 = y1s;
    Bounds b{};
    Range(x0, x1, clip.left, clip.right, b.left, b.right);
    Range(y0, y1, clip.top, clip.bottom, b.top, b.bottom);
    int c0 = Code(x0, y0, b), c1 = Code(x1, y1, b);
    // Each pass puts one end on a bound; a few passes settle any line.
    for (int pass = 0; pass < 8 && (c0 | c1) != 0; ++pass) {
        // Past this test, an end beyond a side has its partner on the other side of that bound, so
        // the two differ on that axis and the divisions below never get a zero divisor.
        if (c0 & c1)
            return 1;
        const bool first = c0 != 0;
        const int code = first ? c0 : c1;
        int x = 0, y = 0;
        if (code & kBelow) {
            y = b.bottom;
            x = x0 + RBMulDivRound32(x1 - x0, y - y0, y1 - y0);
        } else if (code & kAbove) {
            y = b.top;
            x = x0 + RBMulDivRound32(x1 - x0, y - y0, y1 - y0);
        } else if (code & kRight) {
            // For a line from (0,0) to (200,100) and a right bound of 100, y becomes 0 + 100 × 100
            // / 200 = 50, and the end moves to (100,50).
            x = b.right;
            y = y0 + RBMulDivRound32(y1 - y0, x - x0, x1 - x0);
        } else {
            x = b.left;
            y = y0 + RBMulDivRound32(y1 - y0, x - x0, x1 - x0);
        }
        (first ? x0 : x1) = x;
        (first ? y0 : y1) = y;
        c0 = Code(x0, y0, b);
        c1 = Code(x1, y1, b);
    }
    // A line that still has an end outside after the last pass is treated as having nothing left.
    if ((c0 | c1) != 0)
        return 1;
    x0s = static_cast<SHORT>(std::max(x0, 0));
    y0s = static_cast<SHORT>(std::max(y0, 0));
    x1s = static_cast<SHORT>(std::max(x1, 0));
    y1s = static_cast<SHORT>(std::max(y1, 0));
    return 0;
}

namespace {

// Walks a segment's pixels in drawing order.
class LineWalk {
public:
    LineWalk(const RELineSegment& line, WORD first, WORD last) : line_(line), first_(first), last_(last) {}

    // Returns 1 once the line is cut; on 0 the piece is the complete line and rest is untouched.
    // The starting pixel's row is not tested, so the line must begin inside the band.
    int Split(RELineSegment& rest, RELineSegment& piece)
    {
        piece = line_;
        x_ = line_.x1;
        y_ = line_.y1;
        error_ = line_.initialError;
        if (Run(line_.firstRun, Kind::First, rest, piece))
            return 1;
        for (int k = 0; k < line_.runs; ++k) {
            // The sign of the error chooses between the short run and one pixel more. The error is
            // advanced before the run is walked, so a cut in this run finds the value that belongs
            // to the next one.
            const int length = error_ < 0 ? line_.runLength : line_.runLength + 1;
            error_ += error_ < 0 ? line_.errorUp : line_.errorDown;
            run_ = k;
            if (Run(length, Kind::Whole, rest, piece))
                return 1;
        }
        if (Run(line_.lastRun, Kind::Last, rest, piece))
            return 1;
        return 0;
    }

private:
    enum class Kind { First, Whole, Last };

    bool Outside(int y) const
    {
        // A negative row wraps to a large WORD, for example -1 to 65535, and so falls behind the
        // last row of an ordinary band.
        const WORD row = static_cast<WORD>(y);
        return row < first_ || row > last_;
    }

    // Plots `n` pixels and the slice after them; true when the band was left.
    bool Run(int n, Kind kind, RELineSegment& rest, RELineSegment& piece)
    {
        if (n <= 0 && kind != Kind::First)
            return false;
        for (int j = 1; j < n; ++j) {
            const int x = x_ + j * line_.stepX;
            const int y = y_ + j * line_.stepY;
            if (Outside(y)) {
                CutInsideRun(n, j, kind, x, y, rest, piece);
                return true;
            }
        }
        // An empty run makes no slice either. CutAfterRun depends on this: its remainder has an
        // empty first run and already starts behind the slice.
        if (n <= 0)
            return false;
        const int endX = x_ + n * line_.stepX;
        const int endY = y_ + n * line_.stepY;
        x_ = endX + line_.sliceX;
        y_ = endY + line_.sliceY;
        // The slice is applied even after the line's final pixel, so leaving the band here counts
        // only if more pixels follow.
        if (!Outside(y_) || !MorePixels(kind))
            return false;
        CutAfterRun(kind, rest, piece);
        return true;
    }

    bool MorePixels(Kind kind) const
    {
        switch (kind) {
        case Kind::First:
            return line_.runs > 0 || line_.lastRun > 0;
        case Kind::Whole:
            return run_ + 1 < line_.runs || line_.lastRun > 0;
        case Kind::Last:
            return false;
        }
        return false;
    }

    void EndPieceAt(RELineSegment& piece, int x, int y)
    {
        piece.x2 = static_cast<SHORT>(x);
        piece.y2 = static_cast<SHORT>(y);
    }

    // Pixels 0 to j - 1 of the run stay in the piece, and the other n - j open the remainder. With
    // 4 whole runs, cut in the one with index 1 at n = 5 and j = 2, the piece gets 1 whole run and
    // a last run of 2, the remainder a first run of 3 and 2 whole runs.
    void CutInsideRun(int n, int j, Kind kind, int x, int y, RELineSegment& rest, RELineSegment& piece)
    {
        rest.x1 = static_cast<SHORT>(x);
        rest.y1 = static_cast<SHORT>(y);
        switch (kind) {
        case Kind::First:
            rest.firstRun = static_cast<SHORT>(n - j);
            piece.firstRun = static_cast<SHORT>(j);
            piece.runs = 0;
            piece.lastRun = 0;
            break;
        case Kind::Whole:
            rest.firstRun = static_cast<SHORT>(n - j);
            rest.initialError = static_cast<SHORT>(error_);
            rest.runs = static_cast<SHORT>(line_.runs - run_ - 1);
            piece.runs = static_cast<SHORT>(run_);
            piece.lastRun = static_cast<SHORT>(j);
            break;
        case Kind::Last:
            rest.firstRun = 0;
            rest.runs = 0;
            rest.lastRun = static_cast<SHORT>(n - j);
            piece.lastRun = static_cast<SHORT>(j);
            break;
        }
        // A line that began with an empty first run can leave the piece with only a last run; it
        // is moved to the front so that the piece starts with pixels.
        if (piece.firstRun == 0 && piece.runs == 0) {
            piece.firstRun = piece.lastRun;
            piece.lastRun = 0;
        }
        EndPieceAt(piece, x - line_.stepX, y - line_.stepY);
    }

    void CutAfterRun(Kind kind, RELineSegment& rest, RELineSegment& piece)
    {
        rest.x1 = static_cast<SHORT>(x_);
        rest.y1 = static_cast<SHORT>(y_);
        rest.firstRun = 0;
        // Only first and whole runs arrive here, as MorePixels is false for the last one. After a
        // first run the error and the whole-run count of the remainder are still those of the
        // line.
        if (kind == Kind::First) {
            piece.runs = 0;
        } else {
            rest.initialError = static_cast<SHORT>(error_);
            rest.runs = static_cast<SHORT>(line_.runs - run_ - 1);
            piece.runs = static_cast<SHORT>(run_ + 1);
        }
        piece.lastRun = 0;
        // Undoing the slice and one step gives the last pixel inside the band.
        EndPieceAt(piece, x_ - line_.sliceX - line_.stepX, y_ - line_.sliceY - line_.stepY);
    }

    // This must be a copy: RBSplitLineAtBand passes the same segment as source and as rest, which
    // is rewritten while these counts are still being read.
    const RELineSegment line_;
    WORD first_;
    WORD last_;
    int x_ = 0, y_ = 0;
    int error_ = 0;
    int run_ = 0;
};

} // namespace

int RBSplitLineAtBand(WORD firstRow, WORD lastRow, RELineSegment& line, RELineSegment& piece)
{
    LineWalk walk(line, firstRow, lastRow);
    // The cut writes only the fields that change, so rest has to hold the line's steps, error
    // increments and last run already; passing the line itself ensures that.
    return walk.Split(line, piece);
}

} // namespace qx::render

/*
 * Converts row or column numbers between two extents through one ratio, larger to smaller, held as
 * quotient q_, remainder r_ and divisor d_. Each lookup subtracts its own axis's origin, applies
 * MulRatio or InverseRatio as enlarging_ decides, and adds the other origin. VisibleSource uses
 * one mapper per axis to carry a clipped destination back to the source.
 */
#include "render/image/scale_mapper.h"

namespace qx::render {

ScaleMapper::ScaleMapper(SHORT sourceOrigin, SHORT sourceExtent, SHORT destOrigin, SHORT destExtent)
    : sourceOrigin_(sourceOrigin), destOrigin_(destOrigin), enlarging_(destExtent > sourceExtent)
{
    const WORD larger = static_cast<WORD>(enlarging_ ? destExtent : sourceExtent);
    const WORD smaller = static_cast<WORD>(enlarging_ ? sourceExtent : destExtent);
    // A zero smaller extent leaves the ratio at its default of 1, so d_ is not zero when divided
    // by.
    if (smaller != 0) {
        q_ = static_cast<WORD>(larger / smaller);
        r_ = static_cast<WORD>(larger % smaller);
        d_ = smaller;
    }
}

SHORT ScaleMapper::MulRatio(SHORT t) const
{
    // For 10 rows to 4, q_ = 2, r_ = 2 and d_ = 4, so rows 0 to 3 start at 0, 2, 5 and 7.
    return static_cast<SHORT>(q_ * t + (r_ * t) / d_);
}

SHORT ScaleMapper::InverseRatio(SHORT t) const
{
    const int divisor = q_ * d_ + r_;
    const auto f = static_cast<SHORT>(divisor != 0 ? t * d_ / divisor : 0);
    // Truncated starts can let f + 1 fit too: in 10 to 4, t = 2 gives f = 0, but MulRatio(1) is 2,
    // so the answer is 1.
    return MulRatio(static_cast<SHORT>(f + 1)) <= t ? static_cast<SHORT>(f + 1) : f;
}

SHORT ScaleMapper::SourceFirst(SHORT y) const
{
    const auto t = static_cast<SHORT>(y - destOrigin_);
    return static_cast<SHORT>((enlarging_ ? InverseRatio(t) : MulRatio(t)) + sourceOrigin_);
}

SHORT ScaleMapper::SourceLast(SHORT y) const
{
    const auto t = static_cast<SHORT>(y - destOrigin_);
    if (enlarging_)
        return static_cast<SHORT>(InverseRatio(t) + sourceOrigin_);
    // The row before the next block's start: in 10 to 4, row 1 covers 2 to 4.
    return static_cast<SHORT>(MulRatio(static_cast<SHORT>(t + 1)) + sourceOrigin_ - 1);
}

SHORT ScaleMapper::DestFirst(SHORT s) const
{
    const auto t = static_cast<SHORT>(s - sourceOrigin_);
    return static_cast<SHORT>((enlarging_ ? MulRatio(t) : InverseRatio(t)) + destOrigin_);
}

SHORT ScaleMapper::DestLast(SHORT s) const
{
    const auto t = static_cast<SHORT>(s - sourceOrigin_);
    if (!enlarging_)
        return static_cast<SHORT>(InverseRatio(t) + destOrigin_);
    return static_cast<SHORT>(MulRatio(static_cast<SHORT>(t + 1)) + destOrigin_ - 1);
}

KVRECT ScaleMapper::VisibleSource(const KVRECT& source, const KVRECT& dest, const KVRECT& visible)
{
    const ScaleMapper rows(source.top, static_cast<SHORT>(source.bottom - source.top), dest.top,
                           static_cast<SHORT>(dest.bottom - dest.top));
    const ScaleMapper columns(0, static_cast<SHORT>(source.right - source.left), 0,
                              static_cast<SHORT>(dest.right - dest.left));
    // Right and bottom are exclusive, so the last visible index is mapped and one added: in 10 to
    // 4, visible 1 to 3 gives 2 to 7.
    return {static_cast<SHORT>(source.left + columns.SourceFirst(static_cast<SHORT>(visible.left - dest.left))),
            rows.SourceFirst(visible.top),
            static_cast<SHORT>(source.left + columns.SourceLast(static_cast<SHORT>(visible.right - dest.left - 1)) + 1),
            static_cast<SHORT>(rows.SourceLast(static_cast<SHORT>(visible.bottom - 1)) + 1)};
}

} // namespace qx::render

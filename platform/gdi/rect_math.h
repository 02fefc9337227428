/*
 * Small helpers that test, combine and move rectangles, treating one without width or height as
 * covering nothing.
 */
#pragma once
// Rectangle arithmetic on exclusive right and bottom edges.
#include "platform/win/types.h"

namespace qx::gdi {

inline bool IsEmpty(const RECTL& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

inline RECTL Intersect(const RECTL& a, const RECTL& b)
{
    RECTL r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    // Rectangles that only touch share no pixel, and every empty result becomes the same zero
    // rectangle.
    return IsEmpty(r) ? RECTL{0, 0, 0, 0} : r;
}

inline RECTL Union(const RECTL& a, const RECTL& b)
{
    // An empty side is skipped, or a zero rectangle would stretch the box to the origin.
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
            a.bottom > b.bottom ? a.bottom : b.bottom};
}

inline bool Contains(const RECTL& outer, const RECTL& inner)
{
    // Only edges are compared, so an empty inner rectangle lying elsewhere is not contained.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

inline RECTL Offset(const RECTL& r, LONG dx, LONG dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace qx::gdi

#pragma once
// Rectangle and band arithmetic shared by the drawing calls.
#include <algorithm>

#include "render/buffer/render_buffer.h"

namespace qx::render {

// The intersection of a and b in `out`; false when it is empty.
inline bool RBIntersect(const KVRECT& a, const KVRECT& b, KVRECT& out)
{
    out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

// A rectangle turned a quarter turn onto a rotated page of `height` rows.
inline KVRECT RBTurnRect(const KVRECT& r, int height)
{
    return {static_cast<SHORT>(height - r.bottom), r.left, static_cast<SHORT>(height - r.top), r.right};
}

// The band that holds page row `row`.
inline WORD RBBandOf(const RenderBuffer& buffer, int row)
{
    return static_cast<WORD>(static_cast<WORD>(row) / buffer.Page().wBandHeight);
}

} // namespace qx::render

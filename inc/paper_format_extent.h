#pragma once
// The printable extent of a paper format, its turn for an orientation and the margin steps that
// job preparation, the page data and the page features all take alike. Extents are computed
// in 64 bits: a format's width is a DWORD.
#include <cstdint>

#include "inc/capability_records.h"

namespace qx {

constexpr int64_t PrintableWidth(const PAPERFORMAT& format)
{
    return int64_t{format.dwWidth} - format.wLeftMargin - format.wRightMargin;
}

constexpr int64_t PrintableHeight(const PAPERFORMAT& format)
{
    return int64_t{format.dwHeight} - format.wTopMargin - format.wBottomMargin;
}

// Turned when the rotation for the orientation (portrait for 1) is 90 or 270.
constexpr bool IsTurned(const PAPERFORMAT& format, int orientation)
{
    const SHORT rotation = orientation == 1 ? format.sPortraitRotation : format.sLandscapeRotation;
    return rotation == 90 || rotation == 270;
}

constexpr void ClearMargins(PAPERFORMAT& format)
{
    format.wLeftMargin = format.wRightMargin = format.wTopMargin = format.wBottomMargin = 0;
}

// Width and height lose the minimum margins.
constexpr void RemoveMinimumMargins(PAPERFORMAT& format)
{
    format.dwWidth -= format.wMinLeftMargin + format.wMinRightMargin;
    format.dwHeight -= format.wMinTopMargin + format.wMinBottomMargin;
}

} // namespace qx

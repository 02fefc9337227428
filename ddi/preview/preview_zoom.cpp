/*
 * Converts between view pixels and hundredths of an inch on the page. A click first shifts the
 * stored centre, and ZoomInto then builds the visible window around that centre, adjusting the
 * caller's centre in place. Both treat a zero resolution as nothing to compute, which also keeps
 * it out of the divisions.
 */
#include "ddi/preview/preview_zoom.h"

#include <algorithm>
#include <cstdint>

namespace qx::preview {

namespace {

DWORD Moved(DWORD centre, LONG click, LONG viewEnd, DWORD pixelsPerInch)
{
    if (pixelsPerInch == 0)
        return centre;
    // Signed 64-bit arithmetic lets a click left of the middle go negative before the clamp: 30 +
    // (0 - 200) * 100 / 100 is -170, stored as 0.
    const int64_t moved = int64_t{centre} + (int64_t{click} - viewEnd / 2) * 100 / pixelsPerInch;
    return static_cast<DWORD>(std::clamp<int64_t>(moved, 0, 0xFFFF));
}

} // namespace

void MoveZoomCentre(DWORD centre[2], POINT click, const RECT& view, DWORD pixelsPerInchX, DWORD pixelsPerInchY)
{
    centre[0] = Moved(centre[0], click.x, view.right, pixelsPerInchX);
    centre[1] = Moved(centre[1], click.y, view.bottom, pixelsPerInchY);
}

std::optional<ZoomWindow> ZoomInto(const PreviewImage& target, DWORD centre[2], int level, const RECT& view,
                                   DWORD screenPpiX, DWORD screenPpiY)
{
    ZoomWindow zoom{screenPpiX * static_cast<DWORD>(level), screenPpiY * static_cast<DWORD>(level), {}};
    if (zoom.pixelsPerInchX == 0 || zoom.pixelsPerInchY == 0)
        return std::nullopt;
    // 200 pixels at 100 pixels per inch and level 2 give 200 * 100 / 200 = 100 hundredths.
    const auto w = static_cast<WORD>((int64_t{view.right} - view.left) * 100 / zoom.pixelsPerInchX);
    const auto h = static_cast<WORD>((int64_t{view.bottom} - view.top) * 100 / zoom.pixelsPerInchY);
    target.ClampZoomCentre(centre, w, h);
    const DWORD pageWidth = target.PageWidthHundredths(), pageHeight = target.PageHeightHundredths();
    // Subtracting at most the centre itself stops the unsigned edge at 0 instead of wrapping.
    const auto left = static_cast<WORD>(centre[0] - std::min<DWORD>(centre[0], w / 2u));
    const auto top = static_cast<WORD>(centre[1] - std::min<DWORD>(centre[1], h / 2u));
    // The far edge stops at the page's end but never falls before the near edge.
    zoom.rect = {left, top, static_cast<WORD>(std::min<DWORD>(DWORD{left} + w, std::max(pageWidth, DWORD{left}))),
                 static_cast<WORD>(std::min<DWORD>(DWORD{top} + h, std::max(pageHeight, DWORD{top})))};
    return zoom;
}

} // namespace qx::preview

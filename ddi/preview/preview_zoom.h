#pragma once
// Zooming into a page of the preview: the centre a click moves to, and the window on the page
// (1/100 inch) that the zoom picture shows at a level (1: an inch of paper on an inch of
// screen; 2: twice that).
#include <array>
#include <optional>

#include "ddi/preview/preview_image.h"
#include "platform/win/types.h"

namespace qx::preview {

// Moves the centre by the click's distance from the view's centre, at the current level's
// pixels per inch. A centre pushed past the page's left or top edge stops at 0.
void MoveZoomCentre(DWORD centre[2], POINT click, const RECT& view, DWORD pixelsPerInchX, DWORD pixelsPerInchY);

struct ZoomWindow {
    DWORD pixelsPerInchX, pixelsPerInchY;
    std::array<WORD, 4> rect; // left, top, right, bottom
};

// The zoom window of the target page at `level` around the centre, which is kept on the page;
// a window larger than the page takes the whole page. None without screen resolution.
std::optional<ZoomWindow> ZoomInto(const PreviewImage& target, DWORD centre[2], int level, const RECT& view,
                                   DWORD screenPpiX, DWORD screenPpiY);

} // namespace qx::preview

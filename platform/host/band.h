#pragma once
// One pass of the page's drawing over the device surface: where the band lies on the
// page, and the engine objects each drawing call gets for it.
#include "platform/gdi/clip.h"
#include "platform/gdi/surface.h"
#include "platform/host/drawing.h"
#include "platform/host/hook_table.h"
#include "platform/host/object_cache.h"

#include <memory>

namespace qx::host {

struct Band {
    const HookTable& hooks;
    gdi::Surface& target;
    ObjectCache& cache;
    // The page position of the surface's top left.
    POINTL origin;

    RECTL Rect() const { return target.Bounds(); }
    // The driver takes this call for its surface.
    bool Hooked(FLONG hook, ULONG index) const { return (target.hooks & hook) && hooks.Has(index); }
    template <class Function>
    Function Hook(ULONG index) const
    {
        return hooks.Get<Function>(index);
    }

    POINTL ToBand(POINTL p) const { return {p.x - origin.x, p.y - origin.y}; }
    RECTL ToBand(const RECTL& r) const { return {r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y}; }
    // The page origin on the surface, for brush alignment.
    POINTL BrushOrigin() const { return {-origin.x, -origin.y}; }

    // The clip object for drawing within `bounds` (band coordinates), or null when none
    // of it can show on this band.
    std::unique_ptr<gdi::Clip> ClipFor(const ClipSpec& desc, const RECTL& bounds) const;
    // The clip's rectangles on this band.
    std::vector<RECTL> ClipRects(const ClipSpec& desc) const;
};

} // namespace qx::host

// Area fills on a band: a region painted with a brush, a rectangle filled by a blit.
#include "platform/host/draw_ops.h"

namespace qx::host::draw {

// Fills areas with a brush and no source bitmap. Paint takes the whole band as its bounds, so the
// clip alone gives the shape, while FillRect sends its rectangle to the blit hook with a raster
// operation that uses just the brush. Both answer true when nothing falls on the band.
bool Paint(const Band& band, const ClipSpec& region, const Brush& brush, MIX mix)
{
    auto clip = band.ClipFor(region, band.Rect());
    if (!clip)
        return true;
    if (!band.Hooked(HOOK_PAINT, INDEX_DrvPaint))
        return false;
    // On a band at 0,100 the origin is 0,-100, which keeps a pattern aligned across the band edge.
    POINTL origin = band.BrushOrigin();
    return band.Hook<PFN_DrvPaint>(INDEX_DrvPaint)(&band.target, clip.get(), band.cache.BrushFor(brush), &origin,
                                                    mix) == TRUE;
}

bool FillRect(const Band& band, const RECTL& rect, const Brush& brush, const ClipSpec& clip)
{
    RECTL target = band.ToBand(rect);
    auto clipObject = band.ClipFor(clip, target);
    if (!clipObject)
        return true;
    if (!band.Hooked(HOOK_BITBLT, INDEX_DrvBitBlt))
        return false;
    POINTL origin = band.BrushOrigin();
    return band.Hook<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(&band.target, nullptr, nullptr, clipObject.get(), nullptr,
                                                      &target, nullptr, nullptr, band.cache.BrushFor(brush),
                                                      &origin, ROP4_PATCOPY) == TRUE;
}

} // namespace qx::host::draw

// Bitmaps copied and stretched onto a band.
#include "platform/host/draw_ops.h"

namespace qx::host::draw {
namespace {

// Issues the driver's blit hooks for one band. Each call moves its destination into band
// coordinates and asks the band for a clip object; a null clip means nothing shows here, so it
// answers true without calling the driver. The hook is checked only after that, so a missing hook
// counts as a failure just on bands the bitmap touches.
RECTL PlacedAt(const Band& band, const SourceSurface& source, POINTL dest)
{
    // A 16x4 bitmap at page 0,98 on a band with origin 0,100 is placed at 0,-2,16,2.
    const POINTL at = band.ToBand(dest);
    return {at.x, at.y, at.x + source.surface->sizlBitmap.cx, at.y + source.surface->sizlBitmap.cy};
}

// Neutral colour adjustment: no illuminant change, gammas and the reference white at 1.0.
COLORADJUSTMENT NeutralAdjustment()
{
    COLORADJUSTMENT adjustment{};
    adjustment.caSize = sizeof(COLORADJUSTMENT);
    adjustment.caRedGamma = adjustment.caGreenGamma = adjustment.caBlueGamma = 10000;
    adjustment.caReferenceWhite = 10000;
    return adjustment;
}

} // namespace

bool BitBlt(const Band& band, const SourceSurface& source, POINTL dest, const ClipSpec& clip, ROP4 rop4)
{
    RECTL target = PlacedAt(band, source, dest);
    auto clipObject = band.ClipFor(clip, target);
    if (!clipObject)
        return true;
    if (!band.Hooked(HOOK_BITBLT, INDEX_DrvBitBlt))
        return false;
    // The target keeps its full size even where it leaves the band, so the source starts at its
    // own top left on every band and the clip object does the cutting.
    POINTL sourceOrigin{0, 0};
    return band.Hook<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(&band.target, source.surface.get(), nullptr, clipObject.get(),
                                                      source.xlate.get(), &target, &sourceOrigin, nullptr, nullptr,
                                                      nullptr, rop4) == TRUE;
}

bool CopyBits(const Band& band, const SourceSurface& source, POINTL dest, const ClipSpec& clip)
{
    RECTL target = PlacedAt(band, source, dest);
    auto clipObject = band.ClipFor(clip, target);
    if (!clipObject)
        return true;
    if (!band.Hooked(HOOK_COPYBITS, INDEX_DrvCopyBits))
        return false;
    POINTL sourceOrigin{0, 0};
    return band.Hook<PFN_DrvCopyBits>(INDEX_DrvCopyBits)(&band.target, source.surface.get(), clipObject.get(),
                                                          source.xlate.get(), &target, &sourceOrigin) == TRUE;
}

bool StretchBlt(const Band& band, const SourceSurface& source, const RECTL& dest, const ClipSpec& clip, ULONG mode)
{
    RECTL target = band.ToBand(dest);
    auto clipObject = band.ClipFor(clip, target);
    if (!clipObject)
        return true;
    if (!band.Hooked(HOOK_STRETCHBLT, INDEX_DrvStretchBlt))
        return false;
    // The whole source goes to the whole destination, on or off the band. Cutting either one here
    // would change the scale from band to band.
    RECTL whole{0, 0, source.surface->sizlBitmap.cx, source.surface->sizlBitmap.cy};
    COLORADJUSTMENT adjustment = NeutralAdjustment();
    POINTL halftoneOrigin{0, 0};
    return band.Hook<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt)(&band.target, source.surface.get(), nullptr,
                                                              clipObject.get(), source.xlate.get(), &adjustment,
                                                              &halftoneOrigin, &target, &whole, nullptr,
                                                              mode) == TRUE;
}

} // namespace qx::host::draw

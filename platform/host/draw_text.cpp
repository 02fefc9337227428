// Text on a band: the string laid out in a realized font and handed to the driver.
#include "platform/gdi/string_object.h"
#include "platform/host/draw_ops.h"

namespace qx::host::draw {

// Lays out a string in a cached font at its band position and hands it to the driver's text hook.
// Layout comes before clipping because the string's background rectangle supplies the bounds, so a
// font or layout failure is reported even on a band the text would miss.
bool TextOut(const Band& band, const TextRequest& request)
{
    gdi::Font* font = band.cache.FontFor(request.font);
    if (!font)
        return false;
    auto string = gdi::StringObject::Create(*font, request.text, band.ToBand(request.origin));
    if (!string)
        return false;
    RECTL background = string->Background();
    auto clip = band.ClipFor(request.clip, string->rclBkGround);
    if (!clip)
        return true;
    if (!band.Hooked(HOOK_TEXTOUT, INDEX_DrvTextOut))
        return false;
    auto foreground = band.cache.SolidBrush(request.colour);
    auto opaque = request.background ? band.cache.SolidBrush(*request.background) : nullptr;
    POINTL origin = band.BrushOrigin();
    // The background's rectangle, brush and copy mix go together; without a background the first
    // two are null.
    const MIX mix = request.background ? kCopyMix : kTransparentMix;
    return band.Hook<PFN_DrvTextOut>(INDEX_DrvTextOut)(&band.target, string.get(), font, clip.get(), nullptr,
                                                        request.background ? &background : nullptr, foreground.get(),
                                                        opaque.get(), &origin, mix) == TRUE;
}

} // namespace qx::host::draw

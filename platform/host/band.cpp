// Clip objects for a band.
#include "platform/host/band.h"

#include "platform/gdi/rect_math.h"

#include <algorithm>

namespace qx::host {

// Cuts a page clip down to one band and wraps what is left in an engine clip object. ClipFor
// answers null when nothing can show, judged first by the bounds alone and then by the rectangles
// ClipRects returns, so callers take null to mean there is nothing to draw.
std::vector<RECTL> Band::ClipRects(const ClipSpec& desc) const
{
    if (desc.kind == ClipSpec::Kind::None)
        return {Rect()};
    std::vector<RECTL> rects;
    for (const RECTL& r : desc.rects) {
        const RECTL part = gdi::Intersect(ToBand(r), Rect());
        if (!gdi::IsEmpty(part))
            rects.push_back(part);
    }
    return rects;
}

std::unique_ptr<gdi::Clip> Band::ClipFor(const ClipSpec& desc, const RECTL& bounds) const
{
    if (gdi::IsEmpty(gdi::Intersect(bounds, Rect())))
        return nullptr;
    // Bounds 10,10,301,151 reach below a 400x100 band and get its rectangle as clip; bounds wholly
    // inside get a trivial one.
    if (desc.kind == ClipSpec::Kind::None)
        return gdi::Contains(Rect(), bounds) ? gdi::Clip::Trivial(Rect()) : gdi::Clip::Rect(Rect());
    std::vector<RECTL> rects = ClipRects(desc);
    const bool shows = std::any_of(rects.begin(), rects.end(),
                                   [&](const RECTL& r) { return !gdi::IsEmpty(gdi::Intersect(r, bounds)); });
    if (!shows)
        return nullptr;
    return rects.size() == 1 ? gdi::Clip::Rect(rects.front()) : gdi::Clip::Region(std::move(rects));
}

} // namespace qx::host

#pragma once
// World transforms of device contexts: composing them and mapping points through them.
#include "platform/window/gdi_impl.h"

#include <cstddef>
#include <string_view>

namespace qx::window {

// `first` applied, then `second`.
XFORM XformMultiply(const XFORM& first, const XFORM& second);

struct PointF {
    double x;
    double y;
};
// A logical point on the DC's canvas: world transform, then the window and viewport origins.
PointF LogicalToCanvas(const Dc& dc, double x, double y);

} // namespace qx::window

namespace qx::window {

// Text drawn on the canvas of an advanced-mode DC or one aligned to the baseline: glyph
// outlines under the world transform, with the font's underline, strike-out and the bold and
// italic it asks for (simulated when no face of that style is installed).
bool UsesWorldText(const Dc& dc);
BOOL WorldTextOut(Dc& dc, int x, int y, std::u16string_view text);

// The rendered glyphs kept between calls: switching the store on or off empties it.
void SetGlyphCacheEnabled(bool enabled);
size_t GlyphCacheBytes();

} // namespace qx::window

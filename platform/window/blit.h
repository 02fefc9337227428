#pragma once
// Blits: a raster operation over a target rectangle, each pixel from its nearest source pixel
// (rows and columns are dropped or repeated, never blended).
#include "platform/window/gdi_impl.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace qx::window {

COLORREF Rop3(BYTE rop, COLORREF p, COLORREF s, COLORREF d);
COLORREF BrushColour(const Dc& dc);
bool UsesSource(BYTE rop);

inline constexpr BYTE kSourceCopy = 0xCC;

// The source rectangle of a blit; a mirrored side runs from its far edge back.
struct BlitSource {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool mirrorX = false;
    bool mirrorY = false;
};

// `to` is in canvas coordinates; `sample`(x, y) gives the source pixel as the target takes it,
// or nothing where the source has none (that target pixel is left alone).
template <typename Sample>
void BlitFrom(Dc& target, RECT to, const BlitSource& source, DWORD rop, Sample sample)
{
    if (!target.canvas)
        return;
    const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    const bool withSource = UsesSource(code);
    const RECT area = DrawArea(target);
    const COLORREF pattern = BrushColour(target);
    const int64_t width = to.right - to.left;
    const int64_t height = to.bottom - to.top;
    if (width <= 0 || height <= 0)
        return;
    for (LONG y = std::max(to.top, area.top); y < std::min(to.bottom, area.bottom); ++y) {
        const int64_t dy = source.mirrorY ? to.bottom - 1 - y : y - to.top;
        const int py = source.y + static_cast<int>(dy * source.height / height);
        for (LONG x = std::max(to.left, area.left); x < std::min(to.right, area.right); ++x) {
            COLORREF s = 0;
            if (withSource) {
                const int64_t dx = source.mirrorX ? to.right - 1 - x : x - to.left;
                const std::optional<COLORREF> pixel = sample(source.x + static_cast<int>(dx * source.width / width), py);
                if (!pixel)
                    continue;
                s = *pixel;
            }
            // A plain copy, the common case, needs neither the pattern nor the target pixel.
            target.canvas->Put(x, y, code == kSourceCopy ? s : Rop3(code, pattern, s, target.canvas->At(x, y)));
        }
    }
}

} // namespace qx::window

#pragma once
// Blits: a raster operation over a target rectangle, each pixel from its nearest source pixel
// (rows and columns are dropped or repeated, never blended).
#include "platform/window/gdi_impl.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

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

// Where a blit lands: `to` (canvas coordinates) clipped to the target's drawing area, and the
// source row and column of each target row and column, worked out once for the whole blit.
class BlitGrid {
public:
    BlitGrid(const Dc& target, RECT to, const BlitSource& source, bool withSource) : to_(to), source_(source)
    {
        const RECT area = DrawArea(target);
        left = std::max(to.left, area.left);
        right = std::min(to.right, area.right);
        top = std::max(to.top, area.top);
        bottom = std::min(to.bottom, area.bottom);
        if (Empty() || !withSource)
            return;
        columns_.resize(static_cast<size_t>(right - left));
        const int64_t width = to.right - to.left;
        for (LONG x = left; x < right; ++x) {
            const int64_t dx = source.mirrorX ? to.right - 1 - x : x - to.left;
            columns_[static_cast<size_t>(x - left)] = source.x + static_cast<int>(dx * source.width / width);
        }
    }

    bool Empty() const { return to_.right <= to_.left || to_.bottom <= to_.top || left >= right || top >= bottom; }
    int SourceColumn(LONG x) const { return columns_[static_cast<size_t>(x - left)]; }
    int SourceRow(LONG y) const
    {
        const int64_t dy = source_.mirrorY ? to_.bottom - 1 - y : y - to_.top;
        return source_.y + static_cast<int>(dy * source_.height / (to_.bottom - to_.top));
    }

    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

private:
    RECT to_;
    BlitSource source_;
    std::vector<int> columns_;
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
    const BlitGrid grid(target, to, source, withSource);
    if (grid.Empty())
        return;
    const COLORREF pattern = BrushColour(target);
    Canvas& canvas = *target.canvas;
    for (LONG y = grid.top; y < grid.bottom; ++y) {
        const int py = grid.SourceRow(y);
        for (LONG x = grid.left; x < grid.right; ++x) {
            COLORREF s = 0;
            if (withSource) {
                const std::optional<COLORREF> pixel = sample(grid.SourceColumn(x), py);
                if (!pixel)
                    continue;
                s = *pixel;
            }
            // A plain copy, the common case, needs neither the pattern nor the target pixel.
            canvas.Put(x, y, code == kSourceCopy ? s : Rop3(code, pattern, s, canvas.At(x, y)));
        }
    }
}

} // namespace qx::window

#pragma once
// Blits: a raster operation over a target rectangle, each pixel from its nearest source pixel
// (rows and columns are dropped or repeated, never blended), or, where a stretch shrinks in
// black-on-white or white-on-black mode, from all the source pixels it covers, ANDed or ORed
// so that thin dark (or light) lines survive.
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
    // One past the last source column (row) that target column x (row y) covers; unmirrored.
    int SourceColumnEnd(LONG x) const
    {
        const int64_t dx = x + 1 - to_.left;
        return std::max(SourceColumn(x) + 1, source_.x + static_cast<int>(dx * source_.width / (to_.right - to_.left)));
    }
    int SourceRowEnd(LONG y) const
    {
        const int64_t dy = y + 1 - to_.top;
        return std::max(SourceRow(y) + 1, source_.y + static_cast<int>(dy * source_.height / (to_.bottom - to_.top)));
    }
    // A shrinking, unmirrored stretch, whose target pixels cover several source pixels.
    bool Shrinks() const
    {
        return !source_.mirrorX && !source_.mirrorY &&
               (source_.width > to_.right - to_.left || source_.height > to_.bottom - to_.top);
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

// How a shrinking stretch joins the source pixels a target pixel covers.
enum class StretchJoin { Nearest, And, Or };

// The colour of the source block [c0, c1) x [r0, r1), joined; nothing when it has no pixel.
template <typename Sample>
std::optional<COLORREF> JoinedSample(Sample& sample, StretchJoin join, int c0, int c1, int r0, int r1)
{
    std::optional<COLORREF> joined;
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            if (const std::optional<COLORREF> pixel = sample(c, r))
                joined = !joined ? *pixel : join == StretchJoin::And ? (*joined & *pixel) : (*joined | *pixel);
    return joined;
}

// `to` is in canvas coordinates; `sample`(x, y) gives the source pixel as the target takes it,
// or nothing where the source has none (that target pixel is left alone).
template <typename Sample>
void BlitFrom(Dc& target, RECT to, const BlitSource& source, DWORD rop, Sample sample,
              StretchJoin join = StretchJoin::Nearest)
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
    const bool joined = withSource && join != StretchJoin::Nearest && grid.Shrinks();
    for (LONG y = grid.top; y < grid.bottom; ++y) {
        const int py = grid.SourceRow(y);
        for (LONG x = grid.left; x < grid.right; ++x) {
            COLORREF s = 0;
            if (withSource) {
                const std::optional<COLORREF> pixel =
                    joined ? JoinedSample(sample, join, grid.SourceColumn(x), grid.SourceColumnEnd(x), py,
                                          grid.SourceRowEnd(y))
                           : sample(grid.SourceColumn(x), py);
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

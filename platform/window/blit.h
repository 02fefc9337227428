#pragma once
// Blits: a raster operation over a target rectangle, each pixel from its nearest source pixel
// (rows and columns are dropped or repeated, never blended), or, where a stretch shrinks in
// black-on-white or white-on-black mode, from all the source pixels it covers, ANDed or ORed
// so that thin dark (or light) lines survive.
#include "platform/window/gdi_impl.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qx::window {

COLORREF Rop3(BYTE rop, COLORREF p, COLORREF s, COLORREF d);
COLORREF BrushColour(const Dc& dc);
bool UsesSource(BYTE rop);
bool UsesTarget(BYTE rop);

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
        if (!Shrinks())
            return;
        columnEnds_.resize(columns_.size());
        for (LONG x = left; x < right; ++x) {
            const int64_t dx = x + 1 - to.left;
            columnEnds_[static_cast<size_t>(x - left)] =
                std::max(SourceColumn(x) + 1, source.x + static_cast<int>(dx * source.width / width));
        }
    }

    bool Empty() const { return to_.right <= to_.left || to_.bottom <= to_.top || left >= right || top >= bottom; }
    int SourceColumn(LONG x) const { return columns_[static_cast<size_t>(x - left)]; }
    int SourceRow(LONG y) const
    {
        const int64_t dy = source_.mirrorY ? to_.bottom - 1 - y : y - to_.top;
        return source_.y + static_cast<int>(dy * source_.height / (to_.bottom - to_.top));
    }
    // The source column of each target column from `left` on.
    std::span<const int> SourceColumns() const { return columns_; }
    // One past the last source column of each target column from `left` on; only a shrinking
    // stretch has them.
    std::span<const int> SourceColumnEnds() const { return columnEnds_; }
    // One past the last source row that target row y covers; unmirrored.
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
    std::vector<int> columnEnds_;
};

// How a shrinking stretch joins the source pixels a target pixel covers.
enum class StretchJoin { Nearest, And, Or };

// The source pixels of target row y, nearest or joined; nothing where the source has none.
template <typename SourceRows>
void SampleRow(const BlitGrid& grid, LONG y, SourceRows& rows, StretchJoin join,
               std::vector<std::optional<COLORREF>>& line)
{
    const std::span<const int> columns = grid.SourceColumns();
    if (join == StretchJoin::Nearest) {
        const auto row = rows(grid.SourceRow(y));
        for (size_t i = 0; i < line.size(); ++i)
            line[i] = row(columns[i]);
        return;
    }
    // AND and OR do not care in which order the covered pixels are joined: row by row is cheapest.
    const std::span<const int> ends = grid.SourceColumnEnds();
    std::fill(line.begin(), line.end(), std::nullopt);
    for (int r = grid.SourceRow(y), rowEnd = grid.SourceRowEnd(y); r < rowEnd; ++r) {
        const auto row = rows(r);
        for (size_t i = 0; i < line.size(); ++i) {
            std::optional<COLORREF>& joined = line[i];
            for (int c = columns[i]; c < ends[i]; ++c)
                if (const std::optional<COLORREF> pixel = row(c))
                    joined = !joined ? *pixel : join == StretchJoin::And ? (*joined & *pixel) : (*joined | *pixel);
        }
    }
}

// `to` is in canvas coordinates; `rows`(y) reads source row y, once per target row, as a
// function of the column giving the source pixel as the target takes it, or nothing where the
// source has none (that target pixel is left alone).
template <typename SourceRows>
void BlitFrom(Dc& target, RECT to, const BlitSource& source, DWORD rop, SourceRows rows,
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
    if (!withSource && !UsesTarget(code)) {
        for (LONG y = grid.top; y < grid.bottom; ++y)
            canvas.Fill(grid.left, y, grid.right - grid.left, Rop3(code, pattern, 0, 0));
        return;
    }
    const StretchJoin rowJoin = withSource && grid.Shrinks() ? join : StretchJoin::Nearest;
    std::vector<std::optional<COLORREF>> line(withSource ? static_cast<size_t>(grid.right - grid.left) : 0);
    for (LONG y = grid.top; y < grid.bottom; ++y) {
        if (withSource)
            SampleRow(grid, y, rows, rowJoin, line);
        // A DIB section's pixels are bits; any other canvas's row is written in place.
        COLORREF* out = canvas.dib ? nullptr : canvas.Row(y);
        for (LONG x = grid.left; x < grid.right; ++x) {
            COLORREF s = 0;
            if (withSource) {
                const std::optional<COLORREF>& pixel = line[static_cast<size_t>(x - grid.left)];
                if (!pixel)
                    continue;
                s = *pixel;
            }
            // A plain copy, the common case, needs neither the pattern nor the target pixel.
            const COLORREF colour =
                code == kSourceCopy ? s : Rop3(code, pattern, s, out ? out[x] : canvas.At(x, y));
            if (out)
                out[x] = canvas.Stored(colour);
            else
                canvas.Put(x, y, colour);
        }
    }
}

} // namespace qx::window

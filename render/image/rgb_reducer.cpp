#include "render/image/rgb_reducer.h"

#include <algorithm>
#include <utility>

#include "render/image/block_mean.h"

namespace qx::render {

SourceBlock SourceBlockOf(int i, int sourceExtent, int destExtent)
{
    const int first = i * sourceExtent / destExtent;
    if (destExtent >= sourceExtent)
        return {first, 1};
    return {first, std::max(1, (i + 1) * sourceExtent / destExtent - first)};
}

RgbReducer::RgbReducer(std::vector<SourceBlock> columns, ptrdiff_t step) : columns_(std::move(columns)), step_(step)
{
    if (columns_.empty())
        return;
    firstColumn_ = columns_.front().first;
    endColumn_ = firstColumn_;
    firstAt_.reserve(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
        const SourceBlock& column = columns_[i];
        widest_ = std::max(widest_, column.count);
        firstColumn_ = std::min(firstColumn_, column.first);
        endColumn_ = std::max(endColumn_, column.first + column.count);
        firstAt_.push_back(column.first * step_);
        if (column.count != 1)
            continue;
        const bool follows = i > 0 && columns_[i - 1].count == 1 && columns_[i - 1].first + 1 == column.first;
        if (follows)
            ++straightRuns_.back().length;
        else
            straightRuns_.push_back({i, 1});
    }
    sums_.assign(3 * static_cast<size_t>(endColumn_ - firstColumn_), 0);
}

void RgbReducer::Row(std::span<const BYTE* const> rows, const PlaneRow& out)
{
    if (rows.size() > 2 || widest_ > 2)
        GeneralRow(rows, out);
    else if (rows.size() == 1)
        SmallBlockRow<1>(rows, out);
    else
        SmallBlockRow<2>(rows, out);
}

// Blocks of one or two rows by one or two columns, read straight from the source: runs of
// single-pixel columns are copied (or two rows averaged) pixel after pixel, the two-pixel
// columns between them summed; every block holds a power of two pixels, so its mean is a
// shift. The loop works on locals only: its byte stores could alias the members, which the
// compiler would then reload for every pixel. (A Letter photograph: 31 ms summed, 12 ms so.)
template <int kRows>
void RgbReducer::SmallBlockRow(std::span<const BYTE* const> rows, const PlaneRow& out) const
{
    const BYTE* const top = rows[0];
    const BYTE* const bottom = rows[kRows - 1];
    const ptrdiff_t step = step_;
    const ptrdiff_t* const firstAt = firstAt_.data();
    BYTE* const red = out.red;
    BYTE* const green = out.green;
    BYTE* const blue = out.blue;
    size_t i = 0;
    const auto pairColumnsUpTo = [&](size_t end) {
        constexpr int kShift = kRows == 2 ? 2 : 1;
        for (; i < end; ++i) {
            const BYTE* p = top + firstAt[i];
            unsigned b = p[0] + p[step], g = p[1] + p[step + 1], r = p[2] + p[step + 2];
            if constexpr (kRows == 2) {
                p = bottom + firstAt[i];
                b += p[0] + p[step], g += p[1] + p[step + 1], r += p[2] + p[step + 2];
            }
            red[i] = static_cast<BYTE>(r >> kShift);
            green[i] = static_cast<BYTE>(g >> kShift);
            blue[i] = static_cast<BYTE>(b >> kShift);
        }
    };
    for (const StraightRun& run : straightRuns_) {
        pairColumnsUpTo(run.column);
        const BYTE* p = top + firstAt[i];
        const BYTE* q = bottom + firstAt[i];
        for (const size_t end = i + run.length; i < end; ++i, p += step, q += step) {
            if constexpr (kRows == 1) {
                red[i] = p[2], green[i] = p[1], blue[i] = p[0];
            } else {
                red[i] = static_cast<BYTE>((p[2] + q[2]) >> 1);
                green[i] = static_cast<BYTE>((p[1] + q[1]) >> 1);
                blue[i] = static_cast<BYTE>((p[0] + q[0]) >> 1);
            }
        }
    }
    pairColumnsUpTo(columns_.size());
}

// Sums the rows into per-column sums once, then each destination column's block from them.
void RgbReducer::GeneralRow(std::span<const BYTE* const> rows, const PlaneRow& out)
{
    std::fill(sums_.begin(), sums_.end(), 0);
    const size_t width = sums_.size() / 3;
    for (const BYTE* row : rows) {
        const BYTE* pixel = row + firstColumn_ * step_;
        DWORD* sum = sums_.data();
        for (size_t u = 0; u < width; ++u, pixel += step_, sum += 3)
            sum[0] += pixel[0], sum[1] += pixel[1], sum[2] += pixel[2];
    }
    const auto height = static_cast<DWORD>(rows.size());
    BlockMean mean(height);
    for (size_t i = 0; i < columns_.size(); ++i) {
        const DWORD* sum = &sums_[3 * static_cast<size_t>(columns_[i].first - firstColumn_)];
        DWORD blue = 0, green = 0, red = 0;
        for (int n = 0; n < columns_[i].count; ++n, sum += 3)
            blue += sum[0], green += sum[1], red += sum[2];
        const DWORD pixels = static_cast<DWORD>(columns_[i].count) * height;
        if (pixels != mean.Pixels())
            mean = BlockMean(pixels);
        out.red[i] = static_cast<BYTE>(mean(red));
        out.green[i] = static_cast<BYTE>(mean(green));
        out.blue[i] = static_cast<BYTE>(mean(blue));
    }
}

} // namespace qx::render

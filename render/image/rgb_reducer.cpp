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
    lastAt_.reserve(columns_.size());
    for (const SourceBlock& column : columns_) {
        widest_ = std::max(widest_, column.count);
        firstColumn_ = std::min(firstColumn_, column.first);
        endColumn_ = std::max(endColumn_, column.first + column.count);
        firstAt_.push_back(column.first * step_);
        lastAt_.push_back((column.first + column.count - 1) * step_);
    }
    sums_.assign(3 * static_cast<size_t>(endColumn_ - firstColumn_), 0);
}

void RgbReducer::Row(std::span<const BYTE* const> rows, const PlaneRow& out)
{
    if (rows.size() > 2 || widest_ > 2)
        GeneralRow(rows, out);
    else if (rows.size() == 1)
        widest_ <= 1 ? SmallBlockRow<1, 1>(rows, out) : SmallBlockRow<1, 2>(rows, out);
    else
        widest_ <= 1 ? SmallBlockRow<2, 1>(rows, out) : SmallBlockRow<2, 2>(rows, out);
}

// Blocks of one or two rows by one or two columns read straight from the source. Where the
// kernel takes two columns, a column of one pixel counts it twice: the block then always
// holds a power of two pixels and its mean is a shift.
template <int kRows, int kWidth>
void RgbReducer::SmallBlockRow(std::span<const BYTE* const> rows, const PlaneRow& out) const
{
    constexpr int kShift = (kRows == 2 ? 1 : 0) + (kWidth == 2 ? 1 : 0);
    const BYTE* const top = rows[0];
    const BYTE* const bottom = rows[kRows - 1];
    for (size_t i = 0; i < columns_.size(); ++i) {
        unsigned blue = 0, green = 0, red = 0;
        const auto add = [&](const BYTE* pixel) { blue += pixel[0], green += pixel[1], red += pixel[2]; };
        add(top + firstAt_[i]);
        if constexpr (kWidth == 2)
            add(top + lastAt_[i]);
        if constexpr (kRows == 2) {
            add(bottom + firstAt_[i]);
            if constexpr (kWidth == 2)
                add(bottom + lastAt_[i]);
        }
        out.red[i] = static_cast<BYTE>(red >> kShift);
        out.green[i] = static_cast<BYTE>(green >> kShift);
        out.blue[i] = static_cast<BYTE>(blue >> kShift);
    }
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

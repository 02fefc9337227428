#pragma once
// The 24-bit reduction of a stretch: each destination pixel the truncated mean of its block of
// source pixels, per channel, written into red, green and blue planes.
#include <cstddef>
#include <span>
#include <vector>

#include "render/rpl_format.h"

namespace qx::render {

// The source pixels of one destination index of an axis: `count` from `first`.
struct SourceBlock {
    int first;
    int count;
};

// Destination index i of an axis of `destExtent` drawn from `sourceExtent`: a reduced block,
// or a single pixel when the destination is the larger.
SourceBlock SourceBlockOf(int i, int sourceExtent, int destExtent);

// One destination row's planes.
struct PlaneRow {
    BYTE* red;
    BYTE* green;
    BYTE* blue;
};

class RgbReducer {
public:
    // `columns`: the source block of each destination column. Every source row handed over
    // points at its pixel 0, pixel u's blue, green and red bytes lying `step` × u further on:
    // 3 for a DIB row, ± the stride for a DIB column seen as a row.
    RgbReducer(std::vector<SourceBlock> columns, ptrdiff_t step);

    // One destination row from its block's source rows, top to bottom, by the quickest kernel
    // that takes the block.
    void Row(std::span<const BYTE* const> rows, const PlaneRow& out);
    // The same by the kernel that takes any block, the reference of the others.
    void GeneralRow(std::span<const BYTE* const> rows, const PlaneRow& out);

private:
    // Destination columns from `column` on, `length` of them, each taking the one source
    // pixel after the one of the column before.
    struct StraightRun {
        size_t column;
        size_t length;
    };

    template <int kRows>
    void SmallBlockRow(std::span<const BYTE* const> rows, const PlaneRow& out) const;

    std::vector<SourceBlock> columns_;
    ptrdiff_t step_;
    int widest_ = 0;                       // the most source columns of any destination column
    int firstColumn_ = 0;                  // the source columns the destination takes
    int endColumn_ = 0;
    std::vector<ptrdiff_t> firstAt_;       // each column's first source pixel, in bytes
    std::vector<StraightRun> straightRuns_; // every single-pixel column lies in one, in order
    std::vector<DWORD> sums_;              // per source column, the block rows' channel sums
};

} // namespace qx::render

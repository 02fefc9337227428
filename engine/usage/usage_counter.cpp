/*
 * Counts the set bits of each plane row, summed over the rows passed in since Start. For two-bit
 * inks CountRow keeps the first row of a pair in pairRow_ and ANDs the second into it, so the two
 * rows must arrive directly after each other. Counts joins the totals with facts taken from the
 * raster mode.
 */
#include "engine/usage/usage_counter.h"

#include <algorithm>
#include <bit>

namespace qx::usage {
namespace {

constexpr DWORD kOneBitFormat = 1;

DWORD CountDots(std::span<const BYTE> bytes)
{
    DWORD dots = 0;
    for (const BYTE b : bytes) {
        dots += static_cast<DWORD>(std::popcount(b));
    }
    return dots;
}

} // namespace

void UsageDotCounter::Start(bool counting)
{
    counting_ = counting;
    dots_.fill(0);
    doubleDots_.fill(0);
    pairRow_.clear();
}

void UsageDotCounter::CountRow(std::span<const BYTE> row, WORD planeRow, const RASTERMODE& mode, SHORT firstColourRow)
{
    if (planeRow >= kDotEntries || row.empty()) {
        return;
    }
    const std::span<const BYTE> counted = row.first(row.size() - 1);
    dots_[planeRow] += CountDots(counted);
    const bool colour = firstColourRow >= 0 && planeRow >= firstColourRow;
    const bool twoBit = mode.planes[colour ? 1 : 0].dwFormat != kOneBitFormat;
    if (!twoBit) {
        return;
    }
    // Pairs are counted from the ink's own first row: with firstColourRow 3, row 3 opens a pair
    // and row 4 closes it.
    const int indexInInk = colour ? planeRow - firstColourRow : planeRow;
    if (indexInInk % 2 == 0) {
        pairRow_.assign(counted.begin(), counted.end());
        return;
    }
    const size_t paired = std::min(counted.size(), pairRow_.size());
    for (size_t i = 0; i < paired; ++i) {
        pairRow_[i] &= counted[i];
    }
    doubleDots_[planeRow] += CountDots(std::span(pairRow_).first(paired));
}

UsageDotCounts UsageDotCounter::Counts(const RASTERMODE& mode) const
{
    UsageDotCounts counts;
    counts.dots = dots_;
    counts.doubleDots = doubleDots_;
    counts.blackTwoBit = mode.planes[0].dwFormat != kOneBitFormat;
    counts.colourTwoBit = mode.planes[1].dwFormat != kOneBitFormat;
    counts.colourLowerResolution = mode.planes[1].wYResolution < mode.planes[0].wYResolution;
    counts.planeCount = mode.wPlaneCount;
    return counts;
}

// The totals are left alone, so Counts can still be read afterwards.
void UsageDotCounter::Stop()
{
    pairRow_ = {};
}

} // namespace qx::usage

#pragma once
// Counts the ink dots of a page's plane rows for the usage log; for two-bit inks also the
// dots set in both rows of a pair.
#include <span>
#include <vector>

#include "engine/encap/raster_mode.h"
#include "engine/usage/usage_record.h"

namespace qx::usage {

class UsageDotCounter {
public:
    // Clears the counts; counts only when `counting`.
    void Start(bool counting);
    bool Counting() const { return counting_; }
    // Adds the dots of plane row `planeRow`; the last byte of a row is not counted.
    void CountRow(std::span<const BYTE> row, WORD planeRow, const RASTERMODE& mode, SHORT firstColourRow);
    UsageDotCounts Counts(const RASTERMODE& mode) const;
    // Frees the row copy.
    void Stop();

private:
    bool counting_ = false;
    std::array<DWORD, kDotEntries> dots_{};
    std::array<DWORD, kDotEntries> doubleDots_{};
    std::vector<BYTE> pairRow_;
};

} // namespace qx::usage

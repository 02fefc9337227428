#pragma once
// Resource 900, the mode table: 12 rows (by print mode) of 3 qualities of 8 media
// columns, each a 9-byte record: ink table id - 200, K curve id - 650, gain row, K enable,
// halftone method, K, colour, third and alternative diffusion record ids - 700.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/htgen/table.h"

namespace qx::htgen {

inline constexpr int kModeRows = 12;
inline constexpr int kModeQualities = 3;
inline constexpr int kModeColumns = 8;

using ModeRecord = std::array<uint8_t, 9>;
using ModeRow = std::array<std::array<ModeRecord, kModeColumns>, kModeQualities>; // [quality][column]
using ModeTable = std::array<ModeRow, kModeRows>;

ModeTable BuildModeTable();
Table ModeTable900(const ModeTable& table);

// An ink table named by a shipped row, with the first record that names it.
struct InkTableUse {
    uint16_t id;
    int quality;
    int column;
    bool blackEnabled;
};
// Every ink table that rows 8, 9 and 10 name, in id order.
std::vector<InkTableUse> ShippedInkTables(const ModeTable& table);

} // namespace qx::htgen

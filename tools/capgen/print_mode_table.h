#pragma once
// The print-mode table: each media group's 18 rows expanded from its layout of kinds.
#include <vector>

#include "capdb/data/model_tables.h"

namespace qx::capgen {

// Row = 18 x media group + 6 x quality + 3 x (second selector - 20) + (first selector - 10).
// Throws std::runtime_error for a malformed layout or a letter with no kind.
std::vector<PrintMode> ExpandPrintModes(std::span<const capdata::PrintModeKind> kinds,
                                        std::span<const capdata::PrintModeGroupLayout> layout);

} // namespace qx::capgen

#pragma once
// Byte maps by ink value: the level tables of multi-level dither (800-802) and the split
// tables that spread a wide pixel's ink over its two narrow dots (150-152, 160-162).
#include "tools/htgen/table.h"

namespace qx::htgen {

Tables DitherLevelTables();
Tables SplitTables();

} // namespace qx::htgen

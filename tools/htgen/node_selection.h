#pragma once
// Resource 122: for each 3-bit position inside an ink-table cell, the eight cell corners
// whose average is the ink value there.
#include "tools/htgen/table.h"

namespace qx::htgen {

Table NodeSelection122();

} // namespace qx::htgen

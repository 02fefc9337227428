#pragma once
// Per-ink diffusion records 701-714: for each ink value its base level, the error it adds
// (remainder A on one column parity, remainder B on the other) and the error of one more
// level (step). 701-712 hold bytes, 713 and 714 hold u16 fields on a 1023 scale.
#include "tools/htgen/table.h"

namespace qx::htgen {

Tables DiffusionRecords();

} // namespace qx::htgen

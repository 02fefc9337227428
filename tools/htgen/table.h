#pragma once
// One type-300 resource of the halftoning library.
#include <cstdint>
#include <vector>

#include "tools/htgen/table_bytes.h"

namespace qx::htgen {

struct Table {
    uint16_t id;
    Bytes bytes;
};

using Tables = std::vector<Table>;

} // namespace qx::htgen

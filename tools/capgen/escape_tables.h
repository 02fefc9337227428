#pragma once
// The escape table (offset and length per row) and the blob of all snippets in row order.
#include <vector>

#include "capdb/data/model_tables.h"
#include "tools/capgen/byte_buffer.h"

namespace qx::capgen {

struct EscapeTables {
    std::vector<EscapeEntry> rows; // always kEscapeRowCount rows
    Bytes blob;
};

// Throws std::runtime_error for a row outside the table, a row given twice, or a blob too
// large for 16-bit offsets.
EscapeTables BuildEscapeTables(std::span<const capdata::EscapeSnippet> shared,
                               std::span<const capdata::EscapeSnippet> model);

} // namespace qx::capgen

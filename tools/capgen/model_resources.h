#pragma once
// One model's capability tables as the type-555 resources QELTAMON serves.
#include <vector>

#include "capdb/data/model_tables.h"
#include "tools/capgen/byte_buffer.h"

namespace qx::capgen {

struct TableResource {
    WORD subId;
    Bytes bytes;
};

// The header and every table of the model, in sub-id order; the header's counts and sizes
// are those of the serialised tables. Throws std::runtime_error for an empty table or one
// too large for the header's 16-bit fields.
std::vector<TableResource> SerialiseModel(const capdata::ModelTables& model);

} // namespace qx::capgen

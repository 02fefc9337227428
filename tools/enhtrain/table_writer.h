#pragma once
// Writes the trained tables as the readable C++ source the enhancement module builds.
#include "tools/enhtrain/training.h"

#include <filesystem>

namespace qx::enhtrain {

void WriteTables(const std::filesystem::path& path, const FilterTables& filter, const InterpolatorTables& interpolator);

} // namespace qx::enhtrain

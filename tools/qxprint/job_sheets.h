#pragma once
// What a finished job file holds, read back as the printer reads it.
#include <cstddef>
#include <filesystem>

#include "inc/privdevmode.h"

namespace qx::print {

// The sheet sides the job prints; 0 for a job with set-up but no page.
size_t SheetsInJob(const std::filesystem::path& jobFile, const PRIVDEVMODE& record);

} // namespace qx::print

#pragma once
// What a finished job file holds, read back as the printer reads it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "inc/privdevmode.h"

namespace qx::print {

// The job file's bytes, read whole; nothing when it cannot be read.
std::optional<std::vector<uint8_t>> JobFileBytes(const std::filesystem::path& jobFile);

// The sheet sides the job prints; 0 for a job with set-up but no page.
size_t SheetsInJob(const std::filesystem::path& jobFile, const PRIVDEVMODE& record);

} // namespace qx::print

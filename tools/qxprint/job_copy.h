#pragma once
// Copies a finished job file into a directory a person names, never replacing a file there.
#include <filesystem>

namespace qx::print {

// Copies `job` into `directory` (made when missing) under its own name, or when that is taken
// under the next free "<stem>-N<ext>". The bytes go to a private temporary first and are
// linked in whole, so an interrupted copy leaves no file under a job's name. Returns the new
// file's path; throws std::runtime_error when the copy cannot be made.
std::filesystem::path CopyJobFile(const std::filesystem::path& job, const std::filesystem::path& directory);

} // namespace qx::print

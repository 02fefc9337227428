#pragma once
// Reads a job file back into page planes and writes each plane of each page as a PNG a
// person can look at: ink black on white.
#include <filesystem>
#include <vector>

namespace qx::print {

// Writes DIR/page<N>-plane<P>.png; returns the files written. Throws on a job that does not
// decode or a file that cannot be written.
std::vector<std::filesystem::path> WritePlanePngs(const std::filesystem::path& jobFile,
                                                  const std::vector<size_t>& planeRowBytes,
                                                  const std::filesystem::path& directory);

} // namespace qx::print

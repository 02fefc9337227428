#pragma once
// Replacing a small file whole, the way a crash or a power loss cannot leave it half written.
#include <filesystem>
#include <string_view>

namespace qx {

// Writes `bytes` to a temporary file of a name of its own beside `file` (mode 0600), syncs it,
// then renames it over `file`: readers find the old file or the new one, never a part, and a
// temporary left by a crash stands in no later write's way. False on failure, which leaves the
// old file and no temporary behind.
bool ReplaceFileWhole(const std::filesystem::path& file, std::string_view bytes);

} // namespace qx

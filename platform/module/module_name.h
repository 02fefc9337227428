#pragma once
// Where a module name points: a bare name ("QELTAGUI", "QELTAIME.DLL") is
// lib<lower-case name>.so in the loading module's directory; an absolute path is taken as
// given, except that a file name ending in ".dll" is mapped like a bare name. Anything else
// (empty, ".", "..", a relative path with directories) names no module.
#include <filesystem>
#include <optional>
#include <string_view>

namespace qx::module {

std::optional<std::filesystem::path> ResolveModulePath(std::string_view name,
                                                       const std::filesystem::path& loaderDirectory);

// Whether a bare name names one of the system's own libraries that the platform library
// stands for: "winspool.drv", "spoolss.dll", "compstui.dll" and "comctl32.dll", in any case,
// with or without the extension.
bool IsPlatformLibraryName(std::string_view name);

} // namespace qx::module

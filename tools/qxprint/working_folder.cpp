/*
 * Explains in one line why a relative name cannot be reached once the current folder is gone. The
 * names are gathered first, so the folder is looked at only when some name depends on it.
 */
#include "tools/qxprint/working_folder.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/qxprint/output/refused_path.h"

namespace qx::print {
namespace {

// The names given that are taken from the working folder; "-" is standard output, no name.
std::vector<std::filesystem::path> RelativeNames(const HostOptions& options)
{
    std::vector<std::filesystem::path> names;
    for (const std::filesystem::path& file : options.files)
        if (file.is_relative())
            names.push_back(file);
    // Unset options are skipped. Files come before these two, which decides the name that the
    // message quotes.
    for (const auto& name : {options.port, options.pngPages})
        if (name && name->is_relative() && *name != "-")
            names.push_back(*name);
    return names;
}

// Only ENOENT counts as removed; a folder that cannot be determined for another reason gives
// false.
bool WorkingFolderRemoved()
{
    std::error_code error;
    return std::filesystem::current_path(error).empty() && error.value() == ENOENT;
}

} // namespace

std::optional<std::string> RelativeNameLost(const HostOptions& options)
{
    const std::vector<std::filesystem::path> names = RelativeNames(options);
    if (names.empty() || !WorkingFolderRemoved())
        return std::nullopt;
    return "the folder qxprint was started in has been removed, so " + Quoted(names.front()) +
           ", a name taken from it, leads nowhere: go to a folder that is there (cd) and print again, or give the "
           "whole name from /";
}

} // namespace qx::print

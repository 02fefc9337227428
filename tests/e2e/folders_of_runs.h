#pragma once
// Folders a test process makes for itself in a shared folder, named for the process (its id and
// the moment it started), so that what one killed outright leaves is known for a dead process's
// and removed by the next run.
#include <filesystem>
#include <string>

namespace qx::e2e {

// A new folder in `in`, the user's alone, named `<prefix>-<id>-<start>-XXXXXX` for this process;
// empty, with errno set, when none can be made.
std::filesystem::path MakeFolderOfThisRun(const std::filesystem::path& in, const std::string& prefix);

// Removes from `in` the folders MakeFolderOfThisRun made with `prefix` for a process that has
// ended (its id gone, or taken by a process that started at another moment). Only this user's
// folders, and in them only what is this user's; a link is removed as a link, never followed.
void SweepFoldersOfEndedRuns(const std::filesystem::path& in, const std::string& prefix);

} // namespace qx::e2e

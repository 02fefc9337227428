#pragma once
// Folders a test process makes for itself in a shared folder and keeps to its end, held
// (HeldFolder) as long as it lives, so that what one killed outright leaves is known for an
// ended process's and removed by the next run.
#include <filesystem>
#include <string>

namespace qx::e2e {

// A new folder in `in`, the user's alone, named `<prefix>-` then six random characters then
// ".qxtest", held until this process ends; empty, with errno set, when none can be made.
std::filesystem::path MakeFolderOfThisRun(const std::filesystem::path& in, const std::string& prefix);

// Removes from `in` the folders MakeFolderOfThisRun made with `prefix` that no process holds any
// more. Only this user's folders, and in them only what is this user's; a link is removed as a
// link, never followed.
void SweepFoldersOfEndedRuns(const std::filesystem::path& in, const std::string& prefix);

} // namespace qx::e2e

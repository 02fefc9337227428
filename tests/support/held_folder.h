#pragma once
// Folders a test process makes in a shared folder (the temporary folder, most often) and holds,
// by a lock on the folder itself, for as long as it uses them. The lock goes with the process:
// what a test process killed outright, or stopped by Ctrl-C, leaves is known by any other for
// a folder no one holds, whatever PID namespace either runs in, and removed by the next to sweep.
#include <filesystem>
#include <string>

namespace qx::test {

// A folder MakeHeldFolder made: its path, and the open folder whose lock holds it. The lock is
// let go when that descriptor is closed in this process and in every child forked since, or as
// they end; a program a child runs does not keep it (the descriptor closes as it starts).
struct HeldFolder {
    std::filesystem::path path;
    int hold = -1;
};

// Makes a new folder in `in`, entered by its owner alone (mode 0700), named `<prefix>` then six
// random characters then ".qxtest", and holds it. An empty path, with errno set, when none can
// be made.
HeldFolder MakeHeldFolder(const std::filesystem::path& in, const std::string& prefix);

// Removes from `in` each folder MakeHeldFolder made there under a name that starts with `prefix`
// and that no process holds any more. Only this user's folders, and in them only what is this
// user's; a link is removed as a link, never followed.
void SweepFoldersLetGo(const std::filesystem::path& in, const std::string& prefix = "");

} // namespace qx::test

#pragma once
// Whether an entry may be changed by a user other than this process's (root aside), itself or
// through a folder on its way.
#include <filesystem>
#include <optional>

namespace qx::e2e {

// The first of the folders on the way to the entry (from the root down) and the entry itself
// that another user may change: one that is theirs, a folder they may write in (unless it is
// sticky, as /tmp is, where they may change only what is theirs), a file they may write, or a
// link where a folder should be (the path is to be one whose folder has no links on its way, as
// fs::canonical gives); none when no one but this user and root may. An entry that cannot be
// looked at is judged changeable.
std::optional<std::filesystem::path> ChangeableByOthers(const std::filesystem::path& entry);

} // namespace qx::e2e

#pragma once
// The attributes chattr sets that decide how a file or folder may be written.
#include <filesystem>
#include <string>

namespace qx::print {

struct FileAttributes {
    bool appendOnly = false; // chattr +a
    bool immutable = false;  // chattr +i
    bool shown = false;      // the file system tells them: where it does not (FUSE), both read as unset
};

// The attributes of `name` in the folder (a descriptor), not followed, or of the folder itself
// for an empty name; none where the file system keeps none. Read without opening the file, so
// whatever its permissions let the person do with it.
FileAttributes AttributesOf(int folder, const char* name);

// What the person is to do to clear the attribute (chattr's letter, 'a' or 'i') of the path:
// the command, with the path as a shell takes it, for them to run where the system lets them
// (root, in the system's own user namespace, with CAP_LINUX_IMMUTABLE), else for root to run.
std::string ClearingTheAttribute(char attribute, const std::filesystem::path& path);

} // namespace qx::print

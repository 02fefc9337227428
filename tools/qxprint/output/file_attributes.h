#pragma once
// The attributes chattr sets that decide how a file or folder may be written.

namespace qx::print {

struct FileAttributes {
    bool appendOnly = false; // chattr +a
    bool immutable = false;  // chattr +i
};

// The attributes of `name` in the folder (a descriptor), not followed, or of the folder itself
// for an empty name; none where the file system keeps none. Read without opening the file, so
// whatever its permissions let the person do with it.
FileAttributes AttributesOf(int folder, const char* name);

} // namespace qx::print

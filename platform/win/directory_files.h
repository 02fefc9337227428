#pragma once
// Files as the system deletes them and keeps their attributes: a read-only file (one
// without its owner's write permission) or a directory cannot be deleted as a file, and a
// link is deleted itself, never what it points to.
//
// `qx::Directory` holds a directory open by descriptor and reaches its entries by name
// through it, without following a link at any step, so a caller that must stay inside one
// directory cannot be led out of it.
#include "platform/win/owned_descriptor.h"
#include "platform/win/types.h"

#include <filesystem>
#include <string>
#include <string_view>

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

extern "C" {
// Each path's last part is taken as it is (a link is not followed); the directories before
// it are found as the system finds them. Failures set the last error.
BOOL DeleteFileA(LPCSTR path);
DWORD GetFileAttributesA(LPCSTR path);
// FILE_ATTRIBUTE_READONLY or FILE_ATTRIBUTE_NORMAL, on a regular file.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
}

namespace qx {

// True for one part of a path: not empty, no "/", not "." or "..".
bool IsEntryName(std::string_view name);

// The name by which the absolute, lexically normal path `file` lies directly inside the
// canonical directory `directory`, the directories before its last part resolved; empty
// for any other path (one holding "." or "..", one below a link out of the directory, one
// elsewhere). The entry itself is not looked at: it may be missing or a link.
std::string NameInside(const std::filesystem::path& directory, const std::filesystem::path& file);

class Directory {
public:
    Directory() = default;

    // An absolute path walked from "/" one part at a time, none of them a link, "." or "..".
    // ERROR_PATH_NOT_FOUND for a path that is not such a directory (a link on the way
    // included), or the error the system gave.
    static DWORD OpenWithoutLinks(const std::filesystem::path& path, Directory& out);
    // The directory the path names, links on the way followed.
    static DWORD Open(const std::filesystem::path& path, Directory& out);

    // The entry `name` (see IsEntryName) as it is, a link not followed:
    // FILE_ATTRIBUTE_REPARSE_POINT for a link, FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY
    // for a file without write permission, FILE_ATTRIBUTE_NORMAL for any other file;
    // INVALID_FILE_ATTRIBUTES with *error set when it cannot be read.
    DWORD Attributes(std::string_view name, DWORD* error) const;
    // The number of names the entry (a link not followed) has in the file system; 0 with *error
    // set when it cannot be read.
    DWORD LinkCount(std::string_view name, DWORD* error) const;
    // ERROR_FILE_NOT_FOUND for a missing entry; ERROR_ACCESS_DENIED for a read-only file, a
    // directory or a device; a link is removed itself.
    DWORD DeleteFile(std::string_view name) const;
    // Sets or clears the read-only attribute of a regular file, on the file opened without
    // following a link; anything else is ERROR_ACCESS_DENIED.
    DWORD SetAttributes(std::string_view name, DWORD attributes) const;

private:
    explicit Directory(int descriptor) : descriptor_(descriptor) {}
    OwnedDescriptor descriptor_;
};

} // namespace qx

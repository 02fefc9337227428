/*
 * Reports free space and directory names through C functions that signal failure by 0 or FALSE and
 * let no exception out. The two directory calls share CopyDirectory, which adds the separator and
 * leaves an empty string when the text does not fit. The free-space call first climbs to a path
 * that exists, because statvfs fails on a missing one.
 */
#include "common/c32/csdisk.h"

#include "common/c32/file_path.h"
#include "platform/win/code_page.h"
#include "platform/win/machine_root.h"
#include "platform/win/wide_string.h"

#include <algorithm>
#include <filesystem>
#include <sys/statvfs.h>

namespace {

std::filesystem::path NearestExisting(std::filesystem::path path)
{
    std::error_code ignored;
    // For /m/a/b where only /m exists, it tries /m/a and stops at /m. A relative path with no
    // existing part ends up empty, which CSGetFreeDiskSpace answers with 0.
    while (!path.empty() && !std::filesystem::exists(path, ignored) && path.has_relative_path())
        path = path.parent_path();
    return path;
}

// The directory with a trailing separator, when it fits `characters` with the terminator.
DWORD CopyDirectory(const std::filesystem::path& directory, LPWSTR buffer, DWORD characters)
{
    std::u16string text = qx::Utf8ToUtf16(directory.string());
    if (text.empty() || !qx::c32::IsSeparator(text.back()))
        text += u'/';
    if (!qx::CopyBounded(buffer, characters, text)) {
        // Needs room for one character, so both callers reject a size of 0 first.
        buffer[0] = u'\0';
        return 0;
    }
    return static_cast<DWORD>(text.size());
}

} // namespace

extern "C" {

DWORD CSGetFreeDiskSpace(LPCWSTR path)
{
    if (path == nullptr || *path == u'\0')
        return 0;
    try {
        const std::filesystem::path existing = NearestExisting(qx::c32::HostPath(path));
        struct statvfs info {};
        if (existing.empty() || ::statvfs(existing.c_str(), &info) != 0)
            return 0;
        // The product is formed in 64 bits: 2,000,000 blocks of 4096 bytes exceed 32 bits yet make
        // 8,000,000 kilobytes.
        const unsigned long long kilobytes =
            static_cast<unsigned long long>(info.f_bavail) * info.f_frsize / 1024;
        return static_cast<DWORD>(std::min<unsigned long long>(kilobytes, 0xFFFFFFFFull));
    } catch (...) {
        return 0;
    }
}

BOOL CSGetMaxFreeSpaceHardDisk(LPWSTR buffer, DWORD characters)
{
    if (buffer == nullptr || characters == 0)
        return FALSE;
    try {
        return CopyDirectory(qx::MachineRoot(), buffer, characters) != 0 ? TRUE : FALSE;
    } catch (...) {
        buffer[0] = u'\0';
        return FALSE;
    }
}

DWORD CSGetTempPath(LPWSTR buffer, DWORD characters)
{
    if (buffer == nullptr || characters == 0)
        return 0;
    try {
        const std::filesystem::path temp = qx::MachineDirectory("temp");
        std::error_code ignored;
        if (!std::filesystem::is_directory(temp, ignored)) {
            buffer[0] = u'\0';
            return 0;
        }
        return CopyDirectory(temp, buffer, characters);
    } catch (...) {
        buffer[0] = u'\0';
        return 0;
    }
}

} // extern "C"

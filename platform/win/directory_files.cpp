/*
 * Deletes files and reads or changes their attributes through POSIX calls, answering with Windows
 * error codes. The path-based functions split a path, open its parent directory and hand the last
 * part to a Directory method, which works relative to the held descriptor. Names are checked
 * before they reach the system, since one with a slash could lead out of the held directory.
 */
#include "platform/win/directory_files.h"

#include "platform/win/last_error.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qx {
namespace {

// O_DIRECTORY makes the open fail on anything but a directory; O_CLOEXEC closes the descriptor
// when another program is executed.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// Must run right after the failed call, before another call can change errno.
DWORD LastErrno() { return WinErrorFromErrno(errno); }

// A path split into the directory that holds its last part and that part.
struct PathParts {
    std::filesystem::path directory;
    std::string name;
};

PathParts SplitPath(LPCSTR path)
{
    const std::filesystem::path whole(path ? path : "");
    // A bare "a.txt" has no parent and is looked up in ".". A null path was made empty above, so
    // its name is empty and WithParent reports ERROR_INVALID_NAME.
    return {whole.has_parent_path() ? whole.parent_path() : std::filesystem::path("."),
            whole.filename().string()};
}

// Calls `work` on failure too, so each caller can shape its own return value. `work` must check
// the error before it uses the directory, which is then not open.
template <class Work>
auto WithParent(LPCSTR path, Work&& work)
{
    const PathParts parts = SplitPath(path);
    Directory directory;
    DWORD error = IsEntryName(parts.name) ? Directory::Open(parts.directory, directory) : ERROR_INVALID_NAME;
    return work(directory, parts.name, error);
}

} // namespace

bool IsEntryName(std::string_view name)
{
    // A NUL would end the name early at c_str(), and the system would act on another name than the
    // one checked.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string NameInside(const std::filesystem::path& directory, const std::filesystem::path& file)
{
    if (!file.is_absolute() || file != file.lexically_normal() || !IsEntryName(file.filename().string()))
        return {};
    std::error_code error;
    // Only the parent is resolved. For the directory /d, a file /d/folder/x gives the parent
    // /d/folder and is refused.
    const std::filesystem::path parent = std::filesystem::canonical(file.parent_path(), error);
    if (error || parent != directory)
        return {};
    return file.filename().string();
}

DWORD Directory::OpenWithoutLinks(const std::filesystem::path& path, Directory& out)
{
    if (!path.is_absolute())
        return ERROR_PATH_NOT_FOUND;
    Directory current(::open("/", kDirectoryFlags));
    if (current.descriptor_.Get() < 0)
        return LastErrno();
    for (const std::filesystem::path& part : path.relative_path()) {
        const std::string name = part.string();
        // A trailing slash, as in "/a/b/", yields an empty last part.
        if (name.empty())
            continue;
        if (!IsEntryName(name))
            return ERROR_PATH_NOT_FOUND;
        // O_NOFOLLOW covers just the last part of a path, so opening one part at a time applies it
        // to each step: "/", then "a" inside it, then "b" inside that.
        Directory next(::openat(current.descriptor_.Get(), name.c_str(), kDirectoryFlags | O_NOFOLLOW));
        if (next.descriptor_.Get() < 0)
            return errno == ELOOP || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : LastErrno();
        current = std::move(next);
    }
    // Assigned only after the whole walk, so a failure leaves the caller's directory as it was.
    out = std::move(current);
    return ERROR_SUCCESS;
}

DWORD Directory::Open(const std::filesystem::path& path, Directory& out)
{
    Directory opened(::open(path.c_str(), kDirectoryFlags));
    if (opened.descriptor_.Get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : LastErrno();
    out = std::move(opened);
    return ERROR_SUCCESS;
}

DWORD Directory::Attributes(std::string_view name, DWORD* error) const
{
    struct stat entry {};
    const std::string text(name);
    DWORD failure = IsEntryName(name) ? ERROR_SUCCESS : ERROR_INVALID_NAME;
    if (failure == ERROR_SUCCESS && ::fstatat(descriptor_.Get(), text.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        failure = LastErrno();
    if (error)
        *error = failure;
    if (failure != ERROR_SUCCESS)
        return INVALID_FILE_ATTRIBUTES;
    if (S_ISLNK(entry.st_mode))
        return FILE_ATTRIBUTE_REPARSE_POINT;
    if (S_ISDIR(entry.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    // The owner's write bit alone decides: mode 0444 is read-only, 0644 is normal.
    return (entry.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

DWORD Directory::LinkCount(std::string_view name, DWORD* error) const
{
    struct stat entry {};
    const std::string text(name);
    DWORD failure = IsEntryName(name) ? ERROR_SUCCESS : ERROR_INVALID_NAME;
    if (failure == ERROR_SUCCESS && ::fstatat(descriptor_.Get(), text.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        failure = LastErrno();
    if (error)
        *error = failure;
    return failure == ERROR_SUCCESS ? static_cast<DWORD>(entry.st_nlink) : 0;
}

DWORD Directory::DeleteFile(std::string_view name) const
{
    if (!IsEntryName(name))
        return ERROR_INVALID_NAME;
    struct stat entry {};
    const std::string text(name);
    if (::fstatat(descriptor_.Get(), text.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return LastErrno();
    // unlinkat() goes by the directory's permissions and not the file's, so the read-only rule has
    // to be applied here. A link passes whatever its mode bits are.
    const bool deletable = S_ISLNK(entry.st_mode) || (S_ISREG(entry.st_mode) && (entry.st_mode & S_IWUSR));
    if (!deletable)
        return ERROR_ACCESS_DENIED;
    return ::unlinkat(descriptor_.Get(), text.c_str(), 0) == 0 ? ERROR_SUCCESS : LastErrno();
}

DWORD Directory::SetAttributes(std::string_view name, DWORD attributes) const
{
    if (!IsEntryName(name))
        return ERROR_INVALID_NAME;
    // Zero passes and clears read-only just as FILE_ATTRIBUTE_NORMAL does; with both flags given,
    // read-only wins.
    if (attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_NORMAL))
        return ERROR_INVALID_PARAMETER;
    const std::string text(name);
    // O_NONBLOCK keeps the open from waiting for a writer on a FIFO, which the regular-file check
    // below then refuses.
    const int file = ::openat(descriptor_.Get(), text.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return errno == ELOOP ? ERROR_ACCESS_DENIED : LastErrno();
    struct stat opened {};
    DWORD result = ERROR_ACCESS_DENIED;
    if (::fstat(file, &opened) == 0 && S_ISREG(opened.st_mode)) {
        // Setting read-only removes all three write bits, but clearing it gives back only the
        // owner's: 0664 becomes 0444, then 0644.
        const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (opened.st_mode & ~kWriteBits)
                                                                   : (opened.st_mode | S_IWUSR);
        result = ::fchmod(file, mode & 07777) == 0 ? ERROR_SUCCESS : LastErrno();
    }
    ::close(file);
    return result;
}

} // namespace qx

extern "C" BOOL DeleteFileA(LPCSTR path)
{
    return qx::WithParent(path, [](const qx::Directory& directory, const std::string& name, DWORD error) -> BOOL {
        if (error == ERROR_SUCCESS)
            error = directory.DeleteFile(name);
        // Set on success as well, so a deletion leaves ERROR_SUCCESS as the last error.
        SetLastError(error);
        return error == ERROR_SUCCESS;
    });
}

extern "C" DWORD GetFileAttributesA(LPCSTR path)
{
    return qx::WithParent(path, [](const qx::Directory& directory, const std::string& name, DWORD error) -> DWORD {
        const DWORD attributes = error == ERROR_SUCCESS ? directory.Attributes(name, &error) : INVALID_FILE_ATTRIBUTES;
        // Unlike DeleteFileA, this leaves the last error alone on success.
        if (attributes == INVALID_FILE_ATTRIBUTES)
            SetLastError(error);
        return attributes;
    });
}

extern "C" BOOL SetFileAttributesA(LPCSTR path, DWORD attributes)
{
    return qx::WithParent(path, [&](const qx::Directory& directory, const std::string& name, DWORD error) -> BOOL {
        if (error == ERROR_SUCCESS)
            error = directory.SetAttributes(name, attributes);
        SetLastError(error);
        return error == ERROR_SUCCESS;
    });
}

#include "platform/win/process_temporaries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

namespace qx {
namespace {

// One lock round making a file and keeping its name, and round removing it and forgetting
// it: no file is ever on disk without its name kept, nor its name gone while it is there.
struct Temporaries {
    std::mutex lock;
    // Each path with its folder's descriptor, or AT_FDCWD.
    std::map<std::string, int> paths;
};

// Never destroyed: threads may still make files as the process ends.
Temporaries& TheTemporaries()
{
    static Temporaries* temporaries = new Temporaries;
    return *temporaries;
}

// The files that could not be removed, under a lock of their own: a probe notes one while the
// temporaries' lock is held.
struct Left {
    std::mutex lock;
    std::vector<LeftTemporary> files;
};

Left& TheLeft()
{
    static Left* left = new Left;
    return *left;
}

void NoteLeft(std::string path, int error)
{
    Left& left = TheLeft();
    const std::lock_guard held(left.lock);
    left.files.push_back({std::move(path), error});
}

// The folder's path as the system knows it now, through its descriptor.
std::string FolderPath(int folder)
{
    std::array<char, 4096> path{};
    const std::string link = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size() - 1);
    return length > 0 ? std::string(path.data(), static_cast<size_t>(length)) : std::string();
}

bool StillThere(int folder, const std::string& path)
{
    struct stat info {};
    if (folder == AT_FDCWD)
        return ::lstat(path.c_str(), &info) == 0;
    return ::fstatat(folder, std::filesystem::path(path).filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

std::string MakeTemporary(const std::function<std::string()>& make, int folder)
{
    Temporaries& temporaries = TheTemporaries();
    const std::lock_guard held(temporaries.lock);
    std::string path = make();
    if (!path.empty())
        temporaries.paths.emplace(path, folder);
    return path;
}

void EndTemporary(const std::string& path, const std::function<void()>& end)
{
    Temporaries& temporaries = TheTemporaries();
    const std::lock_guard held(temporaries.lock);
    end();
    const int error = errno;
    const auto kept = temporaries.paths.find(path);
    if (kept == temporaries.paths.end())
        return;
    if (StillThere(kept->second, path))
        NoteLeft(path, error);
    temporaries.paths.erase(kept);
}

void KeepTemporaryThrough(const std::string& path, int folder)
{
    Temporaries& temporaries = TheTemporaries();
    const std::lock_guard held(temporaries.lock);
    if (const auto kept = temporaries.paths.find(path); kept != temporaries.paths.end())
        kept->second = folder;
}

void ForgetTemporary(const std::string& path, const std::function<void()>& end)
{
    Temporaries& temporaries = TheTemporaries();
    const std::lock_guard held(temporaries.lock);
    end();
    temporaries.paths.erase(path);
}

int RemoveOrNoteLeft(int folder, const std::string& name)
{
    if (::unlinkat(folder, name.c_str(), 0) == 0)
        return 0;
    const int error = errno;
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    NoteLeft(folder == AT_FDCWD ? name : (std::filesystem::path(FolderPath(folder)) / name).string(), error);
    return error;
}

std::vector<LeftTemporary> TakeTemporariesLeft()
{
    Left& left = TheLeft();
    const std::lock_guard held(left.lock);
    return std::exchange(left.files, {});
}

void WithTemporariesHeld(const std::function<void()>& act)
{
    const std::lock_guard held(TheTemporaries().lock);
    act();
}

void RemoveTemporariesForGood()
{
    Temporaries& temporaries = TheTemporaries();
    // Taken and never given back.
    temporaries.lock.lock();
    for (const auto& [path, folder] : temporaries.paths) {
        if (folder == AT_FDCWD)
            ::unlink(path.c_str());
        else
            ::unlinkat(folder, std::filesystem::path(path).filename().c_str(), 0);
    }
    temporaries.paths.clear();
}

} // namespace qx

#include "platform/spool/port_target.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <mutex>
#include <string>
#include <vector>

namespace qx::spool {
namespace {

// As many links as the system itself follows in one name.
constexpr int kLinkLimit = 40;

bool SameEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the folder is this process's (or this thread's) folder of open descriptors, by
// whatever name: /dev/fd, /proc/self/fd, /proc/<pid>/fd.
bool IsOwnDescriptorFolder(const std::filesystem::path& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat descriptors {};
        if (::stat(own, &descriptors) == 0 && SameEntry(info, descriptors))
            return true;
    }
    return false;
}

std::optional<int> DescriptorNumber(const std::string& name)
{
    int number = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size() || number < 0)
        return std::nullopt;
    return number;
}

// Whether the system's guard of shared folders keeps this process from following the link:
// neither this user's link nor its folder owner's, in a folder that is sticky and that everyone
// may write.
bool IsPlanted(const struct stat& link, const struct stat& folder)
{
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

std::mutex judgedHookLock;
std::function<void(const std::filesystem::path&)> judgedHook;

void TellJudged(const std::filesystem::path& port)
{
    std::function<void(const std::filesystem::path&)> hook;
    {
        const std::lock_guard lock(judgedHookLock);
        hook = judgedHook;
    }
    if (hook)
        hook(port);
}

} // namespace

void SetPortJudgedHookForTests(std::function<void(const std::filesystem::path&)> hook)
{
    const std::lock_guard lock(judgedHookLock);
    judgedHook = std::move(hook);
}

std::string UserName(uid_t user)
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> scratch(16384);
    if (::getpwuid_r(user, &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(user);
}

int FollowPortLinks(const std::filesystem::path& port, PortTarget& target)
{
    std::filesystem::path path = port;
    for (int links = 0; links <= kLinkLimit; ++links) {
        // A descriptor's entry reads as a link to a name that may no longer be the file's,
        // or to no name at all (a pipe): the descriptor is what it stands for.
        if (IsOwnDescriptorFolder(path.parent_path())) {
            if (const std::optional<int> descriptor = DescriptorNumber(path.filename().string())) {
                target = {path, descriptor, std::nullopt};
                return 0;
            }
        }
        // "pics/" is the entry pics, a link there followed as any other, and a folder only.
        const bool folderOnly = !path.has_filename() && path.has_relative_path();
        const std::filesystem::path entry = folderOnly ? path.parent_path() : path;
        struct stat info {};
        if (::lstat(entry.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return errno;
            target = {path, std::nullopt, std::nullopt};
            TellJudged(port);
            return 0;
        }
        if (!S_ISLNK(info.st_mode)) {
            target = {path, std::nullopt, std::nullopt};
            TellJudged(port);
            return 0;
        }
        struct stat folder {};
        if (::stat(entry.parent_path().c_str(), &folder) != 0)
            return errno;
        if (IsPlanted(info, folder)) {
            target = {path, std::nullopt, PlantedLink{entry, info.st_uid}};
            return EACCES;
        }
        std::vector<char> named(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
        const ssize_t length = ::readlink(entry.c_str(), named.data(), named.size());
        if (length < 0)
            return errno;
        if (static_cast<size_t>(length) >= named.size())
            return ENAMETOOLONG;
        const std::filesystem::path next(std::string(named.data(), static_cast<size_t>(length)));
        path = next.is_absolute() ? next : entry.parent_path() / next;
        if (folderOnly)
            path /= "";
    }
    return ELOOP;
}

} // namespace qx::spool

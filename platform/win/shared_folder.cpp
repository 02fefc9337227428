#include "platform/win/shared_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace qx {
namespace {

// The folder itself is the lock: every writer of every machine root finds it, whoever owns
// it (a sticky folder lets no one else make a lock file in it for good), and nothing is left
// in it. The lock goes with the process, however it ends.
int HoldFolder(const std::filesystem::path& folder, int how)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int held = 0;
    while ((held = ::flock(fd, how)) != 0 && errno == EINTR) {
    }
    if (held != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<std::string> NamesIn(int folder)
{
    std::vector<std::string> names;
    const int listing = ::dup(folder);
    DIR* directory = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (directory == nullptr) {
        if (listing >= 0)
            ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(directory))
        names.emplace_back(entry->d_name);
    ::closedir(directory);
    return names;
}

} // namespace

FolderWriting::FolderWriting(const std::filesystem::path& folder) : folder_(HoldFolder(folder, LOCK_SH)) {}

void SweepFolder(const std::filesystem::path& folder, const std::function<bool(const std::string&)>& isLeftover)
{
    const OwnedDescriptor held(HoldFolder(folder, LOCK_EX | LOCK_NB));
    const int fd = held.Get();
    if (fd < 0)
        return;
    const uid_t user = ::geteuid();
    for (const std::string& name : NamesIn(fd)) {
        struct stat info {};
        if (isLeftover(name) && ::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == user)
            ::unlinkat(fd, name.c_str(), 0);
    }
}

FolderTakenAlone::FolderTakenAlone(const std::filesystem::path& folder)
    : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), error_(folder_.Get() < 0 ? errno : 0)
{
    if (folder_.Get() < 0)
        return;
    while (::flock(folder_.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            error_ = errno;
            folder_ = OwnedDescriptor();
            return;
        }
    }
}

void FolderTakenAlone::RemoveFiles(const std::function<bool(const std::string&)>& isOwn) const
{
    const int fd = folder_.Get();
    if (fd < 0)
        return;
    const uid_t user = ::geteuid();
    for (const std::string& name : NamesIn(fd)) {
        struct stat info {};
        if (isOwn(name) && ::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == user)
            ::unlinkat(fd, name.c_str(), 0);
    }
}

void FolderTakenAlone::Share() const
{
    // Linux swaps the one lock for the other under the file's lock list held throughout, so
    // that no other taker gets in between.
    if (folder_.Get() >= 0)
        while (::flock(folder_.Get(), LOCK_SH) != 0 && errno == EINTR) {
        }
}

} // namespace qx

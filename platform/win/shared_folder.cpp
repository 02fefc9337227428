#include "platform/win/shared_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace qx {
namespace {

// How long a writer waits for a sweep to end: a sweep lasts milliseconds, so a hold that
// lasts longer is another program's doing.
std::chrono::milliseconds WriterWait()
{
    constexpr std::chrono::milliseconds kWait{10000};
    const char* given = std::getenv("QX_FOLDER_WAIT_MS");
    if (given == nullptr || *given == '\0')
        return kWait;
    char* end = nullptr;
    errno = 0;
    const long long milliseconds = std::strtoll(given, &end, 10);
    if (*end != '\0' || errno != 0 || milliseconds < 0)
        return kWait;
    return std::chrono::milliseconds(milliseconds);
}

// A folder that cannot be opened for reading is still opened to be found again, whatever
// becomes of its path: it cannot be held, by a writer or a sweep.
int OpenFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// 0 once the folder is held for writing, or when it cannot be held at all; EWOULDBLOCK when
// another program held it all the while a writer waits.
int HoldForWriting(int fd)
{
    const auto until = std::chrono::steady_clock::now() + WriterWait();
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return 0;
        if (std::chrono::steady_clock::now() >= until)
            return EWOULDBLOCK;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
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
    // The copy shares the descriptor's place in the listing, which an earlier listing left at
    // its end.
    ::rewinddir(directory);
    while (const dirent* entry = ::readdir(directory))
        names.emplace_back(entry->d_name);
    ::closedir(directory);
    return names;
}

} // namespace

FolderWriting::FolderWriting(const std::filesystem::path& folder) : folder_(folder), descriptor_(OpenFolder(folder))
{
    if (descriptor_.Get() >= 0)
        error_ = HoldForWriting(descriptor_.Get());
}

FolderWriting::FolderWriting(const std::filesystem::path& folder, const FolderTakenAlone& held)
    : folder_(folder), descriptor_(::fcntl(held.At(), F_DUPFD_CLOEXEC, 0)), error_(descriptor_.Get() < 0 ? errno : 0)
{
}

int FolderWriting::At() const
{
    return descriptor_.Get() >= 0 ? descriptor_.Get() : AT_FDCWD;
}

std::string FolderWriting::Entry(const std::string& name) const
{
    return descriptor_.Get() >= 0 ? name : (folder_ / name).string();
}

// The kernel gives the file the mode any new file of the person's gets: `mode` less the
// creation mask, which is never read, since reading it means setting it for a moment for
// every thread.
int FolderWriting::CreateUnique(std::string& name, size_t kept, mode_t mode) const
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr size_t kUniqueChars = 6;
    if (name.size() < kept + kUniqueChars) {
        errno = EINVAL;
        return -1;
    }
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    const size_t first = name.size() - kept - kUniqueChars;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t at = first; at < first + kUniqueChars; ++at)
            name[at] = kLetters[pick(random)];
        const int fd = ::openat(At(), Entry(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void SweepFolder(const std::filesystem::path& folder, const std::function<bool(const std::string&)>& isLeftover)
{
    FolderTakenAlone(folder).RemoveFiles(isLeftover);
}

// The folder itself is the lock: every writer of every machine root finds it, whoever owns
// it (a sticky folder lets no one else make a lock file in it for good), and nothing is left
// in it. The lock goes with the process, however it ends.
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

// Never a link, a folder or another person's file, whatever its name.
FolderTakenAlone::Removal FolderTakenAlone::RemoveFiles(const std::function<bool(const std::string&)>& isOwn) const
{
    Removal removal;
    const int folder = folder_.Get();
    if (folder < 0)
        return removal;
    const uid_t user = ::geteuid();
    for (const std::string& name : NamesIn(folder)) {
        if (!isOwn(name))
            continue;
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == user && ::unlinkat(folder, name.c_str(), 0) == 0)
            ++removal.removed;
        else
            removal.left.push_back(name);
    }
    return removal;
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

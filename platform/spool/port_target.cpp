#include "platform/spool/port_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/link_text.h"
#include "platform/win/user_namespace.h"

namespace qx::spool {
namespace {

bool SameEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The same file, of the same kind.
bool IsAsJudged(const struct stat& now, const struct stat& judged)
{
    return SameEntry(now, judged) && (now.st_mode & S_IFMT) == (judged.st_mode & S_IFMT);
}

// Whether the held folder is this process's (or this thread's) folder of open descriptors, by
// whatever name it was reached: /dev/fd, /proc/self/fd, /proc/<pid>/fd.
bool IsOwnDescriptorFolder(int folder)
{
    struct stat info {};
    if (::fstat(folder, &info) != 0)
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

// The parts of a name after its root; an empty part last stands for a closing slash.
std::deque<std::string> PartsOf(const std::filesystem::path& name)
{
    std::deque<std::string> parts;
    for (const std::filesystem::path& part : name.relative_path())
        parts.push_back(part.string());
    return parts;
}

// The held folder opened to be read where it may be: the same folder, whatever its name now
// leads to.
OwnedDescriptor Readable(OwnedDescriptor held)
{
    const int readable = ::openat(held.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return readable >= 0 ? OwnedDescriptor(readable) : std::move(held);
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

// A walk along a port's name a part at a time from the root. Every part is opened once,
// without following a link, through the folder before it: a link is judged and read through
// its own descriptor, so the link followed is the link judged, and a folder on the way is held
// from then on. The name as the person knows it (`target.path`) changes only where a link at
// its end gives way to what it names.
class PortWalk {
public:
    PortWalk(const std::filesystem::path& port, PortTarget& target) : port_(port), target_(target)
    {
        target_ = PortTarget{};
        target_.path = port;
        parts_ = PartsOf(port);
        if (parts_.empty())
            parts_.push_back(".");
    }

    int Run()
    {
        if (const int error = port_.is_absolute() ? FromRoot() : FromWorkingFolder(); error != 0)
            return error;
        while (!parts_.empty()) {
            const std::string name = std::move(parts_.front());
            parts_.pop_front();
            if (name.empty())
                continue;
            const bool last = std::all_of(parts_.begin(), parts_.end(), [](const std::string& part) { return part.empty(); });
            // "pics/" is the entry pics, a link there followed as any other, and a folder only.
            const bool folderOnly = last && !parts_.empty();
            if (last && IsOwnDescriptorFolder(folder_.Get()))
                if (const std::optional<int> descriptor = DescriptorNumber(name))
                    return Descriptor(name, *descriptor);
            OwnedDescriptor entry(::openat(folder_.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (entry.Get() < 0)
                return errno == ENOENT ? Missing(name) : errno;
            struct stat info {};
            if (::fstat(entry.Get(), &info) != 0)
                return errno;
            if (S_ISLNK(info.st_mode)) {
                if (const int error = Follow(name, entry, info, last, folderOnly); error != 0)
                    return error;
                continue;
            }
            if (last)
                return folderOnly && !S_ISDIR(info.st_mode) ? NoFolder() : Ended(name, info);
            if (!S_ISDIR(info.st_mode))
                return ENOTDIR;
            folder_ = std::move(entry);
            way_ /= name;
        }
        return ENOENT;
    }

private:
    int FromRoot()
    {
        folder_ = OwnedDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        way_ = "/";
        return folder_.Get() < 0 ? errno : 0;
    }

    int FromWorkingFolder()
    {
        folder_ = OwnedDescriptor(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        way_ = "";
        return folder_.Get() < 0 ? errno : 0;
    }

    // A descriptor's entry reads as a link to a name that may no longer be the file's, or to
    // no name at all (a pipe): the descriptor is what it stands for.
    int Descriptor(const std::string& name, int descriptor)
    {
        target_.descriptor = descriptor;
        struct stat info {};
        if (::fstatat(folder_.Get(), name.c_str(), &info, 0) != 0)
            return Ended(name, std::nullopt);
        return Ended(name, info);
    }

    // The names after a missing one are to be made in it.
    int Missing(const std::string& name)
    {
        for (std::string& beyond : parts_)
            if (!beyond.empty())
                target_.beyond.push_back(std::move(beyond));
        return Ended(name, std::nullopt);
    }

    // A link, on the way or at the end, is followed from the folder it is in unless it is
    // planted; what it names takes its place among the parts still to walk.
    int Follow(const std::string& name, const OwnedDescriptor& link, const struct stat& info, bool last, bool folderOnly)
    {
        struct stat held {};
        if (::fstat(folder_.Get(), &held) != 0)
            return errno;
        if (SharedFolderKeeps(info, held)) {
            target_.planted = PlantedLink{way_ / name, info.st_uid};
            return EACCES;
        }
        if (++links_ > kLinkLimit)
            return ELOOP;
        std::string named;
        if (const int error = ReadLink(link.Get(), named); error != 0)
            return error;
        const std::filesystem::path next(named);
        if (last) {
            const std::filesystem::path at = folderOnly ? target_.path.parent_path() : target_.path;
            target_.path = next.is_absolute() ? next : at.parent_path() / next;
            if (folderOnly)
                target_.path /= "";
        }
        if (next.is_absolute())
            if (const int error = FromRoot(); error != 0)
                return error;
        std::deque<std::string> nextParts = PartsOf(next);
        if (nextParts.empty())
            nextParts.push_back(".");
        parts_.insert(parts_.begin(), nextParts.begin(), nextParts.end());
        return 0;
    }

    // As the system answers a name that ends in a slash at a file: no such folder.
    int NoFolder()
    {
        TellJudged(port_);
        return 0;
    }

    // The name's end reached: the folder held, `name` in it judged as `judged` (nothing: missing).
    int Ended(const std::string& name, const std::optional<struct stat>& judged)
    {
        target_.folder = Readable(std::move(folder_));
        target_.entry = name;
        target_.judged = judged;
        TellJudged(port_);
        return 0;
    }

    static constexpr int kLinkLimit = 40; // as many links as the system itself follows in one name

    const std::filesystem::path& port_;
    PortTarget& target_;
    OwnedDescriptor folder_;
    std::filesystem::path way_; // the held folder, as named
    std::deque<std::string> parts_;
    int links_ = 0;
};

} // namespace

bool SharedFolderKeeps(const struct stat& entry, const struct stat& folder)
{
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (!shared)
        return false;
    // An owner this user namespace cannot map shows as the overflow user, as the folder's may
    // and this user's may: it could be anyone's.
    return (entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid) || !NamespaceMapsUser(entry.st_uid);
}

void SetPortJudgedHookForTests(std::function<void(const std::filesystem::path&)> hook)
{
    const std::lock_guard lock(judgedHookLock);
    judgedHook = std::move(hook);
}

int FollowPortLinks(const std::filesystem::path& port, PortTarget& target)
{
    return PortWalk(port, target).Run();
}

bool EntryAsJudged(int folder, const std::string& entry, const std::optional<struct stat>& judged, bool followLink)
{
    struct stat now {};
    if (::fstatat(folder, entry.c_str(), &now, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return !judged && errno == ENOENT;
    return judged && IsAsJudged(now, *judged);
}

bool StillAsJudged(const PortTarget& target)
{
    return EntryAsJudged(target.folder.Get(), target.entry, target.judged, target.descriptor.has_value());
}

bool FolderRemoved(int folder)
{
    struct stat info {};
    return ::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_nlink == 0;
}

PortTarget CopyOf(const PortTarget& target)
{
    PortTarget copy;
    copy.path = target.path;
    copy.descriptor = target.descriptor;
    copy.planted = target.planted;
    if (target.folder.Get() >= 0)
        copy.folder = OwnedDescriptor(::fcntl(target.folder.Get(), F_DUPFD_CLOEXEC, 0));
    copy.entry = target.entry;
    copy.judged = target.judged;
    copy.beyond = target.beyond;
    return copy;
}

int TakeJudged(const std::filesystem::path& port, const PortTarget& target)
{
    TellJudged(port);
    if (target.folder.Get() < 0 || FolderRemoved(target.folder.Get()))
        return ENOENT;
    return StillAsJudged(target) ? 0 : ESTALE;
}

int AsJudged(const PortTarget& target, int opened)
{
    struct stat info {};
    if (opened < 0) {
        // Refused for what stands there now, which is not what was judged: a link (ELOOP, or
        // ENOTDIR for a folder), another file, or nothing.
        const int error = errno;
        errno = target.judged && StillAsJudged(target) ? error : ESTALE;
        return -1;
    }
    if (target.judged && ::fstat(opened, &info) == 0 && IsAsJudged(info, *target.judged))
        return opened;
    ::close(opened);
    errno = ESTALE;
    return -1;
}

int OpenJudged(const PortTarget& target, int flags)
{
    if (!target.judged || target.folder.Get() < 0) {
        errno = ENOENT;
        return -1;
    }
    // An entry of this process's descriptor folder is a link by nature, and none but its own.
    const int noLink = target.descriptor ? 0 : O_NOFOLLOW;
    return AsJudged(target, ::openat(target.folder.Get(), target.entry.c_str(), flags | noLink | O_CLOEXEC));
}

int OpenJudgedFolder(const PortTarget& target)
{
    const int folder = OpenJudged(target, O_RDONLY | O_DIRECTORY);
    return folder >= 0 || errno != EACCES ? folder : OpenJudged(target, O_PATH | O_DIRECTORY);
}

} // namespace qx::spool

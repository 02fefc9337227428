#include "platform/win/shared_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/win/long_wait.h"

namespace qx {
namespace {

// How long a writer waits by default: a sweep lasts milliseconds, so a hold that lasts longer
// is another program's doing.
constexpr std::chrono::milliseconds kDefaultWait{10000};
// Waiting longer ends no hold any sooner, and a deadline this near never overflows the clock.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(24);

const char* GivenWait()
{
    const char* given = std::getenv("QX_FOLDER_WAIT_MS");
    return given != nullptr && *given != '\0' ? given : nullptr;
}

// A count of milliseconds, its digits alone, as the wait it asks for.
std::optional<std::chrono::milliseconds> WaitOf(std::string_view given)
{
    if (given.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    uint64_t milliseconds = 0;
    const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), milliseconds);
    if (error == std::errc::result_out_of_range || milliseconds > static_cast<uint64_t>(kLongestWait.count()))
        return kLongestWait;
    return std::chrono::milliseconds(milliseconds);
}

// A holder's marks beside its flock: OFD read locks on single bytes of the folder's
// descriptor, which no flock minds and which go with the descriptor however the process ends.
// They tell a job that cannot take the folder who holds it. Set once the flock is held, so
// that a job still waiting is taken for no holder.
constexpr off_t kJobMark = 0;      // any job of this program holding the folder
constexpr off_t kPicturesMark = 1; // a job that writes its page pictures there

struct flock MarkLock(short type, off_t mark)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = mark;
    lock.l_len = 1;
    return lock;
}

// A read lock needs a descriptor open to be read. One open only to be written (a FIFO, a
// device, a file the user may only write) marks with a write lock, which, as its holder holds
// the flock alone, meets no other.
void Mark(int fd, off_t mark)
{
    struct flock lock = MarkLock(F_RDLCK, mark);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0 && errno == EBADF) {
        lock.l_type = F_WRLCK;
        ::fcntl(fd, F_OFD_SETLK, &lock);
    }
}

bool MarkedByAnother(int fd, off_t mark)
{
    struct flock lock = MarkLock(F_WRLCK, mark);
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

FolderHolder HolderOf(int fd)
{
    if (MarkedByAnother(fd, kPicturesMark))
        return FolderHolder::PicturesJob;
    return MarkedByAnother(fd, kJobMark) ? FolderHolder::Job : FolderHolder::OtherProgram;
}

// A folder that cannot be opened for reading is still opened to be found again, whatever
// becomes of its path: it cannot be held, by a writer or a sweep.
int OpenFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Takes the flock (`how`, LOCK_SH or LOCK_EX) of the folder, or of a file (`what`), at `place`
// and marks it as a job's, waiting while another holds it, for FolderWait() at most and never
// for a holder `waitsFor` refuses; a wait past a second is told. 0, EWOULDBLOCK with `holder`
// set, or why it cannot be held.
int Hold(const std::filesystem::path& place, int fd, int how, const std::function<bool(FolderHolder)>& waitsFor,
         FolderHolder& holder, LongWait::For what = LongWait::For::Folder)
{
    const std::chrono::milliseconds most = FolderWait();
    WaitWatch watch(most);
    while (::flock(fd, how | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return errno;
        holder = HolderOf(fd);
        if (!waitsFor(holder) ||
            watch.Check([&] { return LongWait{what, place, holder != FolderHolder::OtherProgram, most}; }))
            return EWOULDBLOCK;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Mark(fd, kJobMark);
    return 0;
}

// 0 once the folder is held for writing, or when it cannot be held at all; EWOULDBLOCK when
// another program held it all the while a writer waits.
int HoldForWriting(const std::filesystem::path& folder, int fd)
{
    FolderHolder holder{};
    const int error = Hold(folder, fd, LOCK_SH, [](FolderHolder) { return true; }, holder);
    return error == EWOULDBLOCK ? error : 0;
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

// A regular file of this process's user, itself and not a link to one.
bool IsUsersFile(int folder, const std::string& name)
{
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid();
}

} // namespace

std::chrono::milliseconds FolderWait()
{
    const char* given = GivenWait();
    return given != nullptr ? WaitOf(given).value_or(kDefaultWait) : kDefaultWait;
}

std::optional<std::string> FolderWaitNotACount()
{
    const char* given = GivenWait();
    if (given == nullptr || WaitOf(given))
        return std::nullopt;
    return std::string(given);
}

FolderWriting::FolderWriting(const std::filesystem::path& folder) : FolderWriting(folder, OwnedDescriptor(OpenFolder(folder)))
{
}

FolderWriting::FolderWriting(const std::filesystem::path& folder, OwnedDescriptor opened)
    : folder_(folder), descriptor_(std::move(opened))
{
    if (descriptor_.Get() >= 0)
        error_ = HoldForWriting(folder, descriptor_.Get());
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

int FolderWriting::CreateUnique(std::string& name, size_t kept, mode_t mode) const
{
    if (descriptor_.Get() >= 0)
        return CreateUniqueFile(descriptor_.Get(), name, kept, mode);
    std::string path = Entry(name);
    const int fd = CreateUniqueFile(AT_FDCWD, path, kept, mode);
    name = std::filesystem::path(path).filename().string();
    return fd;
}

bool ChooseLetters(std::string& name, size_t kept)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr size_t kUniqueChars = 6;
    if (name.size() < kept + kUniqueChars)
        return false;
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    const size_t first = name.size() - kept - kUniqueChars;
    for (size_t at = first; at < first + kUniqueChars; ++at)
        name[at] = kLetters[pick(random)];
    return true;
}

// The kernel gives the file the mode any new file of the person's gets: `mode` less the
// creation mask, which is never read, since reading it means setting it for a moment for
// every thread.
int CreateUniqueFile(int folder, std::string& name, size_t kept, mode_t mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!ChooseLetters(name, kept)) {
            errno = EINVAL;
            return -1;
        }
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Another job's hold ends in its file put in this one's place: it is never waited for.
int TakeFileAlone(const std::filesystem::path& file, int fd, FolderHolder& holder, LongWait::For what)
{
    return Hold(file, fd, LOCK_EX, [](FolderHolder by) { return by == FolderHolder::OtherProgram; }, holder, what);
}

void SweepFolder(int folder, const std::function<bool(const std::string&)>& isLeftover)
{
    FolderTakenAlone(OwnedDescriptor(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))).RemoveFiles(isLeftover);
}

// The folder itself is the lock: every writer of every machine root finds it, whoever owns
// it (a sticky folder lets no one else make a lock file in it for good), and nothing is left
// in it. The lock goes with the process, however it ends.
FolderTakenAlone::FolderTakenAlone(const std::filesystem::path& folder)
    : FolderTakenAlone(OwnedDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)))
{
}

FolderTakenAlone::FolderTakenAlone(OwnedDescriptor opened) : folder_(std::move(opened)), error_(folder_.Get() < 0 ? errno : 0)
{
    if (folder_.Get() < 0)
        return;
    while (::flock(folder_.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            error_ = errno;
            if (error_ == EWOULDBLOCK)
                holder_ = HolderOf(folder_.Get());
            folder_ = OwnedDescriptor();
            return;
        }
    }
    Mark(folder_.Get(), kJobMark);
}

// Another job's pictures are never waited for: they take as long as that job prints.
FolderTakenAlone::FolderTakenAlone(const std::filesystem::path& folder, ForPictures forPictures)
    : FolderTakenAlone(folder, OwnedDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), forPictures)
{
}

FolderTakenAlone::FolderTakenAlone(const std::filesystem::path& folder, OwnedDescriptor opened, ForPictures)
    : folder_(std::move(opened)), error_(folder_.Get() < 0 ? errno : 0)
{
    if (folder_.Get() < 0)
        return;
    error_ = Hold(folder, folder_.Get(), LOCK_EX, [](FolderHolder holder) { return holder != FolderHolder::PicturesJob; },
                  holder_);
    if (error_ != 0) {
        folder_ = OwnedDescriptor();
        return;
    }
    Mark(folder_.Get(), kPicturesMark);
}

// Never a link, a folder or another person's file, whatever its name.
FolderTakenAlone::Removal FolderTakenAlone::RemoveFiles(const std::function<bool(const std::string&)>& isOwn) const
{
    Removal removal;
    const int folder = folder_.Get();
    if (folder < 0)
        return removal;
    for (const std::string& name : NamesIn(folder)) {
        if (!isOwn(name))
            continue;
        if (IsUsersFile(folder, name) && ::unlinkat(folder, name.c_str(), 0) == 0)
            ++removal.removed;
        else
            removal.left.push_back(name);
    }
    return removal;
}

std::vector<std::string> FolderTakenAlone::Names(const std::function<bool(const std::string&)>& accepted) const
{
    std::vector<std::string> names;
    if (folder_.Get() < 0)
        return names;
    for (const std::string& name : NamesIn(folder_.Get()))
        if (accepted(name))
            names.push_back(name);
    return names;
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

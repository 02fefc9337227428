#include "tests/support/held_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string_view>
#include <vector>

namespace qx::test {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMark = ".qxtest";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLength = 6;

// The folder's marks: OFD read locks on single bytes of its descriptor, far from those the
// driver's own folder holds take (its flock, and marks on the first bytes), so that a program
// under test writes in a held folder as in any other. The maker marks its hold; a sweep marks
// that it is at the folder, then looks for a hold: of a maker and a sweep at one folder, the one
// that marks last sees the other's mark.
constexpr off_t kHeldMark = off_t{1} << 40;
constexpr off_t kSweptMark = kHeldMark + 1;

// The lock of one byte, the mark, as the folder's descriptor has it.
struct flock MarkLock(off_t mark, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = mark;
    lock.l_len = 1;
    return lock;
}

// 0, or why the mark cannot be set.
int Mark(int folder, off_t mark)
{
    struct flock lock = MarkLock(mark, F_RDLCK);
    return ::fcntl(folder, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// Whether another descriptor of the folder has the mark (or it cannot be told).
bool MarkedByAnother(int folder, off_t mark)
{
    struct flock lock = MarkLock(mark, F_WRLCK);
    return ::fcntl(folder, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

std::string RandomPart()
{
    std::random_device device;
    std::uniform_int_distribution<size_t> letter(0, kLetters.size() - 1);
    std::string part;
    for (size_t n = 0; n < kRandomLength; ++n)
        part += kLetters[letter(device)];
    return part;
}

// Whether MakeHeldFolder gives such a name for the prefix.
bool NamedAsHeld(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix) || !name.ends_with(kMark) ||
        name.size() < prefix.size() + kRandomLength + kMark.size())
        return false;
    const std::string_view random = name.substr(name.size() - kMark.size() - kRandomLength, kRandomLength);
    return std::ranges::all_of(random, [](char c) { return kLetters.find(c) != std::string_view::npos; });
}

bool Same(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether `name` in the folder still names the folder open as `opened`.
bool StillNamed(int folder, const std::string& name, int opened)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(opened, &held) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           Same(held, named);
}

std::vector<std::string> NamesIn(int folder)
{
    std::vector<std::string> names;
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (dir == nullptr) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

void RemoveOwn(int folder, const std::string& name);

// Removes what is in the open folder that is this user's.
void EmptyOfOwn(int folder)
{
    for (const std::string& name : NamesIn(folder))
        RemoveOwn(folder, name);
}

// Removes the entry of the folder: a file or a link itself, a folder with what is in it. Only
// what is this user's: another's, and the folders that hold it, stay.
void RemoveOwn(int folder, const std::string& name)
{
    struct stat entry {};
    if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || entry.st_uid != ::geteuid())
        return;
    if (!S_ISDIR(entry.st_mode)) {
        ::unlinkat(folder, name.c_str(), 0);
        return;
    }
    const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0)
        return;
    struct stat opened {};
    // The folder emptied is the one judged, not one put in its place since.
    if (::fstat(inner, &opened) == 0 && Same(opened, entry))
        EmptyOfOwn(inner);
    ::close(inner);
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

} // namespace

HeldFolder MakeHeldFolder(const fs::path& in, const std::string& prefix)
{
    const int folder = ::open(in.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return {};
    HeldFolder made;
    // A sweep may be at a folder between its making and its hold, and remove it: the hold is
    // kept only on a folder no sweep is at and that is still there under its name; else another
    // folder is made.
    for (;;) {
        const std::string name = prefix + RandomPart() + std::string(kMark);
        if (::mkdirat(folder, name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        const int hold = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (hold < 0 && errno == ENOENT)
            continue;
        const int refused = hold < 0 ? errno : Mark(hold, kHeldMark);
        if (refused == 0 && !MarkedByAnother(hold, kSweptMark) && StillNamed(folder, name, hold)) {
            made = {in / name, hold};
            break;
        }
        if (hold >= 0)
            ::close(hold);
        if (refused != 0) {
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
            errno = refused;
            break;
        }
    }
    const int error = errno;
    ::close(folder);
    errno = error;
    return made;
}

void SweepFoldersLetGo(const fs::path& in, const std::string& prefix)
{
    const int folder = ::open(in.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    for (const std::string& name : NamesIn(folder)) {
        struct stat entry {};
        if (!NamedAsHeld(name, prefix) || ::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(entry.st_mode) || entry.st_uid != ::geteuid())
            continue;
        const int made = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (made < 0)
            continue;
        struct stat opened {};
        if (::fstat(made, &opened) == 0 && Same(opened, entry) && Mark(made, kSweptMark) == 0 &&
            !MarkedByAnother(made, kHeldMark)) {
            EmptyOfOwn(made);
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        }
        ::close(made);
    }
    ::close(folder);
}

} // namespace qx::test

#include "platform/win/machine_root.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/win/code_page.h"

namespace qx {
namespace {

// The root, and the directory given by the environment that it lies in: the levels below that
// base are ours, the base and the levels above it are the environment's.
struct RootPlace {
    std::filesystem::path root;
    std::filesystem::path base;
    bool fromQxRoot = false;
    bool ofThisProcess = false;
};

// $HOME, else the password database's home of this user; empty with neither.
std::string HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> scratch(16384);
    if (getpwuid_r(geteuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// For a user without a home: a directory made for this process alone, by the first use that
// may make it (empty until then, and when none can be made). Another process finds its own,
// never this one.
std::filesystem::path ProcessRoot(bool make)
{
    struct Made {
        std::mutex guard;
        std::optional<std::filesystem::path> root;
    };
    // Never destroyed: a module ending as the process exits may still ask.
    static Made* const made = new Made;
    const std::lock_guard lock(made->guard);
    if (!made->root && make) {
        std::error_code ec;
        std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        std::string pattern = ((ec ? std::filesystem::path("/tmp") : temp) / "qx-XXXXXX").string();
        made->root = mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    return made->root.value_or(std::filesystem::path());
}

// `make`: whether a root of this process alone may be made here.
RootPlace Place(bool make = true)
{
    if (const char* given = std::getenv("QX_ROOT"); given && *given) {
        std::filesystem::path root = std::filesystem::path(given).lexically_normal();
        if (!root.has_filename())
            root = root.parent_path();
        return {root, root.parent_path(), true};
    }
    // A relative value is no place of its own, and is taken as none.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && std::filesystem::path(state).is_absolute())
        return {std::filesystem::path(state) / "qx", state};
    const std::string home = HomeDirectory();
    std::error_code ec;
    if (home.empty() || !std::filesystem::is_directory(home, ec))
        return {ProcessRoot(make), ProcessRoot(make), false, true};
    return {std::filesystem::path(home) / ".local" / "state" / "qx", home};
}

// Makes `dir` 0700, whatever the umask, when it is missing.
bool MakeDirectory(const std::filesystem::path& dir)
{
    if (::mkdir(dir.c_str(), 0700) == 0)
        return ::chmod(dir.c_str(), 0700) == 0;
    return errno == EEXIST;
}

std::string ErrorName(int error)
{
    const char* name = ::strerrorname_np(error);
    return name != nullptr ? name : "error " + std::to_string(error);
}

// Why a level could not be made, in words rather than the system's text.
std::string WhyNotMade(int error, const std::filesystem::path& level)
{
    const std::string parent = "\"" + level.parent_path().string() + "\"";
    std::error_code ignored;
    switch (error) {
    case ENOENT:
        // A folder of the system's own (/proc, /sys) makes its entries itself and answers a
        // new name as one it does not have.
        if (std::filesystem::is_directory(level.parent_path(), ignored))
            return "the system makes all that is in " + parent + ", and it takes no new folders";
        return parent + " is a link that leads to no folder";
    case EACCES:
    case EPERM:
        return "you are not allowed to make folders in " + parent;
    case ENOTDIR:
        return parent + " is a file, not a folder";
    case EROFS:
        return "its disk may only be read";
    case ENOSPC:
        return "no space is left on its disk";
    case EDQUOT:
        return "your share of its disk is used up";
    case ELOOP:
        return "its name leads into a loop of symbolic links";
    case ENAMETOOLONG:
        return "its name is longer than the system takes";
    default:
        return "the system would not let it be made (" + ErrorName(error) + ")";
    }
}

// Whether the files of this user may be kept under what `info` shows: this user's, or root's,
// who may do anything anyway.
bool OfThisUserOrRoot(const struct stat& info)
{
    return info.st_uid == ::geteuid() || info.st_uid == 0;
}

// Why a link as a level is not one to follow: another user than this one or root could have
// chosen where it leads, having put it there or being able to put another in its place. Empty
// when it is this user's or root's, in a folder no other user may write in.
std::string UnsafeLink(const std::filesystem::path& link, const struct stat& info)
{
    if (!OfThisUserOrRoot(info))
        return "is a symbolic link of another user";
    struct stat folder {};
    if (::stat(link.has_parent_path() ? link.parent_path().c_str() : ".", &folder) != 0)
        return "is a symbolic link in a folder that cannot be looked at (" + ErrorName(errno) + ")";
    if ((folder.st_mode & S_IWOTH) != 0)
        return "is a symbolic link in a folder other users may write in";
    return {};
}

// Why a level is not one we may keep files in: a directory of this user (or root's) that no
// other user may write in, itself or where a link of this user's (or root's) leads that lies in
// a folder no other user may write in. Empty when it is.
std::string UnsafeLevel(const std::filesystem::path& dir)
{
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0)
        return "cannot be looked at (" + ErrorName(errno) + ")";
    const bool link = S_ISLNK(info.st_mode);
    if (link) {
        if (std::string reason = UnsafeLink(dir, info); !reason.empty())
            return reason;
        if (::stat(dir.c_str(), &info) != 0)
            return "is a symbolic link that leads to nothing (" + ErrorName(errno) + ")";
    }
    if (!S_ISDIR(info.st_mode))
        return link ? "is a symbolic link to what is not a directory" : "is not a directory";
    if (!OfThisUserOrRoot(info))
        return link ? "is a symbolic link to a directory of another user" : "belongs to another user";
    if ((info.st_mode & S_IWOTH) != 0)
        return link ? "is a symbolic link to a directory other users may write in" : "may be written in by other users";
    return {};
}

// A level that cannot be used, and why.
struct Refusal {
    std::filesystem::path level;
    std::string reason;
};

// The driver names its files in UTF-16, which a path of other bytes does not come back from.
// Asked on every use of the root: the common ASCII path is checked without converting it.
bool IsUtf8(const std::string& text)
{
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    return std::all_of(text.begin(), text.end(), ascii) || Utf16ToUtf8(Utf8ToUtf16(text)) == text;
}

// Makes what is missing of the base, then each level from the base down to `dir`; the first
// level that cannot be made or, below the base, is not safe. Nothing when all are.
std::optional<Refusal> RefusedLevel(const RootPlace& place, const std::filesystem::path& dir)
{
    if (!IsUtf8(place.root.native()))
        return Refusal{place.root, "has a path that is not UTF-8 text, which the driver's file names need"};
    std::filesystem::path at;
    for (const std::filesystem::path& part : place.base)
        if (!MakeDirectory(at /= part))
            return Refusal{at, "cannot be made: " + WhyNotMade(errno, at)};
    const std::filesystem::path below = place.base.empty() ? dir : dir.lexically_relative(place.base);
    if (below.empty() || *below.begin() == "..")
        return Refusal{place.root, "names no directory below another (it ends in \"..\")"};
    for (const std::filesystem::path& part : below) {
        if (!MakeDirectory(at /= part))
            return Refusal{at, "cannot be made: " + WhyNotMade(errno, at)};
        if (std::string reason = UnsafeLevel(at); !reason.empty())
            return Refusal{at, std::move(reason)};
    }
    return std::nullopt;
}

// One line on standard error, in the running program's name, of the first refusal: which
// level, why, and the variable that moves the root.
void ReportRefused(const RootPlace& place, const Refusal& refusal)
{
    static std::atomic<bool> reported{false};
    if (reported.exchange(true))
        return;
    // Bytes that are not UTF-8 show as replacement marks, not as whatever the terminal makes of them.
    const std::string root = "\"" + Utf16ToUtf8(Utf8ToUtf16(place.root.native())) + "\"";
    const std::string where = place.fromQxRoot ? "QX_ROOT, " + root : root + " (QX_ROOT is not set)";
    const std::string level = refusal.level == place.root ? "it" : "\"" + refusal.level.string() + "\"";
    std::fprintf(stderr, "%s: cannot keep the machine's files in %s: %s %s; set QX_ROOT to a directory of your own\n",
                 program_invocation_short_name, where.c_str(), level.c_str(), refusal.reason.c_str());
}

} // namespace

std::filesystem::path MachineRoot()
{
    return Place().root;
}

bool MachineRootIsThisProcessOnly()
{
    const RootPlace place = Place();
    return place.ofThisProcess && !place.root.empty();
}

std::filesystem::path MachineDirectory(const char* name)
{
    const RootPlace place = Place();
    const std::filesystem::path dir = place.root / name;
    const std::optional<Refusal> refused = place.root.empty() ? std::nullopt : RefusedLevel(place, dir);
    if (!refused)
        return dir;
    ReportRefused(place, *refused);
    // Nothing can be made under a file: every later open there fails instead of trusting the
    // place another user could have prepared.
    return std::filesystem::path("/dev/null") / name;
}

bool MachineRootIsMade()
{
    const RootPlace place = Place(false);
    if (place.root.empty() || !IsUtf8(place.root.native()))
        return false;
    const std::filesystem::path below = place.base.empty() ? place.root : place.root.lexically_relative(place.base);
    if (below.empty() || *below.begin() == "..")
        return false;
    std::filesystem::path at = place.base;
    for (const std::filesystem::path& part : below)
        if (!UnsafeLevel(at /= part).empty())
            return false;
    return true;
}

} // namespace qx

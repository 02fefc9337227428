#include "platform/win/machine_root.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// For a user without a home: a directory made for this process alone (empty when none can be
// made). Another process finds its own, never this one.
std::filesystem::path ProcessRoot()
{
    static const std::filesystem::path root = [] {
        std::error_code ec;
        std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        std::string pattern = ((ec ? std::filesystem::path("/tmp") : temp) / "qx-XXXXXX").string();
        return mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
    }();
    return root;
}

RootPlace Place()
{
    if (const char* given = std::getenv("QX_ROOT"); given && *given) {
        std::filesystem::path root = std::filesystem::path(given).lexically_normal();
        if (!root.has_filename())
            root = root.parent_path();
        return {root, root.parent_path(), true};
    }
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return {std::filesystem::path(state) / "qx", state};
    const std::string home = HomeDirectory();
    std::error_code ec;
    if (home.empty() || !std::filesystem::is_directory(home, ec))
        return {ProcessRoot(), ProcessRoot(), false, true};
    return {std::filesystem::path(home) / ".local" / "state" / "qx", home};
}

// Makes `dir` 0700, whatever the umask, when it is missing.
bool MakeDirectory(const std::filesystem::path& dir)
{
    if (::mkdir(dir.c_str(), 0700) == 0)
        return ::chmod(dir.c_str(), 0700) == 0;
    return errno == EEXIST;
}

// Why a level is not one we may keep files in: a directory itself (no link), of this user,
// that no other user may write in. Empty when it is.
std::string UnsafeLevel(const std::filesystem::path& dir)
{
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0)
        return std::string("cannot be looked at: ") + std::strerror(errno);
    if (S_ISLNK(info.st_mode))
        return "is a symbolic link";
    if (!S_ISDIR(info.st_mode))
        return "is not a directory";
    if (info.st_uid != ::geteuid())
        return "belongs to another user";
    if ((info.st_mode & S_IWOTH) != 0)
        return "may be written in by other users";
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
            return Refusal{at, std::string("cannot be made: ") + std::strerror(errno)};
    const std::filesystem::path below = place.base.empty() ? dir : dir.lexically_relative(place.base);
    if (below.empty() || *below.begin() == "..")
        return Refusal{place.root, "names no directory below another (it ends in \"..\")"};
    for (const std::filesystem::path& part : below) {
        if (!MakeDirectory(at /= part))
            return Refusal{at, std::string("cannot be made: ") + std::strerror(errno)};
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

} // namespace qx

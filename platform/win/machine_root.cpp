#include "platform/win/machine_root.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/win/code_page.h"
#include "platform/win/root_levels.h"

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

// The driver names its files in UTF-16, which a path of other bytes does not come back from.
// Asked on every use of the root: the common ASCII path is checked without converting it.
bool IsUtf8(const std::string& text)
{
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    return std::all_of(text.begin(), text.end(), ascii) || Utf16ToUtf8(Utf8ToUtf16(text)) == text;
}

// The first level of the root, from the base down to `dir`, that cannot be made or may not be
// used; nothing when all may.
std::optional<LevelRefusal> RefusedRootLevel(const RootPlace& place, const std::filesystem::path& dir)
{
    if (!IsUtf8(place.root.native()))
        return LevelRefusal{place.root, "has a path that is not UTF-8 text, which the driver's file names need"};
    const std::filesystem::path below = place.base.empty() ? dir : dir.lexically_relative(place.base);
    if (below.empty() || *below.begin() == "..")
        return LevelRefusal{place.root, "names no directory below another (it ends in \"..\")"};
    return RefusedLevel(place.base, below, true);
}

// One line on standard error, in the running program's name, of the first refusal: which
// level, why, and the variable that moves the root.
void ReportRefused(const RootPlace& place, const LevelRefusal& refusal)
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

// Where a folder refused is answered: nothing can be made under a file, so every later open
// there fails instead of trusting the place another user could have prepared.
std::filesystem::path RefusedPlace()
{
    return "/dev/null";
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

std::filesystem::path MachineDirectory(const std::filesystem::path& below)
{
    const RootPlace place = Place();
    const std::filesystem::path dir = place.root / below;
    const std::optional<LevelRefusal> refused = place.root.empty() ? std::nullopt : RefusedRootLevel(place, dir);
    if (!refused)
        return dir;
    ReportRefused(place, *refused);
    return RefusedPlace() / below;
}

bool IsRefusedMachineDirectory(const std::filesystem::path& answer)
{
    const std::filesystem::path refused = RefusedPlace();
    return std::mismatch(refused.begin(), refused.end(), answer.begin(), answer.end()).first == refused.end();
}

bool MachineRootIsMade()
{
    const RootPlace place = Place(false);
    if (place.root.empty() || !IsUtf8(place.root.native()))
        return false;
    const std::filesystem::path below = place.base.empty() ? place.root : place.root.lexically_relative(place.base);
    return !below.empty() && *below.begin() != ".." && !RefusedLevel(place.base, below, false);
}

} // namespace qx

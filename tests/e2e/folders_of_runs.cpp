#include "tests/e2e/folders_of_runs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace qx::e2e {

namespace fs = std::filesystem;

namespace {

// The moment the process started, in clock ticks since the machine did; none when there is no
// such process.
std::optional<unsigned long long> StartOf(pid_t process)
{
    std::ifstream in("/proc/" + std::to_string(process) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The fields after the name, which is in brackets and may hold any character: the start is
    // the 20th of them.
    const size_t named = stat.rfind(')');
    if (named == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(named + 1));
    std::string field;
    int read = 0;
    while (read < 20 && fields >> field)
        ++read;
    unsigned long long start = 0;
    if (read < 20)
        return std::nullopt;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), start);
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return start;
}

// The process and start a folder's name gives, where it is one MakeFolderOfThisRun made.
struct Maker {
    pid_t process = 0;
    unsigned long long start = 0;
};

std::optional<Maker> MakerOf(std::string_view name, const std::string& prefix)
{
    if (!name.starts_with(prefix + "-"))
        return std::nullopt;
    name.remove_prefix(prefix.size() + 1);
    Maker maker;
    const char* const last = name.data() + name.size();
    const auto [afterProcess, processError] = std::from_chars(name.data(), last, maker.process);
    if (processError != std::errc() || maker.process <= 0 || afterProcess == last || *afterProcess != '-')
        return std::nullopt;
    const auto [afterStart, startError] = std::from_chars(afterProcess + 1, last, maker.start);
    if (startError != std::errc() || last - afterStart != 7 || *afterStart != '-')
        return std::nullopt;
    return maker;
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
    // The folder judged is the one opened, not one put in its place since.
    if (::fstat(inner, &opened) == 0 && opened.st_dev == entry.st_dev && opened.st_ino == entry.st_ino)
        for (const std::string& inside : NamesIn(inner))
            RemoveOwn(inner, inside);
    ::close(inner);
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

} // namespace

fs::path MakeFolderOfThisRun(const fs::path& in, const std::string& prefix)
{
    const std::optional<unsigned long long> start = StartOf(::getpid());
    if (!start) {
        errno = ESRCH;
        return {};
    }
    std::string pattern =
        (in / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(*start) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

void SweepFoldersOfEndedRuns(const fs::path& in, const std::string& prefix)
{
    const int folder = ::open(in.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    for (const std::string& name : NamesIn(folder)) {
        const std::optional<Maker> maker = MakerOf(name, prefix);
        struct stat entry {};
        if (!maker || ::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(entry.st_mode) ||
            entry.st_uid != ::geteuid() || StartOf(maker->process) == maker->start)
            continue;
        RemoveOwn(folder, name);
    }
    ::close(folder);
}

} // namespace qx::e2e

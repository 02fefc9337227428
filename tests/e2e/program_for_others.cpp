#include "tests/e2e/program_for_others.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "tests/e2e/changeable_by_others.h"
#include "tests/e2e/folders_of_runs.h"

extern char** environ;

namespace qx::e2e {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kOpenToAll = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;
constexpr std::string_view kSuppressions = "suppressions=";

// A sanitizer's setting that names a file of suppressions, which its runtime reads in the
// program as it starts.
struct SuppressionSetting {
    std::string name;
    std::string value;
    size_t at = 0; // where the file's path starts in the value
    size_t length = 0;

    fs::path File() const { return value.substr(at, length); }
    std::string Naming(const fs::path& file) const { return std::string(value).replace(at, length, file.string()); }
};

std::vector<SuppressionSetting> SuppressionSettings()
{
    std::vector<SuppressionSetting> settings;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view setting(*variable);
        const size_t equals = setting.find('=');
        if (equals == std::string_view::npos || !setting.substr(0, equals).ends_with("SAN_OPTIONS"))
            continue;
        const std::string_view value = setting.substr(equals + 1);
        const size_t named = value.find(kSuppressions);
        if (named == std::string_view::npos)
            continue;
        const size_t at = named + kSuppressions.size();
        const size_t end = std::min(value.find(':', at), value.size());
        settings.push_back({std::string(setting.substr(0, equals)), std::string(value), at, end - at});
    }
    return settings;
}

// The modules the program loads, in the driver folder beside its own, by paths without links to
// their folder.
std::vector<fs::path> ModulesOf(const fs::path& program)
{
    std::vector<fs::path> modules;
    std::error_code error;
    const fs::path driver = fs::canonical(program.parent_path().parent_path() / "driver", error);
    for (fs::directory_iterator entry(driver, error), end; !error && entry != end; entry.increment(error))
        if (!entry->is_directory())
            modules.push_back(entry->path());
    return modules;
}

// How a try as nobody at a program and the files it reads ended.
enum class Reach { Reached, Refused, NoSwitch };

// Tried as nobody, in a child: whether they may run the program and read every file it reads.
Reach NobodyReaches(const fs::path& program, const std::vector<fs::path>& reads)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(2);
        if (::access(program.c_str(), X_OK) != 0)
            ::_exit(1);
        for (const fs::path& file : reads)
            if (::access(file.c_str(), R_OK) != 0)
                ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return Reach::NoSwitch;
    const int code = WEXITSTATUS(status);
    return code == 0 ? Reach::Reached : code == 1 ? Reach::Refused : Reach::NoSwitch;
}

void CopyOpenToAll(const fs::path& from, const fs::path& to)
{
    fs::copy(from, to, fs::copy_options::copy_symlinks);
    if (!fs::is_symlink(to))
        fs::permissions(to, kOpenToAll);
}

// The file by a path without links to its folder: the one judged is the one copied.
fs::path WithoutLinks(const fs::path& file)
{
    return fs::canonical(file.parent_path()) / file.filename();
}

// Copies the program into `folder`, in a folder named as its own, and its modules into a driver
// folder beside that one, all open to everyone. The copy's path.
fs::path CopyWithModules(const fs::path& program, const fs::path& folder)
{
    const fs::path programs = folder / program.parent_path().filename();
    const fs::path modules = folder / "driver";
    for (const fs::path& made : {folder, programs, modules}) {
        fs::create_directories(made);
        fs::permissions(made, kOpenToAll);
    }
    const fs::path copy = programs / program.filename();
    CopyOpenToAll(program, copy);
    for (const fs::path& module : ModulesOf(program))
        CopyOpenToAll(module, modules / module.filename());
    return copy;
}

// The programs made ready for others, and the copies made of them, removed as the test process
// ends (and not as a forked child of it does). A copy that a process ended outright (killed,
// timed out) leaves is removed by the next one to make a copy.
class Programs {
public:
    ~Programs()
    {
        if (::getpid() != maker_)
            return;
        std::error_code ignored;
        for (const fs::path& folder : copies_)
            fs::remove_all(folder, ignored);
    }

    const ProgramForOthers& Of(const fs::path& built)
    {
        const auto [at, unknown] = ready_.try_emplace(built);
        if (unknown)
            at->second = Made(built);
        return at->second;
    }

private:
    ProgramForOthers Made(const fs::path& built)
    {
        if (::geteuid() != 0)
            return {built.string(), {}, {}};
        const std::vector<SuppressionSetting> settings = SuppressionSettings();
        std::vector<fs::path> reads = ModulesOf(built);
        for (const SuppressionSetting& setting : settings)
            reads.push_back(setting.File());
        switch (NobodyReaches(built, reads)) {
        case Reach::Reached:
            return {built.string(), {}, {}};
        case Reach::NoSwitch:
            return {{}, {}, "cannot run as nobody here: the system refuses root the switch to another user"};
        case Reach::Refused:
            break;
        }
        const std::string copies = built.filename().string() + "-for-others";
        SweepFoldersOfEndedRuns(fs::temp_directory_path(), copies);
        fs::path program;
        std::vector<fs::path> suppressions;
        try {
            program = WithoutLinks(built);
            std::vector<fs::path> sources = ModulesOf(program);
            sources.push_back(program);
            for (const SuppressionSetting& setting : settings)
                sources.push_back(suppressions.emplace_back(WithoutLinks(setting.File())));
            for (const fs::path& source : sources)
                if (const std::optional<fs::path> changeable = ChangeableByOthers(source))
                    return {{}, {}, "the user nobody cannot reach " + built.string() + " or a file it reads, and no "
                                    "copy of them is taken for that user from " + changeable->string() + ", which "
                                    "another user may change (it is theirs, or they may write in it): build where "
                                    "only root may write"};
        } catch (const fs::filesystem_error& error) {
            return {{}, {}, "the user nobody cannot reach " + built.string() + " or a file it reads: " + error.what()};
        }
        // A folder of a new name, made here: nothing another user prepared in the shared
        // temporary folder is written through.
        const fs::path folder = MakeFolderOfThisRun(fs::temp_directory_path(), copies);
        if (folder.empty())
            return {{}, {}, "the user nobody cannot reach " + built.string() + " or a file it reads, and no folder "
                            "for a copy of them can be made in " + fs::temp_directory_path().string() + ": " +
                            std::strerror(errno)};
        copies_.push_back(folder);
        ProgramForOthers made;
        try {
            made.path = CopyWithModules(program, folder).string();
            reads = ModulesOf(made.path);
            for (size_t n = 0; n < settings.size(); ++n) {
                const SuppressionSetting& setting = settings[n];
                const fs::path copy = folder / (setting.name + "-suppressions.txt");
                CopyOpenToAll(suppressions[n], copy);
                made.environment.emplace_back(setting.name, setting.Naming(copy));
                reads.push_back(copy);
            }
        } catch (const fs::filesystem_error& error) {
            return {{}, {}, "the user nobody cannot reach " + built.string() + " or a file it reads, and no copy of "
                            "them can be made for that user in " + folder.string() + ": " + error.what()};
        }
        if (NobodyReaches(made.path, reads) != Reach::Reached)
            return {{}, {}, "the user nobody cannot reach " + built.string() + " or a file it reads, nor the copy of "
                            "them made in " + folder.string() + ": set TMPDIR to a folder every user may enter"};
        return made;
    }

    pid_t maker_ = ::getpid();
    std::map<fs::path, ProgramForOthers> ready_;
    std::vector<fs::path> copies_;
};

} // namespace

const ProgramForOthers& ForOthers(const fs::path& built)
{
    static Programs programs;
    return programs.Of(built);
}

void AsNobody(Launch& launch, const fs::path& built)
{
    const ProgramForOthers& program = ForOthers(built);
    // A test skips, with ForOthers' reason, before it asks for a run nobody cannot make.
    EXPECT_FALSE(program.path.empty()) << program.whyNot;
    std::ranges::replace(launch.argv, built.string(), program.path);
    launch.environment.insert(launch.environment.end(), program.environment.begin(), program.environment.end());
    launch.asNobody = true;
}

} // namespace qx::e2e

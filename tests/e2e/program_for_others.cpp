#include "tests/e2e/program_for_others.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <system_error>
#include <vector>

#include "tests/e2e/host_process.h"

namespace qx::e2e {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kOpenToAll = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;

// How a try as nobody at a program and its modules ended.
enum class Reach { Reached, Refused, NoSwitch };

fs::path ModulesOf(const fs::path& program)
{
    return program.parent_path().parent_path() / "driver";
}

// Tried as nobody, in a child: whether they may run the program and read every module of it.
Reach NobodyReaches(const fs::path& program)
{
    std::vector<std::string> modules;
    std::error_code error;
    for (fs::directory_iterator entry(ModulesOf(program), error), end; !error && entry != end; entry.increment(error))
        if (!entry->is_directory())
            modules.push_back(entry->path().string());
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(2);
        if (::access(program.c_str(), X_OK) != 0)
            ::_exit(1);
        for (const std::string& module : modules)
            if (::access(module.c_str(), R_OK) != 0)
                ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return Reach::NoSwitch;
    const int code = WEXITSTATUS(status);
    return code == 0 ? Reach::Reached : code == 1 ? Reach::Refused : Reach::NoSwitch;
}

// The program in `folder`, in a folder named as its own, and its modules in a driver folder
// beside that one, all open to everyone. The copy's path.
fs::path CopyOpenToAll(const fs::path& program, const fs::path& folder)
{
    const fs::path programs = folder / program.parent_path().filename();
    const fs::path modules = folder / "driver";
    fs::remove_all(folder);
    for (const fs::path& made : {folder, programs, modules}) {
        fs::create_directories(made);
        fs::permissions(made, kOpenToAll);
    }
    const fs::path copy = programs / program.filename();
    fs::copy_file(program, copy);
    fs::permissions(copy, kOpenToAll);
    for (const fs::directory_entry& module : fs::directory_iterator(ModulesOf(program))) {
        if (module.is_directory())
            continue;
        const fs::path copied = modules / module.path().filename();
        fs::copy(module.path(), copied, fs::copy_options::copy_symlinks);
        if (!module.is_symlink())
            fs::permissions(copied, kOpenToAll);
    }
    return copy;
}

// The programs made ready for others, and the copies made of them, removed as the test process
// ends (and not as a forked child of it does).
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
            return {built.string(), {}};
        switch (NobodyReaches(built)) {
        case Reach::Reached:
            return {built.string(), {}};
        case Reach::NoSwitch:
            return {{}, "cannot run as nobody here: the system refuses root the switch to another user"};
        case Reach::Refused:
            break;
        }
        const fs::path folder =
            fs::temp_directory_path() / (built.filename().string() + "-for-others-" + std::to_string(maker_));
        fs::path copy;
        try {
            copies_.push_back(folder);
            copy = CopyOpenToAll(built, folder);
        } catch (const fs::filesystem_error& error) {
            return {{}, "the user nobody cannot reach " + built.string() + " or its modules, and no copy of them can "
                        "be made for that user in " + folder.string() + ": " + error.what()};
        }
        if (NobodyReaches(copy) != Reach::Reached)
            return {{}, "the user nobody cannot reach " + built.string() + " or its modules, nor the copy of them "
                        "made in " + folder.string() + ": set TMPDIR to a folder every user may enter"};
        return {copy.string(), {}};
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

} // namespace qx::e2e

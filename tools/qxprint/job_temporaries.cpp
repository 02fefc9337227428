#include "tools/qxprint/job_temporaries.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "platform/module/modules_in_use.h"
#include "platform/win/machine_root.h"

namespace qx::print {
namespace {

// ".job7-Ab3xYz.tmp": a job file being written, renamed when whole.
bool IsJobTemporary(const std::string& name)
{
    static const std::regex pattern(R"(\.job[0-9]+-.{6}\.tmp)");
    return std::regex_match(name, pattern);
}

// ".page2-cyan.png-Ab3xYz": a page picture being written, renamed when whole.
bool IsPictureTemporary(const std::string& name)
{
    static const std::regex pattern(R"(\.page[0-9]+(-[a-z]+)?\.png-.{6})");
    return std::regex_match(name, pattern);
}

// "rbp04217.TMP": a temporary file of the print road (a prefix of up to three characters).
bool IsRoadTemporary(const std::filesystem::path& path)
{
    static const std::regex pattern(R"([^/]{0,3}[0-9]{5}\.TMP)");
    std::error_code ignored;
    return std::regex_match(path.filename().string(), pattern) &&
           std::filesystem::equivalent(path.parent_path(), qx::MachineDirectory("temp"), ignored);
}

bool IsTemporary(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    return IsJobTemporary(name) || IsPictureTemporary(name) || IsRoadTemporary(path);
}

void RemoveTemporariesIn(const std::filesystem::path& directory)
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file(error) && IsTemporary(entry->path()))
            std::filesystem::remove(entry->path(), error);
    }
}

// The files this process has open that are temporaries of its job.
void RemoveOwnTemporaries()
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path file = std::filesystem::read_symlink(entry->path(), error);
        if (!error && file.is_absolute() && IsTemporary(file))
            std::filesystem::remove(file, error);
        error.clear();
    }
}

std::shared_mutex& PictureWritingLock()
{
    static std::shared_mutex lock;
    return lock;
}

// Whether an interrupt is being handled, and whether the process has begun to end on its
// own: the one excludes the other, so that the watcher never works while the statics it
// uses are destroyed. Never destroyed itself.
struct Ending {
    std::mutex lock;
    std::atomic<bool> interrupted{false};
    bool exiting = false;
};

Ending& TheEnding()
{
    static Ending* ending = new Ending;
    return *ending;
}

sigset_t Interrupts()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void AwaitInterrupt(sigset_t interrupts)
{
    int signal = 0;
    while (sigwait(&interrupts, &signal) != 0) {
    }
    {
        Ending& ending = TheEnding();
        const std::lock_guard lock(ending.lock);
        // Too late: the job is over and the process is ending.
        if (ending.exiting)
            return;
        ending.interrupted = true;
    }
    // Held to the end: no picture is begun after the files are removed.
    const std::unique_lock stopped(PictureWritingLock());
    RemoveOwnTemporaries();
    // Ended by the signal itself, so that a shell or a parent sees why.
    std::signal(signal, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &interrupts, nullptr);
    std::raise(signal);
    _exit(128 + signal);
}

} // namespace

void SweepLeftovers(const std::vector<std::filesystem::path>& moreDirectories)
{
    qx::module::WhileNoModulesInUse([&] {
        RemoveTemporariesIn(qx::MachineDirectory("spool") / "jobs");
        RemoveTemporariesIn(qx::MachineDirectory("temp"));
        for (const std::filesystem::path& directory : moreDirectories)
            RemoveTemporariesIn(directory);
    });
}

PictureWriting::PictureWriting() : lock_(PictureWritingLock()) {}

bool PictureWriting::Interrupted()
{
    return TheEnding().interrupted;
}

void EndUnlessInterrupted()
{
    Ending& ending = TheEnding();
    {
        const std::lock_guard lock(ending.lock);
        if (!ending.interrupted) {
            ending.exiting = true;
            return;
        }
    }
    // The watcher removes the temporaries and ends the process by the signal.
    for (;;)
        pause();
}

void RemoveTemporariesWhenInterrupted()
{
    const sigset_t interrupts = Interrupts();
    // Every thread started later inherits the mask: the interrupt reaches only the watcher.
    pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
    std::thread(AwaitInterrupt, interrupts).detach();
}

} // namespace qx::print

#include "tools/qxprint/job_temporaries.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "platform/module/modules_in_use.h"
#include "platform/spool/job_file.h"
#include "platform/win/machine_root.h"
#include "platform/win/process_temporaries.h"
#include "platform/win/shared_folder.h"
#include "platform/window/png_file.h"
#include "tools/qxprint/page_pictures.h"
#include "tools/qxprint/print_host.h"

namespace qx::print {
namespace {

// "rbp04217.TMP": a temporary file of the print road (a prefix of up to three characters).
bool IsRoadTemporary(const std::string& name)
{
    static const std::regex pattern(R"([^/]{0,3}[0-9]{5}\.TMP)");
    return std::regex_match(name, pattern);
}

// ".qx-page2-cyan.png-Ab3xYz": a page picture being written.
bool IsPictureTemporary(const std::string& name)
{
    const std::optional<std::string> picture = qx::window::FinalNameOfTemporary(name);
    return picture && IsPagePictureName(*picture);
}

bool IsJobOrPictureTemporary(const std::string& name)
{
    return qx::spool::IsJobTemporaryName(name) || IsPictureTemporary(name);
}

void RemoveTemporariesIn(const std::filesystem::path& directory, bool (*isTemporary)(const std::string&))
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file(error) && isTemporary(entry->path().filename().string()))
            std::filesystem::remove(entry->path(), error);
    }
}

// Whether an interrupt is being handled, whether the job is being told whole, and whether
// the process has begun to end on its own: the watcher never works while the statics it uses
// are destroyed. Never destroyed itself.
struct Ending {
    std::mutex lock;
    bool interrupted = false;
    bool toldWhole = false;
    bool exiting = false;
};

Ending& TheEnding()
{
    static Ending* ending = new Ending;
    return *ending;
}

// The signals whose default ends the process and that come from outside it (a terminal, a
// person, another program, a timer). A fault's signal, or the one a write past the file size
// limit raises, ends the process at once; a broken pipe is ignored, for the write that meets
// it fails.
constexpr int kStoppingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,
                                    SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR};

bool AtDefaultAtStart(int signal)
{
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_DFL;
}

// Every stopping signal, the real-time ones too, that still ends the process when it starts.
// One ignored stays ignored: a program started in the background by a shell ignores the
// interrupts meant for the foreground, and one started by nohup the terminal's hanging up.
// One handled stays with its handler: a preloaded profiler's, a sanitizer's, a debugging
// helper's, a library's real-time signal.
sigset_t Interrupts()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kStoppingSignals)
        if (AtDefaultAtStart(signal))
            sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        if (AtDefaultAtStart(signal))
            sigaddset(&set, signal);
    return set;
}

void AwaitInterrupt(sigset_t interrupts)
{
    int signal = 0;
    while (sigwait(&interrupts, &signal) != 0) {
    }
    bool whole = false;
    {
        Ending& ending = TheEnding();
        const std::lock_guard lock(ending.lock);
        // Too late: the job is over and the process is ending.
        if (ending.exiting)
            return;
        ending.interrupted = true;
        whole = ending.toldWhole;
    }
    // No temporary is made or renamed from here on.
    qx::RemoveTemporariesForGood();
    // The person has been told the job is whole, and it is.
    if (whole)
        _exit(kPrinted);
    // Ended by the signal itself, so that a shell or a parent sees why.
    std::signal(signal, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &interrupts, nullptr);
    std::raise(signal);
    _exit(128 + signal);
}

// The watcher, handling an interrupt, removes the temporaries and ends the process.
[[noreturn]] void AwaitTheEnd()
{
    for (;;)
        pause();
}

} // namespace

void SweepLeftovers()
{
    qx::module::WhileNoModulesInUse([&] {
        RemoveTemporariesIn(qx::MachineDirectory("spool") / "jobs", qx::spool::IsJobTemporaryName);
        RemoveTemporariesIn(qx::MachineDirectory("temp"), IsRoadTemporary);
    });
}

void SweepPersonsFolders(const std::vector<std::filesystem::path>& folders)
{
    for (const std::filesystem::path& folder : folders)
        qx::SweepFolder(folder, IsJobOrPictureTemporary);
}

// Told outside the lock: the telling may block on a stream no one reads (a full pipe), and
// the watcher, which takes the lock, must still end the process.
void TellJobWhole(const std::function<void()>& tell)
{
    Ending& ending = TheEnding();
    bool interrupted = false;
    {
        const std::lock_guard lock(ending.lock);
        interrupted = ending.interrupted;
        ending.toldWhole = !interrupted;
    }
    if (interrupted)
        AwaitTheEnd();
    tell();
}

void RunUninterrupted(const std::function<void()>& step)
{
    Ending& ending = TheEnding();
    {
        const std::lock_guard lock(ending.lock);
        if (!ending.interrupted) {
            step();
            return;
        }
    }
    AwaitTheEnd();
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
    AwaitTheEnd();
}

void RemoveTemporariesWhenInterrupted()
{
    const sigset_t interrupts = Interrupts();
    if (sigisemptyset(&interrupts))
        return;
    // Every thread started later inherits the mask: the interrupt reaches only the watcher.
    pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
    std::thread(AwaitInterrupt, interrupts).detach();
}

} // namespace qx::print

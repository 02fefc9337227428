#include "tools/qxprint/output/job_temporaries.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/module/modules_in_use.h"
#include "platform/spool/job_file.h"
#include "platform/win/machine_root.h"
#include "platform/win/owned_descriptor.h"
#include "platform/win/process_temporaries.h"
#include "platform/win/shared_folder.h"
#include "platform/window/png_file.h"
#include "tools/qxprint/output/page_pictures.h"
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

// A file put in place, by its folder's descriptor and its name there.
struct PlacedFile {
    int folder = -1;
    std::string name;
    bool operator==(const PlacedFile&) const = default;
};

// A folder made for the job's pictures: the folder it was made in, its name there, and the
// folder itself as made.
struct MadeFolder {
    qx::OwnedDescriptor in;
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};

// Removed only while it is the folder made, and empty: the system removes no folder that holds
// anything.
void RemoveIfLeftEmpty(const MadeFolder& made)
{
    struct stat now {};
    if (::fstatat(made.in.Get(), made.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(now.st_mode) &&
        now.st_dev == made.device && now.st_ino == made.inode)
        ::unlinkat(made.in.Get(), made.name.c_str(), AT_REMOVEDIR);
}

// The last made first: a folder made on the way is empty only once those made in it are gone.
void RemoveLeftEmpty(std::vector<MadeFolder>& folders)
{
    std::for_each(folders.rbegin(), folders.rend(), RemoveIfLeftEmpty);
    folders.clear();
}

// Whether an interrupt is being handled, whether the job is being told whole, and whether
// the process has begun to end on its own: the watcher never works while the statics it uses
// are destroyed. What is being told, the files put in place and not yet told of, and the line
// on a terminal that the interrupt blanks. Never destroyed itself.
struct Ending {
    std::mutex lock;
    std::condition_variable toldOf; // a telling has ended
    bool interrupted = false;
    bool toldWhole = false;
    bool exiting = false;
    int tellings = 0; // begun and not ended
    std::vector<PlacedFile> untold;
    std::vector<PlacedFile> beingTold;
    std::vector<MadeFolder> madeFolders;
    int terminal = -1;
    size_t shown = 0; // the characters standing on the terminal's line
};

Ending& TheEnding()
{
    static Ending* ending = new Ending;
    return *ending;
}

// The signals whose default ends the process and that come from outside it (a terminal, a
// person, another program, a timer). A fault's signal ends the process at once; a broken pipe
// is ignored and a write past the file-size limit noted (file_size_limit.h), for the write
// that meets either fails.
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

// Long enough for a reader that reads to take words already under way; a reader that does
// not read by then is taken to read no more.
constexpr std::chrono::seconds kTellingWait{2};

void RemovePlaced(std::vector<PlacedFile>& files)
{
    for (const PlacedFile& file : files)
        ::unlinkat(file.folder, file.name.c_str(), 0);
    files.clear();
}

// Blanks the terminal's line from a thread of its own, waited for until `until`: a terminal
// held by flow control keeps a write waiting until it is let go, and the process ends anyway.
// Two characters more cover the terminal's echo of the interrupt key ("^C") after the line.
void BlankTerminal(Ending& ending, std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point until)
{
    const std::string blank = "\r" + std::string(ending.shown + 2, ' ') + "\r";
    const int terminal = ending.terminal;
    ++ending.tellings;
    try {
        std::thread([&ending, blank, terminal] {
            for (size_t at = 0; at < blank.size();) {
                const ssize_t written = ::write(terminal, blank.data() + at, blank.size() - at);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    break;
                at += static_cast<size_t>(written);
            }
            {
                const std::lock_guard done(ending.lock);
                --ending.tellings;
            }
            ending.toldOf.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        --ending.tellings; // no thread to spare: the line stays
        return;
    }
    ending.toldOf.wait_until(lock, until, [&] { return ending.tellings == 0; });
}

void AwaitInterrupt(sigset_t interrupts)
{
    int signal = 0;
    while (sigwait(&interrupts, &signal) != 0) {
    }
    bool whole = false;
    std::vector<MadeFolder> madeFolders;
    {
        Ending& ending = TheEnding();
        std::unique_lock lock(ending.lock);
        // Too late: the job is over and the process is ending.
        if (ending.exiting)
            return;
        ending.interrupted = true;
        whole = ending.toldWhole;
        // No telling begins from here on, nor is a file put in place or a folder made.
        RemovePlaced(ending.untold);
        madeFolders = std::move(ending.madeFolders);
        const auto until = std::chrono::steady_clock::now() + kTellingWait;
        if (!ending.toldOf.wait_until(lock, until, [&] { return ending.tellings == 0; }))
            RemovePlaced(ending.beingTold);
        else if (ending.shown > 0)
            BlankTerminal(ending, lock, until);
    }
    // No temporary is made or renamed from here on.
    qx::RemoveTemporariesForGood();
    RemoveLeftEmpty(madeFolders);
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

// Runs `say` counted as a telling, outside the lock; `begun` and `ended` run under it as the
// telling begins and once it has ended.
void Tell(const std::function<void()>& say, const std::function<void(Ending&)>& begun,
          const std::function<void(Ending&)>& ended)
{
    Ending& ending = TheEnding();
    {
        std::unique_lock lock(ending.lock);
        if (ending.interrupted) {
            lock.unlock();
            AwaitTheEnd();
        }
        ++ending.tellings;
        if (begun)
            begun(ending);
    }
    say();
    {
        const std::lock_guard lock(ending.lock);
        --ending.tellings;
        if (ended)
            ended(ending);
    }
    ending.toldOf.notify_all();
}

} // namespace

void SweepLeftovers()
{
    qx::module::WhileNoModulesInUse([&] {
        RemoveTemporariesIn(qx::MachineDirectory("spool") / "jobs", qx::spool::IsJobTemporaryName);
        RemoveTemporariesIn(qx::MachineDirectory("temp"), IsRoadTemporary);
    });
}

void SweepPersonsFolders(const std::vector<int>& folders)
{
    for (const int folder : folders)
        qx::SweepFolder(folder, IsJobOrPictureTemporary);
}

void TellJobWhole(const std::function<void()>& tell)
{
    Tell(tell, [](Ending& ending) { ending.toldWhole = true; }, {});
}

void PlaceUninterrupted(int folder, const std::string& name, const std::function<void()>& place)
{
    Ending& ending = TheEnding();
    {
        const std::lock_guard lock(ending.lock);
        if (!ending.interrupted) {
            ending.untold.reserve(ending.untold.size() + 1);
            place();
            ending.untold.push_back({folder, name});
            return;
        }
    }
    AwaitTheEnd();
}

int MakeFolderUninterrupted(int folder, const std::string& name, const std::function<int()>& make)
{
    Ending& ending = TheEnding();
    {
        const std::lock_guard lock(ending.lock);
        if (!ending.interrupted) {
            ending.madeFolders.reserve(ending.madeFolders.size() + 1);
            const int error = make();
            struct stat made {};
            if (error == 0 && ::fstatat(folder, name.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0) {
                qx::OwnedDescriptor in(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
                if (in.Get() >= 0)
                    ending.madeFolders.push_back({std::move(in), name, made.st_dev, made.st_ino});
            }
            return error;
        }
    }
    AwaitTheEnd();
}

void RemoveFoldersLeftEmpty()
{
    Ending& ending = TheEnding();
    const std::lock_guard lock(ending.lock);
    RemoveLeftEmpty(ending.madeFolders);
}

void TellOfPlaced(int folder, const std::string& name, const std::function<void()>& tell)
{
    const PlacedFile file{folder, name};
    Tell(
        tell,
        [&](Ending& ending) {
            std::erase(ending.untold, file);
            ending.beingTold.push_back(file);
        },
        [&](Ending& ending) { std::erase(ending.beingTold, file); });
}

void ShowOnTerminal(int terminal, const std::function<size_t()>& show)
{
    size_t shown = 0;
    Tell([&] { shown = show(); }, {},
         [&](Ending& ending) {
             ending.terminal = terminal;
             ending.shown = shown;
         });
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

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
// on a terminal that an interrupt or a stop blanks. Never destroyed itself.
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
    std::string line; // what stands on the terminal's line
    bool stopping = false; // a stop blanks the line: no telling begins until the process goes on
    std::string (*saidIfInterrupted)(int signal) = nullptr;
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

// All of `text`, or what the terminal (or pipe) takes of it before a write fails.
void WriteAll(int descriptor, const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        const ssize_t written = ::write(descriptor, text.data() + at, text.size() - at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        at += static_cast<size_t>(written);
    }
}

// Writes from a thread of its own, waited for until `until`: a terminal held by flow control,
// or a pipe no one reads, keeps a write waiting until it is let go, and the process ends, or
// stops, anyway.
void WriteWaited(Ending& ending, std::unique_lock<std::mutex>& lock, int descriptor, const std::string& text,
                 std::chrono::steady_clock::time_point until)
{
    ++ending.tellings;
    try {
        std::thread([&ending, text, descriptor] {
            WriteAll(descriptor, text);
            {
                const std::lock_guard done(ending.lock);
                --ending.tellings;
            }
            ending.toldOf.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        --ending.tellings; // no thread to spare: the words stay unsaid
        return;
    }
    ending.toldOf.wait_until(lock, until, [&] { return ending.tellings == 0; });
}

void WriteOnTerminal(Ending& ending, std::unique_lock<std::mutex>& lock, const std::string& text,
                     std::chrono::steady_clock::time_point until)
{
    WriteWaited(ending, lock, ending.terminal, text, until);
}

// Two characters more cover the terminal's echo of the key ("^C", "^Z") after the line.
void BlankTerminal(Ending& ending, std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point until)
{
    WriteOnTerminal(ending, lock, "\r" + std::string(ending.line.size() + 2, ' ') + "\r", until);
}

// Stops the process as a stop from the terminal does by default, from the watcher, where the
// signal is blocked: raised, it waits on this thread until let through, and then stops every
// thread at once. The process goes on from here when it is continued.
void StopAsByDefault()
{
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    std::raise(SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
}

// A stop from the terminal (Ctrl-Z) leaves no progress line behind for the shell's word on the
// stopped job, and the line the person saw is drawn again once the job goes on. No telling
// begins meanwhile; where a line has been shown, one under way is waited for as an interrupt
// waits for it, and while one is, the line is left as it is. Elsewhere the stop waits for
// nothing.
void StopWithTheLineBlank()
{
    Ending& ending = TheEnding();
    std::unique_lock lock(ending.lock);
    ending.stopping = true;
    const bool blanked = ending.terminal >= 0 &&
                         ending.toldOf.wait_until(lock, std::chrono::steady_clock::now() + kTellingWait,
                                                  [&] { return ending.tellings == 0; }) &&
                         !ending.line.empty();
    if (blanked)
        BlankTerminal(ending, lock, std::chrono::steady_clock::now() + kTellingWait);
    StopAsByDefault();
    if (blanked)
        WriteOnTerminal(ending, lock, "\r" + ending.line, std::chrono::steady_clock::now() + kTellingWait);
    ending.stopping = false;
    lock.unlock();
    ending.toldOf.notify_all();
}

void AwaitInterrupt(sigset_t watched)
{
    int signal = 0;
    for (;;) {
        while (sigwait(&watched, &signal) != 0) {
        }
        if (signal != SIGTSTP)
            break;
        StopWithTheLineBlank();
    }
    sigset_t interrupts = watched;
    sigdelset(&interrupts, SIGTSTP);
    bool whole = false;
    std::string (*said)(int) = nullptr;
    std::vector<MadeFolder> madeFolders;
    {
        Ending& ending = TheEnding();
        std::unique_lock lock(ending.lock);
        // Too late: the job is over and the process is ending.
        if (ending.exiting)
            return;
        ending.interrupted = true;
        whole = ending.toldWhole;
        said = ending.saidIfInterrupted;
        // No telling begins from here on, nor is a file put in place or a folder made.
        RemovePlaced(ending.untold);
        madeFolders = std::move(ending.madeFolders);
        const auto until = std::chrono::steady_clock::now() + kTellingWait;
        if (!ending.toldOf.wait_until(lock, until, [&] { return ending.tellings == 0; }))
            RemovePlaced(ending.beingTold);
        else if (!ending.line.empty())
            BlankTerminal(ending, lock, until);
    }
    // No temporary is made or renamed from here on.
    qx::RemoveTemporariesForGood();
    RemoveLeftEmpty(madeFolders);
    if (said) {
        Ending& ending = TheEnding();
        std::unique_lock lock(ending.lock);
        WriteWaited(ending, lock, STDERR_FILENO, said(signal), std::chrono::steady_clock::now() + kTellingWait);
    }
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
        ending.toldOf.wait(lock, [&] { return !ending.stopping; });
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
        RemoveTemporariesIn(qx::MachineDirectory("spool/jobs"), qx::spool::IsJobTemporaryName);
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

void SayIfInterrupted(std::string (*words)(int signal), const std::function<void()>& act)
{
    Ending& ending = TheEnding();
    {
        std::unique_lock lock(ending.lock);
        if (ending.interrupted) {
            lock.unlock();
            AwaitTheEnd();
        }
        ending.saidIfInterrupted = words;
    }
    struct Unsaid {
        Ending& ending;
        ~Unsaid()
        {
            const std::lock_guard lock(ending.lock);
            ending.saidIfInterrupted = nullptr;
        }
    } unsaid{ending};
    act();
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

void ShowOnTerminal(int terminal, const std::string& line)
{
    std::string before;
    Tell(
        [&] {
            // A line shorter than the one before is spaced over its end.
            std::string text = "\r" + line;
            if (before.size() > line.size())
                text += std::string(before.size() - line.size(), ' ') + "\r" + line;
            WriteAll(terminal, text);
        },
        [&](Ending& ending) {
            ending.terminal = terminal;
            before = ending.line;
        },
        [&](Ending& ending) { ending.line = line; });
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
    sigset_t watched = Interrupts();
    if (AtDefaultAtStart(SIGTSTP))
        sigaddset(&watched, SIGTSTP);
    if (sigisemptyset(&watched))
        return;
    // Every thread started later inherits the mask: the signal reaches only the watcher.
    pthread_sigmask(SIG_BLOCK, &watched, nullptr);
    std::thread(AwaitInterrupt, watched).detach();
}

} // namespace qx::print

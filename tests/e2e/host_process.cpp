#include "tests/e2e/host_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "tests/e2e/folders_of_runs.h"

extern char** environ;

namespace qx::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A standard stream the child leaves as it finds it, or closes.
constexpr int kKeep = -1;
constexpr int kClose = -2;

// The program's arguments and environment, made before the fork: a forked child of a threaded
// test may make only the calls that are safe there.
class Program {
public:
    explicit Program(const Launch& launch)
        : launch_(launch), directory_(launch.directory.string()), arguments_(launch.argv)
    {
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (!std::string_view(*variable).starts_with("QX_"))
                variables_.emplace_back(*variable);
        if (!launch.root.empty())
            Set("QX_ROOT", launch.root.string());
        for (const auto& [name, value] : launch.environment)
            Set(name, value);
        for (std::string& argument : arguments_)
            argv_.push_back(argument.data());
        argv_.push_back(nullptr);
        for (std::string& variable : variables_)
            envp_.push_back(variable.data());
        envp_.push_back(nullptr);
    }

    // Becomes the program, with standard input `in` (/dev/null when -1) and standard output and
    // error each a descriptor to take, kKeep or kClose; `parent` is the test process that forked.
    [[noreturn]] void Become(int in, int out, int err, pid_t parent) const
    {
        // A group of its own, which the programs it starts join, to be ended as a whole (where it
        // leads a session already, it leads its group too).
        ::setpgid(0, 0);
        if (::chdir(directory_.c_str()) != 0)
            ::_exit(126);
        // The process starts as a person's would, whatever the test's own signals: a suite run in
        // the background ignores interrupts, and a process keeps what it finds ignored.
        struct sigaction action {};
        for (const int signal : kStoppingSignals) {
            action.sa_handler = std::ranges::count(launch_.ignoring, signal) != 0 ? SIG_IGN : SIG_DFL;
            ::sigaction(signal, &action, nullptr);
        }
        action.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &action, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // A signal that dumps core leaves no core file in the test's folder.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::dup2(in >= 0 ? in : ::open("/dev/null", O_RDONLY), STDIN_FILENO);
        Place(out, STDOUT_FILENO);
        Place(err, STDERR_FILENO);
        if (launch_.asNobody && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0))
            ::_exit(126);
        // Ended with the test process however it ends, even held (SIGKILL ends a stopped
        // process); set after the change of user, which clears it, and checked against a parent
        // that ended before it was set.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(126);
        ::execvpe(argv_[0], argv_.data(), envp_.data());
        ::_exit(127);
    }

private:
    void Set(const std::string& name, const std::optional<std::string>& value)
    {
        std::erase_if(variables_, [&](const std::string& variable) { return variable.starts_with(name + "="); });
        if (value)
            variables_.push_back(name + "=" + *value);
    }

    static void Place(int descriptor, int stream)
    {
        if (descriptor >= 0)
            ::dup2(descriptor, stream);
        else if (descriptor == kClose)
            ::close(stream);
    }

    const Launch& launch_;
    std::string directory_;
    std::vector<std::string> arguments_;
    std::vector<std::string> variables_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

int OpenToWrite(const fs::path& path)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(descriptor, 0) << path << ": " << std::strerror(errno);
    return descriptor;
}

int StreamTo(Stream stream, int file, int full)
{
    switch (stream) {
    case Stream::Closed:
        return kClose;
    case Stream::Full:
        return full;
    case Stream::Open:
        break;
    }
    return file;
}

// The folders the test made, and the folder of the test process's own for the files of a program
// run elsewhere: made once, named for the process so that the next one removes it should this
// one be killed outright, and removed as the process ends (not as a forked child of it does).
class StreamFolders {
public:
    ~StreamFolders()
    {
        std::error_code ignored;
        if (::getpid() == maker_ && !private_.empty())
            fs::remove_all(private_, ignored);
    }

    void Own(const fs::path& folder)
    {
        const std::scoped_lock lock(mutex_);
        own_.push_back(fs::absolute(folder).lexically_normal());
    }
    void Disown(const fs::path& folder)
    {
        const std::scoped_lock lock(mutex_);
        if (const auto at = std::ranges::find(own_, fs::absolute(folder).lexically_normal()); at != own_.end())
            own_.erase(at);
    }

    // Where the files of a program run in `directory` go.
    fs::path For(const fs::path& directory)
    {
        const fs::path absolute = fs::absolute(directory).lexically_normal();
        const std::scoped_lock lock(mutex_);
        for (const fs::path& own : own_)
            if (const fs::path below = absolute.lexically_relative(own); !below.empty() && *below.begin() != "..")
                return directory;
        if (private_.empty()) {
            SweepFoldersOfEndedRuns(fs::temp_directory_path(), kPrivate);
            private_ = MakeFolderOfThisRun(fs::temp_directory_path(), kPrivate);
            if (private_.empty())
                throw std::runtime_error("no folder can be made in " + fs::temp_directory_path().string() +
                                         " for the output of a program run in " + directory.string() + ": " +
                                         std::strerror(errno));
        }
        return private_;
    }

private:
    static constexpr char kPrivate[] = "qx-test-output";

    pid_t maker_ = ::getpid();
    std::mutex mutex_;
    std::vector<fs::path> own_;
    fs::path private_;
};

StreamFolders& Folders()
{
    static StreamFolders folders;
    return folders;
}

// The program each process started here runs and the moment it is held at, by its id, as a
// failure to reach a moment of it names them.
class Moments {
public:
    void Started(pid_t process, const Launch& launch)
    {
        const std::scoped_lock lock(mutex_);
        programs_[process] = {fs::path(launch.argv.front()).filename().string(), launch.moment};
    }

    std::string Held(pid_t process)
    {
        const std::scoped_lock lock(mutex_);
        const auto& [program, moment] = programs_[process];
        return Named(process, program) + " held " + (moment.empty() ? "at its moment" : moment);
    }

    std::string End(pid_t process)
    {
        const std::scoped_lock lock(mutex_);
        return "the end of " + Named(process, programs_[process].first);
    }

private:
    static std::string Named(pid_t process, const std::string& program)
    {
        return program.empty() ? "process " + std::to_string(process) : program;
    }

    std::mutex mutex_;
    std::map<pid_t, std::pair<std::string, std::string>> programs_;
};

Moments& HeldMoments()
{
    static Moments moments;
    return moments;
}

// Ends, once the test process has ended however it ended (killed outright too), the process
// groups of the programs it started that it has not ended itself: the system ends a started
// program with the test process, but not what a script started, which would live on. A process
// of its own, forked at the first start, that holds none of the test's descriptors and takes
// no interrupt, told each group on a socket whose end is its word that the test has ended.
class Keeper {
public:
    void Keep(pid_t group) { Tell(group); }
    // Once the test ends the group itself, before it waits for its leader.
    void Drop(pid_t group) { Tell(-group); }

private:
    static constexpr int kGroupsMost = 4096;

    void Tell(pid_t word)
    {
        const std::scoped_lock lock(mutex_);
        if (owner_ != ::getpid())
            Start();
        if (writer_ >= 0)
            (void)!::send(writer_, &word, sizeof word, MSG_NOSIGNAL);
    }

    // In a process of the test's own: one forked from it (a test process's stand-in) has a
    // keeper of its own, and lets go of the one it was forked with.
    void Start()
    {
        if (writer_ >= 0)
            ::close(std::exchange(writer_, -1));
        owner_ = ::getpid();
        int ends[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        const pid_t keeper = ::fork();
        if (keeper == 0)
            Watch(ends[0]);
        ::close(ends[0]);
        if (keeper < 0)
            ::close(ends[1]);
        else
            writer_ = ends[1];
    }

    // The keeper: only calls safe in a forked child of a threaded test.
    [[noreturn]] static void Watch(int words)
    {
        ::dup2(words, STDIN_FILENO);
        ::close_range(STDERR_FILENO, ~0U, 0);
        ::close(STDOUT_FILENO);
        struct sigaction ignored {};
        ignored.sa_handler = SIG_IGN;
        for (const int signal : kStoppingSignals)
            ::sigaction(signal, &ignored, nullptr);
        static pid_t groups[kGroupsMost];
        int count = 0;
        for (;;) {
            pid_t word = 0;
            const ssize_t got = ::read(STDIN_FILENO, &word, sizeof word);
            if (got < 0 && errno == EINTR)
                continue;
            if (got != static_cast<ssize_t>(sizeof word))
                break;
            if (word > 0 && count < kGroupsMost) {
                groups[count++] = word;
            } else if (word < 0) {
                for (int i = 0; i < count; ++i)
                    if (groups[i] == -word) {
                        groups[i] = groups[--count];
                        break;
                    }
            }
        }
        for (int i = 0; i < count; ++i)
            ::kill(-groups[i], SIGKILL);
        ::_exit(0);
    }

    std::mutex mutex_;
    pid_t owner_ = 0;
    int writer_ = -1;
};

Keeper& GroupKeeper()
{
    static Keeper keeper;
    return keeper;
}

// Marks the child started, leading its group (a session of its own, or a group it made), which
// is kept to be ended should the test process end first.
void Started(pid_t child, const Launch& launch)
{
    GroupKeeper().Keep(child);
    HeldMoments().Started(child, launch);
}

// Ends the process's group (what the process started that is still there, or the process too)
// and waits for the process: it ends at once, for SIGKILL ends a stopped process too. Its id
// stays its own until it is waited for, so the group ended is never another's.
void EndAndReap(pid_t process)
{
    ::kill(-process, SIGKILL);
    ::kill(process, SIGKILL);
    GroupKeeper().Drop(process);
    while (::waitpid(process, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Waits for the process to end, for at most the limit (then a failure naming `moment`), and
// ends what it started that is still there before it is waited for.
int Reap(pid_t process, const std::string& moment, std::chrono::seconds limit)
{
    Deadline deadline(process, moment, limit);
    siginfo_t info{};
    int waited = 0;
    while ((waited = ::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOWAIT)) != 0 && errno == EINTR) {
    }
    const bool passed = deadline.Passed();
    if (waited != 0)
        return -1;
    ::kill(-process, SIGKILL);
    GroupKeeper().Drop(process);
    int status = -1;
    while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
    return passed ? -1 : status;
}

// Starts the process with standard input `in` (/dev/null when -1), its files for standard output
// and error in `files`. They are made anew whatever it gets, so that what an earlier process
// said is never read as this one's.
pid_t Spawn(const Launch& launch, const fs::path& files, int in)
{
    const Program program(launch);
    const int outFile = OpenToWrite(files / launch.outFile);
    const int errFile = OpenToWrite(files / launch.errFile);
    const int full = launch.out == Stream::Full || launch.err == Stream::Full
                         ? ::open("/dev/full", O_WRONLY | O_CLOEXEC)
                         : -1;
    const int out = launch.outPipe >= 0 ? launch.outPipe : StreamTo(launch.out, outFile, full);
    const int err = launch.errPipe >= 0 ? launch.errPipe : StreamTo(launch.err, errFile, full);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
        program.Become(in, out, err, parent);
    if (child < 0) {
        ADD_FAILURE() << "cannot start " << launch.argv.front() << ": " << std::strerror(errno);
    } else {
        // A group of its own from now on, whatever it has done yet, so that ending the group
        // never misses it.
        ::setpgid(child, child);
        Started(child, launch);
    }
    for (const int descriptor : {outFile, errFile, full})
        if (descriptor >= 0)
            ::close(descriptor);
    return child;
}

ProcessRun RunOf(int status)
{
    ProcessRun run;
    if (status != -1) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return run;
}

} // namespace

void OwnFolder(const fs::path& folder)
{
    Folders().Own(folder);
}

void DisownFolder(const fs::path& folder)
{
    Folders().Disown(folder);
}

Launch Command(std::vector<std::string> argv, const fs::path& directory, const fs::path& root)
{
    Launch launch;
    launch.argv = std::move(argv);
    launch.directory = directory;
    launch.root = root;
    return launch;
}

Launch Command(const std::string& program, std::vector<std::string> arguments, const fs::path& directory,
               const fs::path& root)
{
    arguments.insert(arguments.begin(), program);
    return Command(std::move(arguments), directory, root);
}

pid_t Start(const Launch& launch)
{
    return Spawn(launch, Folders().For(launch.directory), -1);
}

pid_t StartOnTerminal(const Launch& launch, int& terminal)
{
    const Program program(launch);
    const pid_t parent = ::getpid();
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0)
        program.Become(-1, kKeep, kKeep, parent);
    if (child < 0)
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    else
        Started(child, launch);
    return child;
}

pid_t StartAsForegroundJob(const Launch& launch, int& terminal)
{
    const Program program(launch);
    const pid_t test = ::getpid();
    const pid_t shell = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (shell < 0)
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    if (shell > 0)
        Started(shell, launch);
    if (shell != 0)
        return shell;
    // The session's leader, as a shell: the job starts once the terminal is its, and the
    // leader then ends as the job did. Only calls safe in a forked child of a threaded test.
    // Ended with the test process, as the job is with it.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != test)
        ::_exit(126);
    const pid_t self = ::getpid();
    int started[2] = {-1, -1};
    if (::pipe(started) != 0)
        ::_exit(126);
    const pid_t job = ::fork();
    if (job == 0) {
        ::setpgid(0, 0);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(SIGTSTP, &byDefault, nullptr);
        ::close(started[1]);
        char nothing = 0;
        while (::read(started[0], &nothing, 1) < 0 && errno == EINTR) {
        }
        ::close(started[0]);
        program.Become(-1, kKeep, kKeep, self);
    }
    if (job < 0)
        ::_exit(126);
    ::setpgid(job, job);
    ::tcsetpgrp(STDOUT_FILENO, job);
    ::close(started[0]);
    ::close(started[1]);
    int status = 0;
    while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(WTERMSIG(status), &byDefault, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::kill(::getpid(), WTERMSIG(status));
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

ProcessRun RunProcess(const Launch& launch)
{
    const fs::path files = Folders().For(launch.directory);
    const fs::path inFile = files / ".run-in";
    int in = -1;
    int writer = -1;
    if (launch.in == Input::File) {
        std::ofstream(inFile, std::ios::binary) << launch.input;
        in = ::open(inFile.c_str(), O_RDONLY | O_CLOEXEC);
    } else if (launch.in != Input::Null) {
        int ends[2] = {-1, -1};
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        in = ends[0];
        writer = ends[1];
        EXPECT_EQ(::write(writer, launch.input.data(), launch.input.size()), static_cast<ssize_t>(launch.input.size()));
        if (launch.in == Input::Pipe)
            ::close(std::exchange(writer, -1));
    }
    const pid_t child = Spawn(launch, files, in);
    if (in >= 0)
        ::close(in);
    if (child > 0 && launch.meanwhile) {
        try {
            launch.meanwhile(child);
        } catch (...) {
            EndAndReap(child);
            if (writer >= 0)
                ::close(writer);
            throw;
        }
    }
    int status = -1;
    if (child > 0)
        status = Reap(child, HeldMoments().End(child), launch.limit);
    if (writer >= 0)
        ::close(writer);
    fs::remove(inFile);
    ProcessRun run = RunOf(status);
    run.out = Read(files / launch.outFile);
    run.err = Read(files / launch.errFile);
    return run;
}

ProcessRun RunOnTerminal(const Launch& launch)
{
    int terminal = -1;
    const pid_t child = StartOnTerminal(launch, terminal);
    if (child < 0)
        return {};
    const std::string shown = ReadTerminal(terminal, 1min);
    ::close(terminal);
    ProcessRun run = RunOf(Ended(child, 60s));
    run.out = shown;
    return run;
}

bool Running(pid_t process)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

int Ended(pid_t process, std::chrono::seconds limit)
{
    return process > 0 ? Reap(process, HeldMoments().End(process), limit) : -1;
}

bool ExitedWith(int status, int code)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

namespace {

void Preload(Launch& launch, const std::string& library)
{
    for (auto& [name, value] : launch.environment)
        if (name == "LD_PRELOAD" && value) {
            *value += ":" + library;
            return;
        }
    launch.environment.emplace_back("LD_PRELOAD", library);
}

void HoldAt(Launch& launch, const char* moment, const std::string& what, int nth, const std::string& named)
{
    Preload(launch, QX_HOLD_AT);
    launch.environment.emplace_back(moment, what);
    launch.environment.emplace_back("QX_HOLD_NTH", std::to_string(nth));
    launch.moment = named + " \"" + what + "\"" + (nth > 1 ? " (time " + std::to_string(nth) + ")" : "");
}

} // namespace

void HoldWhenNamed(Launch& launch, const std::string& part, int nth)
{
    HoldAt(launch, "QX_HOLD_NAMED", part, nth, "after it names an entry");
}

void HoldWhenWritten(Launch& launch, const std::string& text, int nth)
{
    HoldAt(launch, "QX_HOLD_WRITTEN", text, nth, "after it writes");
}

void HoldInProgram(Launch& launch, const std::string& program)
{
    launch.environment.emplace_back("QX_HOLD_PROGRAM", program);
    launch.moment += " in " + program;
}

void HoldBeforeWriting(Launch& launch, const std::string& text, int nth)
{
    HoldAt(launch, "QX_HOLD_WRITING", text, nth, "before it writes");
}

bool AwaitHeld(pid_t process, std::chrono::seconds limit)
{
    Deadline deadline(process, HeldMoments().Held(process), limit);
    siginfo_t info{};
    int waited = 0;
    while ((waited = ::waitid(P_PID, static_cast<id_t>(process), &info, WSTOPPED | WEXITED | WNOWAIT)) != 0 &&
           errno == EINTR) {
    }
    return !deadline.Passed() && waited == 0 && info.si_code == CLD_STOPPED && info.si_status == SIGSTOP;
}

Deadline::Deadline(pid_t process, std::string moment, std::chrono::seconds limit)
    : process_(process), moment_(std::move(moment)), limit_(limit)
{
    timer_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        if (over_.wait_for(lock, limit_, [this] { return waited_; }))
            return;
        passed_ = true;
        ::kill(-process_, SIGKILL);
        ::kill(process_, SIGKILL);
    });
}

bool Deadline::Passed()
{
    {
        const std::scoped_lock lock(mutex_);
        waited_ = true;
    }
    over_.notify_all();
    if (timer_.joinable())
        timer_.join();
    if (passed_ && !told_) {
        told_ = true;
        ADD_FAILURE() << moment_ << " did not come within " << limit_.count() << " s: the test ended the process";
    }
    return passed_;
}

void Held::LetGo()
{
    if (process_ > 0)
        ::kill(std::exchange(process_, -1), SIGCONT);
}

ShortPipe::ShortPipe(size_t room)
{
    EXPECT_EQ(::pipe2(ends_, O_CLOEXEC), 0);
    EXPECT_EQ(::fcntl(ends_[1], F_SETPIPE_SZ, static_cast<int>(kPage)), static_cast<int>(kPage));
    const std::string filling(kPage - room, '#');
    EXPECT_EQ(::write(ends_[1], filling.data(), filling.size()), static_cast<ssize_t>(filling.size()));
    ::fcntl(ends_[0], F_SETFL, O_NONBLOCK);
}

ShortPipe::~ShortPipe()
{
    for (const int end : ends_)
        if (end >= 0)
            ::close(end);
}

void ShortPipe::CloseWriter()
{
    ::close(std::exchange(ends_[1], -1));
}

bool ShortPipe::Full() const
{
    int held = 0;
    return ::ioctl(ends_[0], FIONREAD, &held) == 0 && static_cast<size_t>(held) == kPage;
}

std::string ShortPipe::Taken(std::chrono::seconds limit)
{
    std::string got;
    const auto until = std::chrono::steady_clock::now() + limit;
    char buffer[kPage];
    for (;;) {
        const ssize_t read = ::read(ends_[0], buffer, sizeof buffer);
        if (read > 0) {
            got.append(buffer, static_cast<size_t>(read));
            continue;
        }
        if (read == 0 || std::chrono::steady_clock::now() >= until)
            break;
        pollfd ready{ends_[0], POLLIN, 0};
        ::poll(&ready, 1, 100);
    }
    return got.substr(std::min(got.size(), got.find_first_not_of('#')));
}

WordsPipe::WordsPipe()
{
    EXPECT_EQ(::pipe2(ends_, O_CLOEXEC), 0);
}

WordsPipe::~WordsPipe()
{
    for (const int end : ends_)
        if (end >= 0)
            ::close(end);
}

void WordsPipe::CloseWriter()
{
    ::close(std::exchange(ends_[1], -1));
}

bool WordsPipe::Await(const std::string& text, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (words_.find(text) == std::string::npos)
        if (!ReadMore(until))
            return words_.find(text) != std::string::npos;
    return true;
}

std::string WordsPipe::All(std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (ReadMore(until)) {
    }
    return words_;
}

bool WordsPipe::ReadMore(std::chrono::steady_clock::time_point until)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{ends_[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::read(ends_[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        words_.append(buffer, static_cast<size_t>(got));
        return true;
    }
}

std::string ReadTerminal(int terminal, std::chrono::seconds limit,
                         const std::function<bool(const std::string&)>& meanwhile)
{
    std::string shown;
    bool done = !meanwhile;
    const auto until = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Once no one holds the other side, and all it was given is read, the read fails.
        if (got <= 0)
            break;
        shown.append(buffer, static_cast<size_t>(got));
        if (!done)
            done = meanwhile(shown);
    }
    return shown;
}

std::vector<std::string> Screen(const std::string& shown)
{
    std::vector<std::string> lines(1);
    size_t column = 0;
    for (const char c : shown) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (line.size() <= column)
                line.resize(column + 1, ' ');
            line[column++] = c;
        }
    }
    for (std::string& line : lines)
        line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

FolderLock::FolderLock(const fs::path& folder, int how)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, how), 0);
}

void FolderLock::LetGo()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FilesUnder(const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && entry != end; entry.increment(error))
        if (entry->is_regular_file())
            files.push_back(fs::relative(entry->path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> NamesWith(const fs::path& folder, const std::string& part)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (entry->path().filename().string().find(part) != std::string::npos)
            names.push_back(entry->path().filename().string());
    return names;
}

std::vector<std::string> Temporaries(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const std::string& file : FilesUnder(folder)) {
        const std::string name = fs::path(file).filename().string();
        if (name.ends_with(".tmp") || name.ends_with(".TMP") || name.find(".png-") != std::string::npos)
            found.push_back(file);
    }
    return found;
}

} // namespace qx::e2e

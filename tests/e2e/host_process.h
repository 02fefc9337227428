#pragma once
// The print host's program and the tools beside it run as processes of their own, as a person
// starts them from a shell, and what the tests see of them: how they end, whether they wait to
// write, what a terminal shows of them, and the files they leave.
#include <signal.h>
#include <sys/file.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qx::e2e {

// How long a test waits for a moment of a program it started (held at its call, its end) before
// it ends the program and fails the case, naming the moment: a guard against a moment that never
// comes, far beyond what any takes on a busy machine under the sanitizers, never a measure of
// time.
inline constexpr std::chrono::seconds kMomentLimit = std::chrono::minutes(3);
// The same for a whole run of a program, which under the sanitizers may print for minutes.
inline constexpr std::chrono::seconds kRunLimit = std::chrono::minutes(10);

// The user a run as another user is made as.
inline constexpr uid_t kNobody = 65534;

// Signals that end a process unless it handles them, sent by a terminal, a person or a timer.
inline constexpr int kStoppingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGTERM};

// A standard stream as the process gets it: a file the test reads, closed, or a device that is
// always full.
enum class Stream { Open, Closed, Full };

// Standard input as the process gets it: /dev/null, a pipe that brings the launch's input and
// ends, a file of it, or a pipe whose writer stays open and silent until the run ends.
enum class Input { Null, Pipe, File, SilentPipe };

// Variables set in a process's environment; one without a value is removed.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A program to start. Its environment is the test's own without the test's QX_ settings, then
// QX_ROOT and the launch's. It starts with the stopping signals and SIGPIPE as by default (or
// ignored, as asked), none blocked, and no core file.
struct Launch {
    std::vector<std::string> argv; // the program first: a path, or a name looked for on PATH
    std::filesystem::path directory;
    std::filesystem::path root; // QX_ROOT
    Environment environment;
    Stream out = Stream::Open;
    Stream err = Stream::Open;
    // A descriptor of the test's (a pipe's writing end) that takes standard output in place of
    // the file.
    int outPipe = -1;
    // The same for standard error.
    int errPipe = -1;
    // The files that take standard output and error, in the directory unless a path, where the
    // directory is a folder the test made (OwnFolder); else in a folder of the test process's
    // own, whence RunProcess reads them.
    std::filesystem::path outFile = ".run-out";
    std::filesystem::path errFile = ".run-err";
    Input in = Input::Null;
    std::string input;
    // As nobody, with no groups, when the test runs as root (where a refusal then is as it is to
    // a person). A program built here is made nobody's by AsNobody.
    bool asNobody = false;
    // Interrupts the process starts ignoring, as one started in the background by a shell.
    std::vector<int> ignoring;
    // Called by RunProcess while the process runs, with its id; may signal it. Should it throw,
    // the process is ended (a held one too) and waited for before the throw goes on.
    std::function<void(pid_t)> meanwhile;
    // How long RunProcess waits for the process to end.
    std::chrono::seconds limit = kRunLimit;
    // The moment the process is held at (HoldWhenNamed and the like), as a failure names it.
    std::string moment;
};

// A folder the test made (as each HostDirectory is), and so one a program run in it or below it
// may have its files for standard output and error (and RunProcess's input) in, until the test
// disowns it: never one of a person's or of the clone's.
void OwnFolder(const std::filesystem::path& folder);
void DisownFolder(const std::filesystem::path& folder);

Launch Command(std::vector<std::string> argv, const std::filesystem::path& directory,
               const std::filesystem::path& root);
// The program with these arguments.
Launch Command(const std::string& program, std::vector<std::string> arguments, const std::filesystem::path& directory,
               const std::filesystem::path& root);

// How a run ended: its status, or the signal that ended it; what it wrote.
struct ProcessRun {
    int status = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

// Every process started here leads a process group of its own, which the programs it starts
// join; the group is ended (SIGKILL) should the test process end before it, however it ends.

// Starts the process, its standard input /dev/null, and goes on; -1, a failure, when it cannot.
pid_t Start(const Launch& launch);
// Starts the process with a new pseudo-terminal for its standard output and error, whose
// controlling side `terminal` becomes; -1, a failure, when it cannot.
pid_t StartOnTerminal(const Launch& launch, int& terminal);

// Starts the process as a shell with job control starts a command: on a new pseudo-terminal
// (its controlling side `terminal`), in a process group of its own that the terminal takes
// as its foreground one, under a parent in the terminal's session that waits for it and then
// ends as it ended. The terminal's keys (Ctrl-Z, Ctrl-C) then reach it as they reach a job a
// person runs: a stop it takes stops it. The parent's id; -1, a failure, when it cannot.
pid_t StartAsForegroundJob(const Launch& launch, int& terminal);

// Runs the process to its end.
ProcessRun RunProcess(const Launch& launch);
// Runs the process to its end with its standard output and error on a terminal: `out` is all
// the terminal showed.
ProcessRun RunOnTerminal(const Launch& launch);

// Whether the process has not ended yet (it is not waited for).
bool Running(pid_t process);
// The process's raw wait status once it has ended, what it started ended with it; -1, a failure,
// when it would not end within the time and the test ended it.
int Ended(pid_t process, std::chrono::seconds limit);
bool ExitedWith(int status, int code);

// A bound on a blocking wait for a moment of a process the test started (its stop, its end, its
// words on a pipe): should the moment not come within the limit, the process and those it
// started are ended (SIGKILL, which a stopped process takes too), so that the wait returns, and
// the case fails naming the moment. The timer sleeps until the limit or until the wait is over;
// the process is not waited for (its id freed) before then.
class Deadline {
public:
    Deadline(pid_t process, std::string moment, std::chrono::seconds limit = kMomentLimit);
    ~Deadline() { Passed(); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // Once the wait is over: whether the limit ran out first, the case then failed.
    bool Passed();

private:
    pid_t process_;
    std::string moment_;
    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable over_;
    bool waited_ = false;
    bool passed_ = false;
    bool told_ = false;
    std::thread timer_;
};

// A process held at its moment, let go (SIGCONT) once the test is done with it, however its
// scope ends: a throw or a failed assertion in between never leaves it stopped.
class Held {
public:
    explicit Held(pid_t process) : process_(process) {}
    ~Held() { LetGo(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    void LetGo();

private:
    pid_t process_;
};

// The launched program stops itself (SIGSTOP) right after it gives an entry (a file, link,
// folder) a name holding `part` (which may be a shell pattern), the `nth` such name: the moment is the program's own, not one
// the test happens to see. AwaitHeld returns once it is held there; SIGCONT lets it go on.
void HoldWhenNamed(Launch& launch, const std::string& part, int nth = 1);
// The same, right after the program writes bytes holding `text` (its stream flushed, so that
// they are where they go).
void HoldWhenWritten(Launch& launch, const std::string& text, int nth = 1);
// The same, right before the program writes bytes holding `text`: it is about to write them,
// and they are not yet anywhere.
void HoldBeforeWriting(Launch& launch, const std::string& text, int nth = 1);
// Whether the process (a child of the test's) is held at its moment: waits until it stops
// there, false when it ends first, or, a failure naming the moment, when it is not held within
// the limit, the test then ending it.
bool AwaitHeld(pid_t process, std::chrono::seconds limit = kMomentLimit);
// The moment is that of the program at `program` alone, which the launched one runs in its
// place (exec), as a script does: the programs before it, and those they start, keep the
// moment for it.
void HoldInProgram(Launch& launch, const std::string& program);

// A pipe of one page with room for `room` bytes more (none: full from the start): the host's
// lines join the page while they fit, whole (a line is one write), and the next one waits until
// the test reads.
class ShortPipe {
public:
    static constexpr size_t kPage = 4096;

    explicit ShortPipe(size_t room);
    ~ShortPipe();
    ShortPipe(const ShortPipe&) = delete;
    ShortPipe& operator=(const ShortPipe&) = delete;

    int Writer() const { return ends_[1]; }
    void CloseWriter();
    bool Full() const;
    // What the host wrote: all there is now, or, with the test's writer closed, all until the
    // host has gone, for at most `limit`.
    std::string Taken(std::chrono::seconds limit = std::chrono::seconds(0));

private:
    int ends_[2] = {-1, -1};
};

// A pipe a process says its words into (its standard error, say), read by the test as they
// come: a word the process says at a moment of its own is read once it is said, however late.
class WordsPipe {
public:
    WordsPipe();
    ~WordsPipe();
    WordsPipe(const WordsPipe&) = delete;
    WordsPipe& operator=(const WordsPipe&) = delete;

    int Writer() const { return ends_[1]; }
    // Once the process has its end: the words then end when the process does.
    void CloseWriter();
    // Reads until the words hold `text`; false when they end without it, or after `limit`.
    bool Await(const std::string& text, std::chrono::seconds limit = std::chrono::minutes(1));
    // All the words, read until they end, for at most `limit`.
    std::string All(std::chrono::seconds limit = std::chrono::minutes(1));
    // The words read so far.
    const std::string& Said() const { return words_; }

private:
    // Reads what comes until `until`; false once the words have ended, or at `until`.
    bool ReadMore(std::chrono::steady_clock::time_point until);

    int ends_[2] = {-1, -1};
    std::string words_;
};

// All a terminal showed, read from its controlling side until no one holds the other side any
// more, for at most `limit`; `meanwhile` is given all shown so far after each read until it
// returns true.
std::string ReadTerminal(int terminal, std::chrono::seconds limit,
                         const std::function<bool(const std::string&)>& meanwhile = {});
// The lines a terminal shows of this output, the one the cursor is on last: a carriage return
// goes back to the start of the line, which the characters after it write over.
std::vector<std::string> Screen(const std::string& shown);

// A held lock on a folder, as any program may take one.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder, int how = LOCK_EX);
    ~FolderLock() { LetGo(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    void LetGo();

private:
    int fd_ = -1;
};

// The file's bytes; none when it cannot be read.
std::string Read(const std::filesystem::path& path);
// The files under a folder, by their paths below it, in order.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder);
// The names in the folder that hold this part.
std::vector<std::string> NamesWith(const std::filesystem::path& folder, const std::string& part);
// The temporaries a job makes while it prints, wherever they are under the folder.
std::vector<std::string> Temporaries(const std::filesystem::path& folder);

} // namespace qx::e2e

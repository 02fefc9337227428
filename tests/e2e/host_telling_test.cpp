// What the print host says while a signal may end it, and what it refuses before it waits: a
// picture's line waiting on a pipe no one reads never keeps an interrupt from ending the job,
// and the pictures kept are those listed; an interrupt clears the progress line on a terminal;
// a picture folder another holds is not waited for to refuse what needs no folder; a picture
// folder that cannot be made or read is named in the host's words.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/host_run.h"
#include "tools/qxprint/document/rgb_image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Environment = std::vector<std::pair<std::string, std::string>>;

constexpr uid_t kNobody = 65534;
constexpr size_t kPipePage = 4096;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The names of the pictures the lines list, by their file names.
std::set<std::string> Listed(const std::vector<std::string>& lines)
{
    std::set<std::string> names;
    for (const std::string& line : lines)
        if (line.starts_with("Page picture: "))
            names.insert(fs::path(line.substr(std::strlen("Page picture: "))).filename().string());
    return names;
}

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool Running(pid_t process)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// The raw wait status once the process has ended; -1, a failure, when it would not end within
// the time and the test ended it.
int Ended(pid_t process, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (::waitpid(process, &status, WNOHANG) == process)
            return status;
        if (std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(process, SIGKILL);
    ::waitpid(process, nullptr, 0);
    ADD_FAILURE() << "still running after " << limit.count() << " s";
    return -1;
}

bool ExitedWith(int status, int code)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// Whether one of the process's threads waits in a write to its standard output.
bool WritesToStandardOutput(pid_t process)
{
    const std::string writing = std::to_string(SYS_write) + " 0x1 ";
    std::error_code error;
    for (fs::directory_iterator task("/proc/" + std::to_string(process) + "/task", error), end; !error && task != end;
         task.increment(error))
        if (Read(task->path() / "syscall").starts_with(writing) ||
            Read(task->path() / "wchan").find("pipe_write") != std::string::npos)
            return true;
    return false;
}

// A pipe of one page with room for `room` bytes more: the host's lines join the page while
// they fit, whole (a line is one write), and the next one waits until the test reads.
class ShortPipe {
public:
    explicit ShortPipe(size_t room)
    {
        EXPECT_EQ(::pipe2(ends_, O_CLOEXEC), 0);
        EXPECT_EQ(::fcntl(ends_[1], F_SETPIPE_SZ, static_cast<int>(kPipePage)), static_cast<int>(kPipePage));
        const std::string filling(kPipePage - room, '#');
        EXPECT_EQ(::write(ends_[1], filling.data(), filling.size()), static_cast<ssize_t>(filling.size()));
        ::fcntl(ends_[0], F_SETFL, O_NONBLOCK);
    }
    ~ShortPipe()
    {
        for (const int end : ends_)
            if (end >= 0)
                ::close(end);
    }
    ShortPipe(const ShortPipe&) = delete;
    ShortPipe& operator=(const ShortPipe&) = delete;

    int Writer() const { return ends_[1]; }
    void CloseWriter() { ::close(std::exchange(ends_[1], -1)); }

    bool Full() const
    {
        int held = 0;
        return ::ioctl(ends_[0], FIONREAD, &held) == 0 && static_cast<size_t>(held) == kPipePage;
    }

    // What the host wrote: all there is now, or, with the test's writer closed, all until the
    // host has gone, for at most `limit`.
    std::string Taken(std::chrono::seconds limit = 0s)
    {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + limit;
        char buffer[kPipePage];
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

private:
    int ends_[2] = {-1, -1};
};

// A held lock on a folder, as any program may take one.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    ~FolderLock() { ::close(fd_); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// The lines a terminal shows of this output: a carriage return goes back to the start of the
// line, which the characters after it write over.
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

class HostTelling : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root_);
        dir_.File("notes.txt", "text\n");
    }

    // The host in the test's folder with a machine root of its own, its standard output `out` (a
    // descriptor of the test's) or a file, as nobody when asked (and the test runs as root).
    pid_t Start(std::vector<std::string> arguments, const Environment& environment = {}, int out = -1,
                bool asNobody = false)
    {
        arguments.insert(arguments.begin(), QX_PRINT_HOST);
        std::vector<std::string> variables = {"QX_ROOT=" + root_.string()};
        for (const auto& [name, value] : environment)
            variables.push_back(name + "=" + value);
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (!std::string_view(*variable).starts_with("QX_"))
                variables.emplace_back(*variable);
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const std::string directory = dir_.Path().string();
        const std::string outFile = (dir_ / "host.out").string();
        const std::string errFile = (dir_ / "host.err").string();
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(out >= 0 ? out : ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666),
                   STDOUT_FILENO);
            ::dup2(::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), STDERR_FILENO);
            Exec(directory, argv.data(), envp.data(), asNobody);
        }
        return child;
    }

    // Standard streams on a terminal; `meanwhile` is given the process, the terminal and all it
    // has shown so far, until it returns true. All the terminal showed, and the wait status.
    std::pair<std::string, int> OnATerminal(std::vector<std::string> arguments,
                                            const std::function<bool(pid_t, int, const std::string&)>& meanwhile)
    {
        arguments.insert(arguments.begin(), QX_PRINT_HOST);
        std::vector<std::string> variables = {"QX_ROOT=" + root_.string(), "TERM=dumb"};
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const std::string directory = dir_.Path().string();
        int terminal = -1;
        const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        if (child == 0)
            Exec(directory, argv.data(), envp.data(), false);
        if (child < 0) {
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
            return {};
        }
        std::string shown;
        bool done = false;
        const auto until = std::chrono::steady_clock::now() + 60s;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < until) {
            pollfd ready{terminal, POLLIN, 0};
            if (::poll(&ready, 1, 100) == 0)
                continue;
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got <= 0)
                break;
            shown.append(buffer, static_cast<size_t>(got));
            if (!done)
                done = meanwhile(child, terminal, shown);
        }
        ::close(terminal);
        return {shown, Ended(child, 10s)};
    }

    static std::vector<std::string> Small(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"--paper", "A6 Card", "--quality", "draft"});
        return arguments;
    }

    std::string Pages(int pages, int lines = 1)
    {
        std::string text;
        for (int page = 1; page <= pages; ++page) {
            for (int line = 0; line < lines; ++line)
                text += "page " + std::to_string(page) + ": the quick brown fox jumps over the lazy dog 0123456789\n";
            text += "\f";
        }
        return dir_.File("pages" + std::to_string(pages) + ".txt", text);
    }

    std::string Out() const { return Read(dir_ / "host.out"); }
    std::string Err() const { return Read(dir_ / "host.err"); }

    // A job's temporaries anywhere under the test's folder.
    std::vector<std::string> Temporaries() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".tmp") || name.ends_with(".TMP") || name.find(".png-") != std::string::npos)
                found.push_back(name);
        }
        return found;
    }

    qx::e2e::HostDirectory dir_{"telling"};
    fs::path root_ = dir_ / "root";

private:
    // Only calls a forked child of a threaded test may make.
    [[noreturn]] static void Exec(const std::string& directory, char** argv, char** envp, bool asNobody)
    {
        if (::chdir(directory.c_str()) != 0)
            ::_exit(126);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE})
            ::sigaction(signal, &byDefault, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
        if (asNobody && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0))
            ::_exit(126);
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }
};

// A picture's line waiting on a pipe its reader no longer reads: a signal still ends the job,
// with status 0 for the job is whole, and the pictures left are exactly those whose lines got
// into the pipe, the one whose line waits taken back with the partial ones. A reader that
// reads once the signal came gets the waiting line too, and keeps that picture.
TEST_F(HostTelling, ALineOfPicturesWaitingOnAFullPipeEndsWithThePicturesListed)
{
    const std::vector<std::string> job = Small({"--port", "job.prn", "--png-pages", "pictures", Pages(3)});
    ASSERT_TRUE(ExitedWith(Ended(Start(job), 60s), 0)) << Err();
    const std::vector<std::string> said = Lines(Out());
    ASSERT_EQ(said.size(), 1u + 3 * 5) << Out();
    // "Printed", the first page's five pictures and two of the second's get out; the next waits.
    constexpr size_t kGetOut = 8;
    size_t room = 0;
    for (size_t line = 0; line < kGetOut; ++line)
        room += said[line].size() + 1;
    const std::pair<int, bool> cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGTERM, true}};
    for (const auto& [signal, reads] : cases) {
        SCOPED_TRACE(std::string(::strsignal(signal)) + (reads ? ", then read" : ", never read"));
        fs::remove_all(dir_ / "pictures");
        fs::remove(dir_ / "job.prn");
        ShortPipe pipe(room);
        const pid_t host = Start(job, {}, pipe.Writer());
        bool waits = false;
        for (int tries = 0; tries < 6000 && !waits && Running(host); ++tries) {
            waits = pipe.Full() && WritesToStandardOutput(host);
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(waits) << "never came to wait on the full pipe: " << Err();
        ::kill(host, signal);
        std::string taken;
        if (reads) {
            pipe.CloseWriter();
            taken = pipe.Taken(20s);
        }
        const int status = Ended(host, 10s);
        if (!reads)
            taken = pipe.Taken();
        EXPECT_TRUE(ExitedWith(status, 0)) << status << " " << Err();
        const std::vector<std::string> lines = Lines(taken);
        ASSERT_LE(lines.size(), said.size()) << taken;
        EXPECT_TRUE(std::equal(lines.begin(), lines.end(), said.begin())) << taken;
        if (reads)
            EXPECT_GT(lines.size(), kGetOut) << "the waiting line was lost: " << taken;
        else
            EXPECT_EQ(lines.size(), kGetOut) << taken;
        EXPECT_EQ(NamesIn(dir_ / "pictures"), Listed(lines)) << taken;
        EXPECT_TRUE(fs::is_regular_file(dir_ / "job.prn"));
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    }
}

// A job ended by a signal while its progress shows on a terminal leaves the line blank, so
// that the shell's prompt starts on a clean one; a terminal that holds its output (Ctrl-S),
// where the progress and any blanking wait, does not keep the signal from ending the job.
TEST_F(HostTelling, AnInterruptClearsTheProgressLine)
{
    const std::string text = Pages(100, 60);
    const std::pair<int, bool> cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGTERM, true}};
    for (const auto& [signal, held] : cases) {
        SCOPED_TRACE(std::string(::strsignal(signal)) + (held ? ", the terminal held" : ""));
        const int ending = signal;
        const bool holding = held;
        const auto [shown, status] = OnATerminal(
            {"--quality", "best", "--port", "job.prn", text}, [&](pid_t host, int terminal, const std::string& now) {
                if (now.find("\rpage 2 of ") == std::string::npos)
                    return false;
                if (holding) {
                    const char stop = '\x13';
                    EXPECT_EQ(::write(terminal, &stop, 1), 1);
                    std::this_thread::sleep_for(200ms);
                }
                ::kill(host, ending);
                return true;
            });
        ASSERT_NE(shown.find("\rpage 2 of "), std::string::npos) << shown;
        EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signal) << status << " " << shown;
        if (!held) {
            EXPECT_EQ(Screen(shown), std::vector<std::string>{""}) << shown;
        }
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    }
}

// A file to print, or the job's file, under a picture's name in the pictures' folder is
// refused at once, however long another program holds that folder: neither needs it.
TEST_F(HostTelling, RefusalsThatNeedNoFolderDoNotWaitForIt)
{
    fs::create_directories(dir_ / "pictures");
    dir_.Png("pictures/page1.png", qx::print::RgbImage{8, 8, std::vector<uint8_t>(8 * 8 * 3, 200)});
    const FolderLock held(dir_ / "pictures");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"pictures/page1.png"}, "the page pictures would replace pictures/page1.png, a file being printed: give "
                                 "--png-pages another folder"},
        {{"--port", "pictures/page2.png", "notes.txt"},
         "the page pictures would replace " + (dir_ / "pictures" / "page2.png").string() + ", the file the job is written to: give --png-pages "
         "another folder, or --port another file"},
    };
    for (const auto& [options, words] : cases) {
        SCOPED_TRACE(words);
        std::vector<std::string> arguments = Small({"--png-pages", "pictures"});
        arguments.insert(arguments.end(), options.begin(), options.end());
        const pid_t host = Start(arguments, {{"QX_FOLDER_WAIT_MS", "60000"}});
        EXPECT_TRUE(ExitedWith(Ended(host, 30s), 1)) << Err();
        EXPECT_EQ(Err(), "qxprint: " + words + "\n");
        EXPECT_EQ(NamesIn(dir_ / "pictures"), std::set<std::string>{"page1.png"});
    }
}

// A picture folder that cannot be made (a loop of links, a link to nothing) is named in the
// host's words, with what to do, and nothing is printed.
TEST_F(HostTelling, APictureFolderThatCannotBeMadeSaysWhatIsSo)
{
    dir_.File("afile", "a file, not a folder\n");
    fs::create_symlink("loop", dir_ / "loop");
    fs::create_symlink("afile/x", dir_ / "nowhere");
    const std::string cannotMake = "qxprint: cannot make the folder ";
    const std::pair<std::string, std::string> cases[] = {
        {"loop", cannotMake + "\"loop\" for the page pictures: its name leads into a loop of symbolic links that "
                              "never ends: mend the links, or give --png-pages another folder\n"},
        {"loop/pictures", cannotMake + "\"loop/pictures\" for the page pictures: its name leads into a loop of "
                                       "symbolic links that never ends: mend the links, or give --png-pages another "
                                       "folder\n"},
        {"nowhere", cannotMake + "\"nowhere\" for the page pictures: \"nowhere\" is a link that leads to nothing: "
                                 "mend the link, or give --png-pages another folder\n"},
        {"nowhere/pictures", cannotMake + "\"nowhere/pictures\" for the page pictures: \"nowhere\" is a link that "
                                          "leads to nothing: mend the link, or give --png-pages another folder\n"},
    };
    for (const auto& [folder, words] : cases) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(ExitedWith(Ended(Start(Small({"--port", "job.prn", "--png-pages", folder, "notes.txt"})), 60s), 1));
        EXPECT_EQ(Err(), words);
        EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
    }

}

// A picture folder one may write in but not read, whose earlier pictures cannot be found, is
// named in the host's words; as root the host runs as nobody, for whom it is so.
TEST_F(HostTelling, APictureFolderThatCannotBeReadSaysWhatIsSo)
{
    fs::create_directories(dir_ / "blind");
    fs::create_directories(dir_ / "mine");
    if (::geteuid() == 0) {
        for (const fs::path& own : {root_, dir_ / "blind", dir_ / "mine"})
            ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
    }
    ::chmod((dir_ / "blind").c_str(), 0300);
    const pid_t host = Start(Small({"--port", "mine/job.prn", "--png-pages", "blind", "notes.txt"}), {}, -1, true);
    const int status = Ended(host, 60s);
    ::chmod((dir_ / "blind").c_str(), 0700);
    if (ExitedWith(status, 126))
        GTEST_SKIP() << "cannot run as another user";
    EXPECT_TRUE(ExitedWith(status, 1));
    EXPECT_EQ(Err(), "qxprint: cannot read the folder \"blind\" for the page pictures: you are not allowed to read "
                     "what is in it: ask its owner to let you, or give --png-pages another folder\n");
    EXPECT_FALSE(fs::exists(dir_ / "mine" / "job.prn"));
}

} // namespace
